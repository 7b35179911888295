// The Initialize procedure on our token simulator, bound as the program binds the vendor's
// module, with what the simulator received read back from its state file.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/posix/DlopenLibraries.h"
#include "tests/fakes/FakeMachine.h"
#include "tests/fakes/FakeToken.h"
#include "tests/fixtures/certs/CertificateCases.h"
#include "tests/native/RuntimeFixture.h"
#include "token/ChangePin.h"
#include "token/InitializeToken.h"
#include "token/TokenInformation.h"
#include "token/posix/GnuTlsCertificateDecoder.h"

namespace kestrove::token {
namespace {

namespace fs = std::filesystem;

// Runs the real token code against the simulator module in a private temporary folder, reading the
// simulator's config and state files there.
class SimulatorToken : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and test name keep parallel runs and separate tests from sharing a
        // folder.
        dir = fs::temp_directory_path() /
              ("kestrove-sim-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Removes anything left in this folder by an earlier run with the same id and name.
        fs::remove_all(dir);
        fs::create_directories(dir / "system32");
        // The simulator is linked under the vendor module's file name inside the fake system
        // folder, so TokenModule finds and loads it as it would the real module.
        fs::create_symlink(KESTROVE_P11SIM, dir / "system32" / kModuleFileName);
        files.systemDirectory = (dir / "system32").string();
        ::setenv("KESTROVE_P11SIM_CONFIG", (dir / "p11sim.conf").c_str(), 1);
        ::setenv("KESTROVE_P11SIM_STATE", (dir / "p11sim.state").c_str(), 1);
    }
    void TearDown() override { fs::remove_all(dir); }

    // std::ofstream truncates the file, so each call replaces the whole configuration.
    void Configure(const std::string& lines) { std::ofstream(dir / "p11sim.conf") << lines; }
    void SetState(const std::string& lines) { std::ofstream(dir / "p11sim.state") << lines; }
    // Reads the simulator's state as key=value pairs. Lines without '=' are skipped and a repeated
    // key keeps its last value.
    std::map<std::string, std::string> State() {
        std::map<std::string, std::string> state;
        std::ifstream in(dir / "p11sim.state");
        for (std::string line; std::getline(in, line);) {
            const std::size_t equals = line.find('=');
            if (equals != std::string::npos)
                state[line.substr(0, equals)] = line.substr(equals + 1);
        }
        return state;
    }

