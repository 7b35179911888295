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
#include "tests/native/RuntimeFixture.h"
#include "token/InitializeToken.h"

namespace kestrove::token {
namespace {

namespace fs = std::filesystem;

class SimulatorToken : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("kestrove-sim-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "system32");
        fs::create_symlink(KESTROVE_P11SIM, dir / "system32" / kModuleFileName);
        files.systemDirectory = (dir / "system32").string();
        ::setenv("KESTROVE_P11SIM_CONFIG", (dir / "p11sim.conf").c_str(), 1);
        ::setenv("KESTROVE_P11SIM_STATE", (dir / "p11sim.state").c_str(), 1);
    }
    void TearDown() override { fs::remove_all(dir); }

    void Configure(const std::string& lines) { std::ofstream(dir / "p11sim.conf") << lines; }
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
    Configure("slots=3,5\ntokens=5,3\n");
    prompts.pin = "Pr1v4te!";
    {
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
    for (const auto& [key, value] : kSettings) EXPECT_EQ(state[key], value) << key;
}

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
        Configure(config);
        log.clear();
        TokenModule module(libraries, files);
        InitializeToken(module, prompts, kestrove::testing::English(), "Ostermere");
        ASSERT_FALSE(log.empty()) << config;
        EXPECT_EQ(log.back(), message) << config;
        module.Release();
    }
    EXPECT_EQ(State()["init_count"], "0") << "the token was never initialised";
}

}  // namespace
}  // namespace kestrove::token
