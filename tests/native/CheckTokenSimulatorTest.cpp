// kestrove-check --token on our token simulator, bound through dlopen as the program binds the
// vendor's module, reading real certificates with the GnuTLS decoder: every field of the JSON
// and of the report's section against what the fixtures hold, and the module finalised before
// the command returns (a second binding in the same process initialises it afresh).

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "console/CheckCommand.h"
#include "console/TokenCheck.h"
#include "platform/posix/DlopenLibraries.h"
#include "tests/fakes/FakeSession.h"
#include "tests/fixtures/certs/CertificateBytes.h"
#include "tests/native/RecordingConsole.h"
#include "tests/native/RuntimeFixture.h"
#include "tests/native/TokenFixture.h"
#include "token/posix/GnuTlsCertificateDecoder.h"

namespace kestrove::console {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

// The program's loader, with the module's Windows path sent to the simulator's .so. A library
// it loads belongs to `dlopen`, which finds its exports and unloads it.
class SimulatorLibraries final : public platform::SharedLibraries {
  public:
    // Load swaps only the module path the command asks for (kModulePath) for the simulator's
    // shared object, KESTROVE_P11SIM. Every other path goes to the wrapped DlopenLibraries
    // unchanged. That loader fills in the ScopedLibrary, so later export lookups and unloads for
    // the handle should go to it and not come back here.
    platform::LoadResult Load(const std::string& path, platform::ScopedLibrary& library) override {
        return dlopen.Load(path == kestrove::testing::kModulePath ? KESTROVE_P11SIM : path,
                           library);
    }

  protected:
    // Reaching this override means a handle was routed back to the wrapper instead of to the
    // DlopenLibraries that produced it, so the test is failed and no function is returned.
    platform::ExportedFunction FindExport(platform::LibraryHandle, const std::string&) override {
        ADD_FAILURE() << "a library is asked of the loader that loaded it";
        return nullptr;
    }
    // Unloading follows the same rule as FindExport: only the loader that produced a handle may
    // release it, so a call here fails the test.
    void Unload(platform::LibraryHandle) override {
        ADD_FAILURE() << "a library is unloaded by the loader that loaded it";
    }

  private:
    platform::DlopenLibraries dlopen;
};

// Noon of 2026-12-13, UTC.
const token::UtcTime kNow = sys_days{2026y / 12 / 13} + 12h;

// Each test gets its own directory of certificate files plus the simulator's config and state
// files. The simulator finds these through the two environment variables, and Run hands the
// command a fixed clock.
class CheckTokenSimulator : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and the test name keep concurrent processes and sibling tests from
        // sharing files.
        dir = fs::temp_directory_path() /
              ("kestrove-check-sim-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Leftovers from an earlier run with the same process id and test name are cleared before
        // new fixtures are written.
        fs::remove_all(dir);
        fs::create_directories(dir);
        Write("plain.der", kestrove::testing::certs::plain, sizeof kestrove::testing::certs::plain);
        Write("expired.der", kestrove::testing::certs::expired,
              sizeof kestrove::testing::certs::expired);
        // The sizeof minus one drops the array's terminating NUL, so the file holds only the 17
        // text bytes.
        const char garbage[] = "not a certificate";
        Write("garbage.der", garbage, sizeof garbage - 1);
        ::setenv("KESTROVE_P11SIM_CONFIG", (dir / "p11sim.conf").c_str(), 1);
        ::setenv("KESTROVE_P11SIM_STATE", (dir / "p11sim.state").c_str(), 1);
        // The state file supplies the token label, SO PIN and user PIN that the simulator reports;
        // the label appears as "Nimbo Token" in both tests' expectations.
        std::ofstream(dir / "p11sim.state")
            << "label=Nimbo Token\nso_pin=k3vorne\nuser_pin=135790\n";
        session.executablePath = "C:\\nowhere\\kestrove-check.exe";
    }
    // Unsetting the variables stops later tests in the same process from pointing the simulator at
    // a deleted directory.
    void TearDown() override {
        ::unsetenv("KESTROVE_P11SIM_CONFIG");
        ::unsetenv("KESTROVE_P11SIM_STATE");
        fs::remove_all(dir);
    }
    // Binary mode keeps the DER bytes exactly as given.
    void Write(const char* name, const void* bytes, std::size_t size) {
        std::ofstream(dir / name, std::ios::binary)
            .write(static_cast<const char*>(bytes), static_cast<std::streamsize>(size));
    }
    // Each call overwrites the whole config, so a test states every setting it relies on.
    void Configure(const std::string& lines) { std::ofstream(dir / "p11sim.conf") << lines; }
    std::string Path(const char* name) const { return (dir / name).string(); }
    // A fresh catalogue and TokenAccess are built for each call. The fixed kNow makes the expired
    // flags and day counts repeatable. Output collects in console, and the exit code is returned.
    int Run(std::vector<std::string> arguments) {
        i18n::StringCatalog catalog(session);
        const TokenAccess access{libraries, decoder, kNow};
        return RunCheckCommand(arguments, session, machine.View(), access, catalog, console);
    }

    fs::path dir;
    fakes::FakeSession session;
    kestrove::testing::Machine machine = kestrove::testing::Machine::Healthy();
    kestrove::testing::RecordingConsole console;
    SimulatorLibraries libraries;
    token::GnuTlsCertificateDecoder decoder;
};

