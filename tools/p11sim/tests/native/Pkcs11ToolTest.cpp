// An outside client's word that the simulator is a working PKCS#11 module: OpenSC's
// pkcs11-tool loads it, lists its slots and tokens, reads the library's description, the
// token's information and flags, and lists its certificates.
// pkcs11-tool comes with scripts/install-deps.sh; without it these tests fail, never skip.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "token/TokenInitRecord.h"
#include "tools/p11sim/tests/native/SimulatorFixture.h"

namespace kestrove::p11sim::testing {
namespace {

// status holds pkcs11-tool's exit code, or -1 when popen failed or the process did not exit
// normally, so any of those fails a check for 0; output holds stdout and stderr together.
struct ToolRun {
    int status = -1;
    std::string output;
};

// Walks the PATH folders in order and returns the first executable pkcs11-tool; without PATH only
// /usr/bin is searched, and an empty string means none was found.
std::string FindTool() {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path != nullptr ? path : "/usr/bin");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        const std::string candidate = folder + "/pkcs11-tool";
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

// Each test gets the base fixture's folder and environment first, then the tool's path; the tool
// runs as a separate process that finds the module's files through the same variables.
class Pkcs11Tool : public SimulatorFixture {
  protected:
    void SetUp() override {
        SimulatorFixture::SetUp();
        tool = FindTool();
        // An assertion in SetUp ends the test as a failure, so a machine without the tool cannot
        // pass these tests silently.
        ASSERT_FALSE(tool.empty()) << "pkcs11-tool not found: install opensc "
                                      "(scripts/install-deps.sh does)";
    }

