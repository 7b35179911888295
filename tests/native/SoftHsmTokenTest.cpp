// The proof against a real token: the Initialize procedure, through the real native binding,
// on SoftHSM2 behind the extension adapter, then checked from outside by OpenSC's
// pkcs11-tool, which nobody here wrote. Each test has a token folder of its own.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/posix/DlopenLibraries.h"
#include "tests/fakes/FakeMachine.h"
#include "tests/fakes/FakeToken.h"
#include "tests/native/RuntimeFixture.h"
#include "token/InitializeToken.h"

namespace kestrove::token {
namespace {

namespace fs = std::filesystem;

const char kSoftHsm[] = "/usr/lib/softhsm/libsofthsm2.so";
const char kOldLabel[] = "Old bank token";
const char kOldPin[] = "oldpin1";
const char kNewPin[] = "Nv4p1n9x";

struct CommandRun {
    int status = -1;
    std::string output;
};

// Runs a shell command line; its output and exit status.
CommandRun Shell(const std::string& command) {
    CommandRun run;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return run;
    std::array<char, 4096> buffer{};
    std::size_t got = 0;
    while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
        run.output.append(buffer.data(), got);
    }
    const int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

class SoftHsmToken : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists(kSoftHsm)) << "install softhsm2 (scripts/install-deps.sh)";
        ASSERT_EQ(Shell("command -v pkcs11-tool").status, 0) << "install opensc";
        dir = fs::temp_directory_path() /
              ("kestrove-softhsm-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "tokens");
        fs::create_directories(dir / "system32");
        std::ofstream(dir / "softhsm2.conf")
            << "directories.tokendir = " << (dir / "tokens").string() << "\n"
            << "objectstore.backend = file\nlog.level = ERROR\n";
        ::setenv("SOFTHSM2_CONF", (dir / "softhsm2.conf").c_str(), 1);
        ::setenv("KESTROVE_P11ADAPTER_MODULE", kSoftHsm, 1);
        // The adapter takes the vendor's file name in the scratch system directory.
        fs::create_symlink(KESTROVE_P11ADAPTER, dir / "system32" / kModuleFileName);
        files.systemDirectory = (dir / "system32").string();
    }
    void TearDown() override { fs::remove_all(dir); }

    // Initialises a token with `soPin`; the slot it moved to.
    std::string InitTokenOutside(const std::string& soPin) {
        const CommandRun run = Shell(std::string("softhsm2-util --init-token --free --label '") +
                                     kOldLabel + "' --so-pin " + soPin + " --pin " + kOldPin);
        EXPECT_EQ(run.status, 0) << run.output;
        const std::string marker = "reassigned to slot ";
        const std::size_t at = run.output.find(marker);
        EXPECT_NE(at, std::string::npos) << run.output;
        if (at == std::string::npos) return "";
        const std::size_t begin = at + marker.size();
        return run.output.substr(begin, run.output.find_first_not_of("0123456789", begin) - begin);
    }
    CommandRun Tool(const std::string& arguments) {
        return Shell(std::string("pkcs11-tool --module ") + kSoftHsm + " " + arguments);
    }
    // The label pkcs11-tool shows for the slot with this decimal id: the "token label" line
    // of that slot's block in its listing.
    std::string LabelOf(const std::string& slot) {
        const CommandRun run = Tool("-L");
        std::ostringstream id;
        id << "(0x" << std::hex << std::stoull(slot) << ")";
        const std::size_t block = run.output.find(id.str());
        const std::size_t next = run.output.find("\nSlot ", block);
        const std::size_t field = run.output.find("token label", block);
        if (block == std::string::npos || field == std::string::npos || field > next) {
            return "(no label: " + run.output + ")";
        }
        const std::size_t colon = run.output.find(':', field);
        const std::size_t begin = run.output.find_first_not_of(' ', colon + 1);
        std::string label = run.output.substr(begin, run.output.find('\n', begin) - begin);
        label.erase(label.find_last_not_of(' ') + 1);
        return label;
    }
    bool UserLogsIn(const std::string& slot, const std::string& pin) {
        return Tool("--slot " + slot + " --login --pin " + pin + " -O").status == 0;
    }
    bool SecurityOfficerLogsIn(const std::string& slot, const std::string& pin) {
        // SoftHSM2 lets the SO in only on a read-write session.
        const std::string login = " --session-rw --login --login-type so --so-pin ";
        return Tool("--slot " + slot + login + pin + " -O").status == 0;
    }
    // The Initialize command as the main dialog runs it, answering OK and `pin`.
    std::vector<std::string> Initialize(const std::string& pin) {
        std::vector<std::string> log;
        fakes::FakePrompts prompts(log);
        prompts.pin = pin;
        platform::DlopenLibraries libraries;
        TokenModule module(libraries, files);
        InitializeToken(module, prompts, kestrove::testing::English(), "Ostermere");
        module.Release();  // Exit: C_Finalize, so the next run reads its own configuration
        return log;
    }

    fs::path dir;
    fakes::FakeFileSystem files;
};

TEST_F(SoftHsmToken, InitializeWipesAndPersonalisesTheFirstToken) {
    const std::string slot = InitTokenOutside("k3vorne");
    ASSERT_FALSE(slot.empty());
    ASSERT_EQ(LabelOf(slot), kOldLabel);

    const std::vector<std::string> log = Initialize(kNewPin);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "Information: Token is initialized successfully!");
    // SoftHSM2 lists the initialised token first and a fresh empty slot after it; the tool
    // takes the first slot that reports a token, which is the initialised one: its label is
    // the one the wipe gives.
    EXPECT_EQ(LabelOf(slot), "Nimbo Token");
    EXPECT_TRUE(UserLogsIn(slot, kNewPin));
    EXPECT_TRUE(SecurityOfficerLogsIn(slot, "k3vorne"));
    EXPECT_FALSE(UserLogsIn(slot, kOldPin));
}

TEST_F(SoftHsmToken, RefusedPinLeavesTheTokenUntouched) {
    const std::string slot = InitTokenOutside("k3vorne");
    const std::vector<std::string> log = Initialize("123456");
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "Error: Please don't use continuous charactor as password!");
    EXPECT_EQ(LabelOf(slot), kOldLabel);
    EXPECT_TRUE(UserLogsIn(slot, kOldPin));
    EXPECT_FALSE(UserLogsIn(slot, "123456"));
}

// A token whose SO PIN is not ours refuses C_InitToken; the adapter hands that error back,
// the tool reports the failure, and the token keeps its label and PINs.
TEST_F(SoftHsmToken, ForeignSecurityOfficerPinFailsAndKeepsTheToken) {
    const std::string slot = InitTokenOutside("other-so");
    const std::vector<std::string> log = Initialize(kNewPin);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "Error: Failed to initialize Token!");
    EXPECT_EQ(LabelOf(slot), kOldLabel);
    EXPECT_TRUE(UserLogsIn(slot, kOldPin));
    EXPECT_TRUE(SecurityOfficerLogsIn(slot, "other-so"));
    EXPECT_FALSE(UserLogsIn(slot, kNewPin));
}

}  // namespace
}  // namespace kestrove::token
