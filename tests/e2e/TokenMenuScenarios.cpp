// The token commands of the main dialog's system menu, end to end under Wine: the items as a
// person reads them, and what both commands do when there is no module to bind, a module that
// cannot be used, or no token; and that neither loads a module from anywhere but the system
// directory.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/e2e/TokenCommandTest.h"

namespace kestrove::e2e {
namespace {

std::string UserLanguageFile() {
    return "Kestrove_" + std::to_string(GetUserDefaultLangID()) + ".lng";
}

struct MenuCase {
    const char* name;
    const char* strings;  // the [strings] of a language file; none when null
    const char* tail;     // how the system menu ends
    bool about;           // whether it has an About item
    friend void PrintTo(const MenuCase& c, std::ostream* os) { *os << c.name; }
};

const MenuCase kMenus[] = {
    // After About, sharing its separator.
    {"english", nullptr, "-\n16\tAbout Ostermere\n32\tToken information...\n48\tChange PIN...\n",
     true},
    {"renamed_by_a_language_file", "20001=Token facts\r\n20002=New PIN\r\n",
     "-\n16\tAbout Ostermere\n32\tToken facts\n48\tNew PIN\n", true},
    // A language file without an About text leaves About out; the token items keep a
    // separator of their own.
    {"without_about", "100=\r\n", "-\n32\tToken information...\n48\tChange PIN...\n", false},
};

class GuiTokenMenu : public ProgramTest, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(GuiTokenMenu, ListsTheTokenCommandsAfterAbout) {
    if (GetParam().strings != nullptr) {
        ASSERT_TRUE(InstallLanguageFile(UserLanguageFile(),
                                        "[settings]\r\nCodePage=1252\r\nLanguage=Test\r\n"
                                        "[strings]\r\n" +
                                            std::string(GetParam().strings)));
    }
    Program tool(path);
    HWND dialog = Start(tool);
    ASSERT_NE(dialog, nullptr);
    const std::string menu = SystemMenuItems(dialog);
    ASSERT_FALSE(menu.empty()) << "the menu probe got no answer";
    const std::string tail = GetParam().tail;
    EXPECT_EQ(menu.substr(menu.size() - std::min(menu.size(), tail.size())), tail) << menu;
    EXPECT_EQ(menu.find("\n16\t") != std::string::npos, GetParam().about) << menu;
}

INSTANTIATE_TEST_SUITE_P(GuiToken, GuiTokenMenu, ::testing::ValuesIn(kMenus),
                         [](const auto& info) { return std::string(info.param.name); });

// Why a token command cannot start, and the one message that says so.
struct Unusable {
    const char* name;
    bool installed;  // false: no module in the system directory at all
    std::vector<std::string> config;
    SimulatorVariant variant;
    const char* message;
    friend void PrintTo(const Unusable& u, std::ostream* os) { *os << u.name; }
};

const char kMissing[] = "Failed to load PKCS#11 library, please check your installation!";
const char kNoFunctionList[] = "Failed to get function list!";

const Unusable kUnusables[] = {
    {"missing_module", false, {}, SimulatorVariant::Whole, kMissing},
    {"module_without_the_function_list",
     true,
     {},
     SimulatorVariant::WithoutFunctionList,
     kNoFunctionList},
    {"module_without_the_extension_list",
     true,
     {},
     SimulatorVariant::WithoutAuxList,
     kNoFunctionList},
    {"module_giving_a_null_list",
     true,
     {"function_list=null"},
     SimulatorVariant::Whole,
     kNoFunctionList},
    {"initialisation_refused",
     true,
     {"initialize_result=0x6"},
     SimulatorVariant::Whole,
     "Failed to Initialize PKCS#11 library!"},
    {"no_token",
     true,
     {"tokens="},
     SimulatorVariant::Whole,
     "Can't Connect to Token. Make Sure You have inserted Token."},
};

class GuiTokenUnusable : public TokenCommandTest,
                         public ::testing::WithParamInterface<std::tuple<TokenCommand, Unusable>> {
};

TEST_P(GuiTokenUnusable, IsReportedAndNoDialogOpens) {
    const auto& [command, unusable] = GetParam();
    if (unusable.installed) {
        ASSERT_TRUE(
            InstallSimulator(unusable.config, {"label=Kept", "user_pin=k3y9Qm"}, unusable.variant));
    }
    const std::optional<std::string> before = SimulatorStateBytes();
    Program tool(path);
    ASSERT_NE(StartTool(tool), nullptr);
    Choose(command.item);
    EXPECT_EQ(Outcome(), unusable.message);
    EXPECT_TRUE(NothingFurtherOpens()) << "the request goes no further";
    EXPECT_TRUE(IsWindowEnabled(main));
    EXPECT_EQ(SimulatorStateBytes(), before);
}

INSTANTIATE_TEST_SUITE_P(GuiToken, GuiTokenUnusable,
                         ::testing::Combine(::testing::Values(kTokenInformation, kChangePin),
                                            ::testing::ValuesIn(kUnusables)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::get<1>(info.param).name;
                         });

// The tool runs elevated; a module of the vendor's name beside the program (a Downloads
// folder, say) or in the current folder must never be loaded: only the system directory's.
class GuiTokenPlanted : public TokenCommandTest,
                        public ::testing::WithParamInterface<TokenCommand> {};

TEST_P(GuiTokenPlanted, ModuleBesideTheProgramOrInTheCurrentFolderIsNeverLoaded) {
    ASSERT_TRUE(CreateDirectoryA("C:\\Downloads", nullptr));
    ASSERT_TRUE(PlantSimulatorAt("C:\\Kestrove\\tarnp11v211.dll"));
    ASSERT_TRUE(PlantSimulatorAt("C:\\Downloads\\tarnp11v211.dll"));
    Program tool(path, "C:\\Downloads");
    ASSERT_NE(StartTool(tool), nullptr);
    Choose(GetParam().item);
    const MessageBoxView box = AwaitBox();
    ASSERT_NE(box.window, nullptr);
    EXPECT_EQ(box.text, kMissing);
    const std::vector<std::string> modules = LoadedModules(pid);
    ASSERT_NE(std::find(modules.begin(), modules.end(), "kestrove.exe"), modules.end())
        << "the tool's modules could not be listed";
    EXPECT_EQ(std::find(modules.begin(), modules.end(), "tarnp11v211.dll"), modules.end());
    Answer(box);
    EXPECT_TRUE(NothingFurtherOpens());
}

INSTANTIATE_TEST_SUITE_P(GuiToken, GuiTokenPlanted,
                         ::testing::Values(kTokenInformation, kChangePin),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kestrove::e2e