// The config puts quotes in the manufacturer and a backslash in one label, and its third
// certificate is not DER. This checks both JSON escaping and the shape of an undecoded entry.
TEST_F(CheckTokenSimulator, JsonHoldsWhatTheTokenHolds) {
    Configure(
        "token_manufacturer=Vaultmark \"Q\" Ltd\ntoken_serial=0A1B2C3D\n"
        "certificate=Alice|" +
        Path("plain.der") + "\ncertificate=Old \\ one|" + Path("expired.der") +
        "\ncertificate=Junk|" + Path("garbage.der") + "\n");
    EXPECT_EQ(Run({"--json", "--token"}), kExitHealthy);
    // Slot 1 and model p11sim are not set in the config. Counted from kNow, 2034-03-01 is 2634
    // days ahead and 2021-06-30 is 1992 days behind, hence the negative daysLeft. The garbage
    // entry carries only its label and decoded false.
    const std::string member =
        "  \"token\": {\r\n"
        "    \"module\": \"ok\",\r\n"
        "    \"slots\": \"listed\",\r\n"
        "    \"tokens\": [\r\n"
        "      {\r\n"
        "        \"slot\": 1,\r\n"
        "        \"label\": \"Nimbo Token\",\r\n"
        "        \"manufacturer\": \"Vaultmark \\\"Q\\\" Ltd\",\r\n"
        "        \"model\": \"p11sim\",\r\n"
        "        \"serial\": \"0A1B2C3D\",\r\n"
        "        \"pin\": \"ok\",\r\n"
        "        \"certificatesRead\": true,\r\n"
        "        \"certificates\": [\r\n"
        "          {\"label\": \"Alice\", \"decoded\": true, \"subject\": \"Alice Example\", "
        "\"issuer\": \"Kestrove Test CA\", \"serial\": \"1001\", \"notBefore\": \"2024-03-01\", "
        "\"notAfter\": \"2034-03-01\", \"expired\": false, \"daysLeft\": 2634},\r\n"
        "          {\"label\": \"Old \\\\ one\", \"decoded\": true, \"subject\": \"Expired\", "
        "\"issuer\": \"Kestrove Test CA\", \"serial\": \"7F\", \"notBefore\": \"2019-01-01\", "
        "\"notAfter\": \"2021-06-30\", \"expired\": true, \"daysLeft\": -1992},\r\n"
        "          {\"label\": \"Junk\", \"decoded\": false}\r\n"
        "        ]\r\n"
        "      }\r\n"
        "    ]\r\n"
        "  }\r\n"
        "}\r\n";
    // The token member must be the last member of the object, preceded by another member's comma.
    // Every line ends in CRLF.
    EXPECT_TRUE(console.out.ends_with(",\r\n" + member)) << console.out;
}

TEST_F(CheckTokenSimulator, ReportListsEveryTokenAfterTheRuntime) {
    // Neither manufacturer nor serial is configured, so the report shows the simulator's own
    // values, with a serial that carries the slot number. The second certificate's empty label is
    // never shown, since report lines omit labels.
    Configure("slots=2,5\ntoken_flags=0x8040C\ncertificate=Alice|" + Path("plain.der") +
              "\ncertificate=|" + Path("expired.der") + "\n");
    EXPECT_EQ(Run({"--token"}), kExitHealthy);
    const std::string token =
        "Label: Nimbo Token\r\n"
        "Manufacturer: Kestrove developers\r\n"
        "Model: p11sim\r\n"
        "Serial number: SIM%s\r\n"
        "PIN: must be changed before use\r\n"
        "Certificates: 2\r\n"
        "  Issued to: Alice Example; Issued by: Kestrove Test CA; Valid to: 2034-03-01; "
        "Days left: 2634\r\n"
        "  Issued to: Expired; Issued by: Kestrove Test CA; Valid to: 2021-06-30; Expired\r\n";
    // The only %s in the template, in the serial line, is replaced with the slot number.
    const auto in = [&](const char* slot) {
        std::string text = token;
        return text.replace(text.find("%s"), 2, slot);
    };
    // Tokens appear in slot order, separated by one blank line.
    const std::string section = in("2") + "\r\n" + in("5");
    // This stops the test before the substr arithmetic when the output is no longer than the
    // expected section.
    ASSERT_GT(console.out.size(), section.size());
    // The expected tail begins with CRLF, so the token section follows a line break from the
    // preceding output and ends the output.
    EXPECT_EQ(console.out.substr(console.out.size() - section.size() - 2), "\r\n" + section)
        << console.out;
}

// The command finalises the module it bound: the next binding in the process is a fresh
// C_Initialize, which the simulator refuses when it was never finalised.
TEST_F(CheckTokenSimulator, TheModuleIsFinalisedBeforeTheCommandReturns) {
    // An empty slot list binds the module but finds no token, which yields "no-token".
    Configure("slots=\n");
    // The second run succeeds only if the first finalised the module, because the simulator
    // refuses a repeated C_Initialize.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        // Resetting the console means the search sees only this run's output.
        console = {};
        EXPECT_EQ(Run({"--json", "--token"}), kExitHealthy);
        EXPECT_NE(console.out.find("\"module\": \"ok\",\r\n    \"slots\": \"no-token\""),
                  std::string::npos)
            << console.out;
    }
    // A third binding, made directly through CheckToken with the same loader, must also initialise
    // afresh and report Ready with no tokens.
    const TokenCheck check = CheckToken(libraries, machine.files, decoder, kNow);
    EXPECT_EQ(check.module, token::BindResult::Ready);
    EXPECT_TRUE(check.tokens.empty());
}

}  // namespace
}  // namespace kestrove::console