    fs::path dir;
    fakes::FakeFileSystem files;
    std::vector<std::string> log;
    fakes::FakePrompts prompts{log};
    platform::DlopenLibraries libraries;
};

TEST_F(SimulatorToken, TheWholeRequestReachesTheModule) {
    // Slots 3 and 5 are reported, and init_slot below must be 3, the first slot reported.
    Configure("slots=3,5\ntokens=5,3\n");
    // Only the user PIN comes from the prompts. The SO PIN and label checked below are supplied by
    // the initialisation code itself.
    prompts.pin = "Pr1v4te!";
    {
        // The scope ends the module's life before the state file is read.
        TokenModule module(libraries, files);
        InitializeToken(module, prompts, kestrove::testing::English(), "Ostermere");
        EXPECT_EQ(log.back(), "Information: Token is initialized successfully!");
        module.Release();
    }
    std::map<std::string, std::string> state = State();
    EXPECT_EQ(state["label"], "Nimbo Token");
    EXPECT_EQ(state["so_pin"], "k3vorne");
    EXPECT_EQ(state["user_pin"], "Pr1v4te!");
    EXPECT_EQ(state["init_count"], "1");
    EXPECT_EQ(state["init_slot"], "3") << "the first slot the module reports";
    const std::pair<const char*, const char*> kSettings[] = {
        {"setting0", "1"},  {"setting1", "0"},      {"setting20", "10"},    {"setting21", "10"},
        {"setting22", "9"}, {"setting24", "15000"}, {"setting28", "10000"}, {"setting36", "3"},
    };
    // Each setting is compared by key so a failure names the one that differs. The values are not
    // interpreted here.
    for (const auto& [key, value] : kSettings) EXPECT_EQ(state[key], value) << key;
}

// Each config line makes one step of the initialisation fail, and the user must see that step's
// message as the last log line.
TEST_F(SimulatorToken, FailuresOfTheRealModuleReachTheUser) {
    const std::pair<std::string, std::string> kCases[] = {
        {"initialize_result=401\n", "Error: Failed to Initialize PKCS#11 library!"},
        {"function_list=null\n", "Error: Failed to get function list!"},
        {"aux_function_list=null\n", "Error: Failed to get function list!"},
        {"tokens=\n", "Error: Can't Connect to Token. Make Sure You have inserted Token."},
        {"slots_added_after_count=9\n",
         "Error: Can't Connect to Token. Make Sure You have inserted Token."},
        {"ext_init_result=48\n", "Error: Failed to initialize Token!"},
    };
    for (const auto& [config, message] : kCases) {
        // Configure replaces the file, so each case holds only its own line, and clearing the log
        // makes log.back() this case's message.
        Configure(config);
        log.clear();
        TokenModule module(libraries, files);
        InitializeToken(module, prompts, kestrove::testing::English(), "Ostermere");
        ASSERT_FALSE(log.empty()) << config;
        EXPECT_EQ(log.back(), message) << config;
        module.Release();
    }
    // The simulator wrote a zero initialisation count, so none of the failing cases reached the
    // initialisation itself.
    EXPECT_EQ(State()["init_count"], "0") << "the token was never initialised";
}

// Throws for an unknown name, so a misspelt case fails the test instead of comparing against
// nothing.
const testing::CertificateCase& CaseNamed(std::string_view name) {
    for (const testing::CertificateCase& c : testing::CertificateCases()) {
        if (c.name == name) return c;
    }
    throw std::logic_error("no certificate case " + std::string(name));
}

// Token information over the simulator: two tokens, each holding the same two certificate
// files from the fixtures, decoded as the decoders' table says they must be.
TEST_F(SimulatorToken, TokenInformationReadsBothTokensAndTheirCertificates) {
    const std::string certs = std::string(KESTROVE_SOURCE_DIR) + "/tests/fixtures/certs/";
    // Slots 2 and 5, token details, and two certificate lines of the form label|path. The second
    // label is given as raw UTF-8 bytes.
    Configure(
        "slots=2,5\ntoken_manufacturer=Tarn\ntoken_model=T-2\ntoken_serial=0042\n"
        "certificate=Alice's key|" +
        certs +
        "plain.der\n"
        "certificate=Zo\xC3\xAB|" +
        certs + "utf8-names.der\n");
    // A label and both PINs in the state make the tokens read as already initialised, with the PIN
    // reported Ok below.
    SetState("label=Anna\nso_pin=k3vorne\nuser_pin=802413\n");
    // A fixed time, so the time the prompts were shown at can be compared exactly.
    const UtcTime now = std::chrono::sys_days{std::chrono::year{2026} / 12 / 13};
    TokenModule module(libraries, files);
    ShowTokenInformation(module, prompts, kestrove::testing::English(), GnuTlsCertificateDecoder{},
                         now);
    module.Release();

    EXPECT_EQ(log.back(), "TokenInformation 2");
    EXPECT_EQ(prompts.shownAt, now);
    ASSERT_EQ(prompts.shownTokens.size(), 2u);
    const std::pair<const char*, const testing::CertificateCase*> kExpected[] = {
        {"Alice's key", &CaseNamed("plain")}, {"Zo\xC3\xAB", &CaseNamed("utf8_names")}};
    for (std::size_t t = 0; t < 2; ++t) {
        const TokenDescription& token = prompts.shownTokens[t];
        // The tokens come back in the configured slot order, 2 then 5.
        EXPECT_EQ(token.slot, t == 0 ? 2u : 5u);
        EXPECT_EQ(token.label, "Anna");
        EXPECT_EQ(token.manufacturer, "Tarn");
        EXPECT_EQ(token.model, "T-2");
        EXPECT_EQ(token.serial, "0042");
        EXPECT_EQ(token.Pin(), PinState::Ok);
        EXPECT_EQ(token.listing, CertificateListing::Read);
        ASSERT_EQ(token.certificates.size(), 2u);
        for (std::size_t i = 0; i < 2; ++i) {
            const CertificateEntry& entry = token.certificates[i];
            const testing::CertificateCase& c = *kExpected[i].second;
            SCOPED_TRACE(c.name);
            EXPECT_EQ(entry.label, kExpected[i].first);
            // ASSERT stops this entry here, so fields are never compared for a certificate that
            // failed to decode.
            ASSERT_EQ(entry.decoded, DecodeResult::Decoded);
            EXPECT_EQ(entry.fields.subject, c.subject);
            EXPECT_EQ(entry.fields.issuer, c.issuer);
            EXPECT_EQ(entry.fields.serial, c.serial);
            EXPECT_EQ(FormatUtcTime(entry.fields.validFrom), c.validFrom);
            EXPECT_EQ(FormatUtcTime(entry.fields.validTo), c.validTo);
        }
    }
}

// Change PIN through the simulator's try counter: two wrong PINs (a low count, then the final
// try), the right one (which gives every try back), then three wrong ones lock it.
TEST_F(SimulatorToken, ChangePinFollowsTheTryCounter) {
    // Three tries, so the third wrong PIN in a row locks the token.
    Configure("pin_tries=3\n");
    SetState("label=Anna\nso_pin=k3vorne\nuser_pin=802413\n");
    TokenModule module(libraries, files);
    // Sets the PINs the prompts will return, runs ChangePin and returns its last log line.
    const auto change = [&](const char* current, const char* newPin) {
        prompts.currentPin = current;
        prompts.changedPin = newPin;
        ChangePin(module, prompts, kestrove::testing::English(), "Ostermere");
        return log.back();
    };
    const std::string kCountLow =
        "Error: The current PIN is wrong. Only a few tries are left: when they are used up, the "
        "PIN locks.";
    const std::string kFinalTry =
        "Error: The current PIN is wrong. Only one try is left: if the next PIN is wrong too, the "
        "PIN locks.";
    const std::string kLocked =
        "Error: The PIN is locked. Only Initialize can make the token usable again, and "
        "Initialize deletes all the certificates on the token.";

    // The first wrong PIN leaves two tries, which the simulator records in its state.
    EXPECT_EQ(change("111111x", "Nq7w2k"), kCountLow);
    EXPECT_EQ(State()["user_pin_tries_left"], "2");
    EXPECT_EQ(change("111111x", "Nq7w2k"), kFinalTry);
    // The right PIN succeeds, and the tries counter disappears from the state.
    EXPECT_EQ(change("802413", "Nq7w2k"), "Information: The PIN has been changed.");
    EXPECT_EQ(State()["user_pin"], "Nq7w2k");
    EXPECT_EQ(State().count("user_pin_tries_left"), 0u) << "every try given back";

    // The old PIN is now wrong, so three wrong tries lock the token again from the full count.
    EXPECT_EQ(change("802413", "Hb5t8m"), kCountLow) << "the old PIN is no longer right";
    EXPECT_EQ(change("802413", "Hb5t8m"), kFinalTry);
    EXPECT_EQ(change("802413", "Hb5t8m"), kLocked);
    // Once locked, even the current PIN is refused, and the stored PIN stays what it was.
    EXPECT_EQ(change("Nq7w2k", "Hb5t8m"), kLocked) << "not even the right PIN opens it now";
    EXPECT_EQ(State()["user_pin"], "Nq7w2k");
    module.Release();
}

}  // namespace
}  // namespace kestrove::token