    // pkcs11-tool with the module and `arguments`; the configuration and state variables
    // reach it through the environment.
    ToolRun Tool(const std::string& arguments) {
        std::string command;
#if defined(P11SIM_TOOL_PRELOAD)
        // An instrumented module needs the sanitizers' runtimes loaded first; pkcs11-tool
        // itself is not ours to hold to leak checks.
        command = "LD_PRELOAD='" P11SIM_TOOL_PRELOAD "' ASAN_OPTIONS=detect_leaks=0 ";
#endif
        // The module path is single-quoted so blanks survive the shell, while arguments go in
        // unquoted so a caller can pass several options; 2>&1 lets error names such as
        // CKR_DEVICE_ERROR show up in output.
        command += tool + " --module '" P11SIM_MODULE "' " + arguments + " 2>&1";
        ToolRun run;
        FILE* pipe = popen(command.c_str(), "r");
        // A failed popen returns status -1, which every caller's check for 0 rejects.
        if (pipe == nullptr) return run;
        char buffer[4096];
        std::size_t read = 0;
        // Reads to end of file before pclose, so the whole output is kept and pclose only waits
        // for the exit.
        while ((read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            run.output.append(buffer, read);
        const int status = pclose(pipe);
        // WEXITSTATUS only means something for a normal exit; a tool killed by a signal reports
        // -1.
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return run;
    }

    std::string tool;
};

// The lines that say which slots there are and what is in them.
std::vector<std::string> SlotLines(const std::string& output) {
    std::vector<std::string> lines;
    std::istringstream stream(output);
    std::string line;
    // rfind(prefix, 0) == 0 is a starts-with test; serial, manufacturer and flag lines are left
    // out so the expected lists stay short.
    while (std::getline(stream, line)) {
        if (line.rfind("Slot ", 0) == 0 || line.rfind("  token label", 0) == 0 ||
            line.rfind("  token state", 0) == 0 || line == "  (empty)") {
            lines.push_back(line);
        }
    }
    return lines;
}

TEST_F(Pkcs11Tool, ListsEverySlotAndTheTokensWithTheirLabel) {
    // Three slots, tokens only in 1 and 5; pkcs11-tool numbers slots by position (0, 1, 2) and
    // shows the module's slot id in hex beside it.
    Configure("slots=1,2,5\ntokens=1,5\n");
    SeedState("label=Kestrove Test Token\n");
    const ToolRun run = Tool("--list-slots");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(SlotLines(run.output), (std::vector<std::string>{
                                         "Slot 0 (0x1): Simulated reader 1",
                                         "  token label        : Kestrove Test Token",
                                         "Slot 1 (0x2): Simulated reader 2",
                                         "  (empty)",
                                         "Slot 2 (0x5): Simulated reader 5",
                                         "  token label        : Kestrove Test Token",
                                     }))
        << run.output;
    // The default serial is "SIM" followed by the slot id, here slot 5.
    EXPECT_NE(run.output.find("  serial num         : SIM5\n"), std::string::npos) << run.output;

    // Only the slots holding a token are asked for, so reader 2 drops out and reader 5 moves up to
    // position 1.
    const ToolRun tokens = Tool("--list-token-slots");
    ASSERT_EQ(tokens.status, 0) << tokens.output;
    EXPECT_EQ(SlotLines(tokens.output), (std::vector<std::string>{
                                            "Slot 0 (0x1): Simulated reader 1",
                                            "  token label        : Kestrove Test Token",
                                            "Slot 1 (0x5): Simulated reader 5",
                                            "  token label        : Kestrove Test Token",
                                        }))
        << tokens.output;
}

TEST_F(Pkcs11Tool, SeesTheTokenThatExtInitTokenWrote) {
    Configure("slots=3\n");
    // No state file has been written yet, so the token has no label and the tool reports it
    // uninitialized.
    const ToolRun before = Tool("-L");
    ASSERT_EQ(before.status, 0) << before.output;
    EXPECT_NE(before.output.find("  token state:   uninitialized\n"), std::string::npos)
        << before.output;

    // This process initialises the token; pkcs11-tool, another process, reads the file.
    ASSERT_NO_FATAL_FAILURE(LoadAndInitialize());
    // The label the tool should see afterwards is the one MakeTokenInitRecord puts in the record.
    token::TokenInitRecord record = token::MakeTokenInitRecord("135790");
    ASSERT_EQ(extInitToken(3, &record), CKR_OK);
    const ToolRun after = Tool("-L");
    ASSERT_EQ(after.status, 0) << after.output;
    EXPECT_EQ(SlotLines(after.output),
              (std::vector<std::string>{"Slot 0 (0x3): Simulated reader 3",
                                        "  token label        : Nimbo Token"}))
        << after.output;
}

TEST_F(Pkcs11Tool, ReadsTheLibraryDescription) {
    // Defaults only: no configuration or state is needed for the library description.
    const ToolRun run = Tool("--show-info");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("Cryptoki version 2.11\n"
                              "Manufacturer     Kestrove developers\n"
                              "Library          Kestrove token simulator (ver 1.0)\n"),
              std::string::npos)
        << run.output;
}

// What this process did to the PIN counter, another process reads from the state file.
TEST_F(Pkcs11Tool, ReadsTheConfiguredTokenInformationAndThePinCounter) {
    // The token's manufacturer, model and serial come from the configuration, and the seeded user
    // PIN makes "000000" a wrong one.
    Configure("token_manufacturer=Nimbo Ltd\ntoken_model=NT-2\ntoken_serial=0042A7\n");
    SeedState("label=Nimbo Token\nuser_pin=135790\n");
    ASSERT_NO_FATAL_FAILURE(LoadAndInitialize());
    CK_SESSION_HANDLE session = 0;
    ASSERT_EQ(
        list->C_OpenSession(1, CKF_SERIAL_SESSION | CKF_RW_SESSION, nullptr, nullptr, &session),
        CKR_OK);
    unsigned char wrong[] = "000000";
    unsigned char next[] = "246810";
    // Three wrong PINs walk the flags from count low, through final try, to locked; each expected
    // string is the whole flag line.
    const std::string expectedFlags[] = {
        "  token flags        : login required, token initialized, user PIN count low, PIN "
        "initialized\n",
        "  token flags        : login required, token initialized, user PIN count low, final "
        "user PIN try, PIN initialized\n",
        "  token flags        : login required, token initialized, user PIN count low, PIN "
        "initialized, user PIN locked\n",
    };
    for (const std::string& flags : expectedFlags) {
        // Each refused C_SetPIN lowers the tries left in the state file, which the tool, a
        // separate process, reads back before the next attempt.
        ASSERT_EQ(list->C_SetPIN(session, wrong, 6, next, 6), CKR_PIN_INCORRECT);
        const ToolRun run = Tool("-L");
        ASSERT_EQ(run.status, 0) << run.output;
        // Joining the three lines requires manufacturer, model and flags to be printed one after
        // another in that order.
        EXPECT_NE(run.output.find("  token manufacturer : Nimbo Ltd\n"
                                  "  token model        : NT-2\n" +
                                  flags),
                  std::string::npos)
            << run.output;
        EXPECT_NE(run.output.find("  serial num         : 0042A7\n"), std::string::npos)
            << run.output;
    }
}

TEST_F(Pkcs11Tool, ListsTheCertificateObjects) {
    std::string config;
    // Two self-signed certificates written as DER files into the test folder; each certificate
    // line pairs a label with a file path, separated by '|'.
    for (const char* label : {"Signing", "Authentication"}) {
        const std::string base = (folder / label).string();
        const std::string command = "openssl req -x509 -newkey rsa:2048 -nodes -keyout '" + base +
                                    ".key' -subj /CN=" + label + " -days 1 -outform DER -out '" +
                                    base + ".der' 2>/dev/null";
        // openssl must be on PATH; if it fails, the test stops before configuring anything.
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        config += std::string("certificate=") + label + "|" + base + ".der\n";
    }
    Configure(config);
    SeedState("label=Nimbo Token\n");
    const ToolRun run = Tool("-O");
    ASSERT_EQ(run.status, 0) << run.output;
    // The expected text requires the objects to be listed in the order of the configuration's
    // certificate lines.
    EXPECT_NE(run.output.find("Certificate Object; type = X.509 cert\n"
                              "  label:      Signing\n"
                              "Certificate Object; type = X.509 cert\n"
                              "  label:      Authentication\n"),
              std::string::npos)
        << run.output;
}

TEST_F(Pkcs11Tool, ReportsAnInjectedInitializeFailure) {
    // 0x30 is CKR_DEVICE_ERROR; pkcs11-tool's C_Initialize gets it, so the tool exits non-zero and
    // names the code.
    Configure("initialize_result=0x30\n");
    const ToolRun run = Tool("-L");
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.output.find("CKR_DEVICE_ERROR"), std::string::npos) << run.output;
}

}  // namespace
}  // namespace kestrove::p11sim::testing
