// Token initialisation as a person goes through it, end to end under Wine, against the token
// simulator installed in the scenario's own prefix: the confirmation, the PIN dialog, the
// wait window, the result, and what the simulator's token holds afterwards.

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "tests/e2e/TokenTest.h"

namespace kestrove::e2e {
namespace {

using GuiToken = TokenTest;

const char kFactoryPinRefused[] = "Please don't use 451307 as password!";
const char kSameRefused[] = "Please don't use same charactor as password!";
const char kContinuousRefused[] = "Please don't use continuous charactor as password!";

TEST_F(GuiToken, InitialisationWipesAndPersonalisesTheFirstToken) {
    // Two tokens, the first listed in slot 7; a wipe held until we have seen the wait window,
    // at which point the simulator notes which windows of the tool are on screen.
    const char kRelease[] = "C:\\kestrove-e2e-release";
    ASSERT_TRUE(
        InstallSimulator({"slots=7,3", "ext_init_delay_ms=60000", "probe_windows=1",
                          "probe_after_ms=60000", std::string("release_file=") + kRelease}));
    Program tool(path);
    ASSERT_NE(StartTool(tool), nullptr);

    Initialize();
    HWND confirmation = AwaitConfirmation();
    ASSERT_NE(confirmation, nullptr);
    EXPECT_EQ(Text(confirmation), "Ostermere");
    EXPECT_EQ(Text(GetDlgItem(confirmation, IDC_WARNING_TEXT)), kWarning);
    EXPECT_EQ(GetWindow(confirmation, GW_OWNER), main);
    EXPECT_FALSE(IsWindowEnabled(main)) << "the main dialog takes no input meanwhile";
    Press(confirmation, IDOK);

    HWND pin = AwaitPinDialog();
    ASSERT_NE(pin, nullptr);
    EXPECT_EQ(Text(pin), "Ostermere");
    EXPECT_EQ(GetWindow(pin, GW_OWNER), main);
    EXPECT_FALSE(IsWindowEnabled(main));
    EXPECT_TRUE(WaitFor(5000, [&] { return FocusOf(pin) == GetDlgItem(pin, IDC_NEW_PIN); }));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(pin, IDOK)));
    ASSERT_TRUE(EnterPins(pin, "k3y9Qm", "k3y9Qm"));
    Press(pin, IDOK);

    HWND wait = AwaitWaitWindow();
    ASSERT_NE(wait, nullptr);
    EXPECT_EQ(StoredText(GetDlgItem(wait, IDC_WAIT_TEXT)),
              "Initializing...DO NOT remove the token!");
    EXPECT_EQ(GetWindow(wait, GW_OWNER), main);
    ASSERT_TRUE(WriteBytes(std::wstring(kRelease, kRelease + sizeof(kRelease) - 1), ""));

    const MessageBoxView result = AwaitBox();
    ASSERT_NE(result.window, nullptr);
    EXPECT_FALSE(IsWindow(wait)) << "the wait window has gone before the result shows";
    EXPECT_EQ(result.text, "Token is initialized successfully!");
    EXPECT_EQ(result.caption, "Ostermere");
    EXPECT_EQ(result.owner, main);
    Answer(result);
    EXPECT_TRUE(IsWindowEnabled(main));

    const SimulatorState state = ReadSimulatorState();
    EXPECT_EQ(state.Get("label"), "Nimbo Token");
    EXPECT_EQ(state.Get("so_pin"), "k3vorne");
    EXPECT_EQ(state.Get("user_pin"), "k3y9Qm");
    EXPECT_EQ(state.Get("init_count"), "1");
    EXPECT_EQ(state.Get("init_slot"), "7") << "only the first slot listed is initialised";
    for (const auto& [key, value] : {std::pair{"setting0", "1"},
                                     {"setting1", "0"},
                                     {"setting20", "10"},
                                     {"setting21", "10"},
                                     {"setting22", "9"},
                                     {"setting24", "15000"},
                                     {"setting28", "10000"},
                                     {"setting36", "3"}}) {
        EXPECT_EQ(state.Get(key), value) << key;
    }
    // Seen from inside the call: the wait window (no caption) and the main dialog, and nothing
    // else of the tool. The probe lists them in stacking order, which is the window manager's
    // to keep and under Wine has come out either way; that the wait window belongs to the main
    // dialog was checked above, while the call was held.
    std::vector<std::string> seen = state.All("visible_during_call");
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::string>{"#32770:", "#32770:Kestrove"})) << "in any order";

    // A second request: the module stays bound, so a second C_Initialize (which the
    // simulator would refuse, and the tool report as 10003) never happens. Its wipe is not
    // held: the release file is still there.
    ASSERT_TRUE(InitializeWith("Zx8pQ2w"));
    const MessageBoxView again = AwaitBox();
    EXPECT_EQ(again.text, "Token is initialized successfully!");
    Answer(again);
    const SimulatorState after = ReadSimulatorState();
    EXPECT_EQ(after.Get("init_count"), "2");
    EXPECT_EQ(after.Get("user_pin"), "Zx8pQ2w");
}

TEST_F(GuiToken, MissingModuleIsReportedUntilItIsInstalledThenWorksWithoutRestart) {
    Program tool(path);
    ASSERT_NE(StartTool(tool), nullptr);
    for (int request = 0; request < 2; ++request) {
        Initialize();
        const MessageBoxView box = AwaitBox();
        ASSERT_NE(box.window, nullptr);
        EXPECT_EQ(box.text, "Failed to load PKCS#11 library, please check your installation!");
        EXPECT_EQ(box.caption, "Ostermere");
        EXPECT_EQ(box.owner, main);
        Answer(box);
        EXPECT_TRUE(NothingFurtherOpens()) << "the request goes no further";
    }

    ASSERT_TRUE(InstallSimulator({}));
    ASSERT_TRUE(InitializeWith("k3y9Qm"));
    const MessageBoxView result = AwaitBox();
    EXPECT_EQ(result.text, "Token is initialized successfully!");
    Answer(result);
    EXPECT_EQ(ReadSimulatorState().Get("user_pin"), "k3y9Qm");
}

// Requests the tool refuses with one error box, after which it goes no further.
struct Refusal {
    const char* name;
    std::vector<std::string> config;
    SimulatorVariant variant;
    bool afterThePinDialog;  // the box answers OK in the PIN dialog, not the Initialize click
    const char* message;
    const char* lastResult;  // ExtInitToken's result as the simulator recorded it
    friend void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }
};

const Refusal kRefusals[] = {
    {"failed_wipe",
     {"ext_init_result=0x6"},
     SimulatorVariant::Whole,
     true,
     "Failed to initialize Token!",
     "0x6"},
    {"module_without_the_extension_list",
     {},
     SimulatorVariant::WithoutAuxList,
     false,
     "Failed to get function list!",
     "<absent>"},
    {"no_token",
     {"tokens="},
     SimulatorVariant::Whole,
     false,
     "Can't Connect to Token. Make Sure You have inserted Token.",
     "<absent>"},
};

class GuiRefusal : public TokenTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(GuiRefusal, IsReportedAndGoesNoFurther) {
    const Refusal& refusal = GetParam();
    ASSERT_TRUE(InstallSimulator(refusal.config, {}, refusal.variant));
    Program tool(path);
    ASSERT_NE(StartTool(tool), nullptr);
    if (refusal.afterThePinDialog) {
        ASSERT_TRUE(InitializeWith("k3y9Qm"));
    } else {
        Initialize();
    }
    const MessageBoxView box = AwaitBox();
    ASSERT_NE(box.window, nullptr);
    EXPECT_EQ(box.text, refusal.message);
    EXPECT_EQ(box.caption, "Ostermere");
    EXPECT_EQ(box.owner, main);
    Answer(box);
    EXPECT_TRUE(NothingFurtherOpens());
    EXPECT_EQ(ReadSimulatorState().Get("last_result"), refusal.lastResult);
}

INSTANTIATE_TEST_SUITE_P(GuiToken, GuiRefusal, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

// The tool runs elevated; a module of the vendor's name beside the program (a Downloads
// folder, say) or in the current folder must never be loaded: only the system directory's.
TEST_F(GuiToken, ModulePlantedBesideTheProgramOrInTheCurrentFolderIsNeverLoaded) {
    ASSERT_TRUE(CreateDirectoryA("C:\\Downloads", nullptr));
    ASSERT_TRUE(PlantSimulatorAt("C:\\Kestrove\\tarnp11v211.dll"));
    ASSERT_TRUE(PlantSimulatorAt("C:\\Downloads\\tarnp11v211.dll"));
    Program tool(path, "C:\\Downloads");
    ASSERT_NE(StartTool(tool), nullptr);
    Initialize();
    const MessageBoxView box = AwaitBox();
    EXPECT_EQ(box.text, "Failed to load PKCS#11 library, please check your installation!");
    const std::vector<std::string> modules = LoadedModules(pid);
    ASSERT_NE(std::find(modules.begin(), modules.end(), "kestrove.exe"), modules.end())
        << "the tool's modules could not be listed";
    EXPECT_EQ(std::find(modules.begin(), modules.end(), "tarnp11v211.dll"), modules.end());
    Answer(box);
}

struct RefusedPin {
    const char* name;
    const char* pin;
    const char* message;
    friend void PrintTo(const RefusedPin& p, std::ostream* os) { *os << p.pin; }
};

// Each rule, and PINs that only the arithmetic refuses: digits that average to the first
// one, and a sum equal to a rising run's from the same first character, out of order.
const RefusedPin kRefusedPins[] = {
    {"factory_pin", "451307", kFactoryPinRefused},
    {"one_character_repeated", "777777777", kSameRefused},
    {"average_is_the_first", "213123", kSameRefused},
    {"rising_run", "123456", kContinuousRefused},
    {"falling_run", "fedcba", kContinuousRefused},
    {"sum_of_a_rising_run", "132546", kContinuousRefused},
};

class GuiRefusedPin : public TokenTest, public ::testing::WithParamInterface<RefusedPin> {};

TEST_P(GuiRefusedPin, IsReportedAndLeavesTheTokenUntouched) {
    ASSERT_TRUE(InstallSimulator({}, {"label=Kept", "user_pin=old"}));
    Program tool(path);
    ASSERT_NE(StartTool(tool), nullptr);
    ASSERT_TRUE(InitializeWith(GetParam().pin));
    const MessageBoxView box = AwaitBox();
    EXPECT_EQ(box.text, GetParam().message);
    EXPECT_EQ(box.caption, "Ostermere");
    EXPECT_EQ(box.owner, main);
    Answer(box);
    EXPECT_TRUE(NothingFurtherOpens()) << "the PIN dialog is not shown again";
    const SimulatorState state = ReadSimulatorState();
    EXPECT_EQ(state.Get("call_count"), "<absent>") << "ExtInitToken was called";
    EXPECT_EQ(state.Get("label"), "Kept");
}

INSTANTIATE_TEST_SUITE_P(GuiToken, GuiRefusedPin, ::testing::ValuesIn(kRefusedPins),
                         [](const auto& info) { return std::string(info.param.name); });

struct Cancel {
    const char* name;
    bool inPinDialog;
    void (*act)(HWND dialog);
    friend void PrintTo(const Cancel& c, std::ostream* os) { *os << c.name; }
};

const Cancel kCancels[] = {
    {"confirmation_cancel", false, [](HWND d) { Press(d, IDCANCEL); }},
    {"confirmation_close_box", false, [](HWND d) { PostMessageA(d, WM_SYSCOMMAND, SC_CLOSE, 0); }},
    {"pin_cancel", true, [](HWND d) { Press(d, IDCANCEL); }},
    {"pin_escape", true, [](HWND d) { PostKey(GetDlgItem(d, IDC_NEW_PIN), VK_ESCAPE); }},
};

class GuiCancel : public TokenTest, public ::testing::WithParamInterface<Cancel> {};

TEST_P(GuiCancel, EndsSilentlyAndLeavesTheTokenUntouched) {
    ASSERT_TRUE(InstallSimulator({}, {"label=Kept"}));
    Program tool(path);
    ASSERT_NE(StartTool(tool), nullptr);
    Initialize();
    HWND dialog = AwaitConfirmation();
    ASSERT_NE(dialog, nullptr);
    if (GetParam().inPinDialog) {
        Press(dialog, IDOK);
        dialog = AwaitPinDialog();
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(EnterPins(dialog, "k3y9Qm", "k3y9Qm"));
    }
    GetParam().act(dialog);
    EXPECT_TRUE(WaitFor(5000, [&] { return !IsWindow(dialog); }));
    EXPECT_TRUE(NothingFurtherOpens()) << "no message, no further dialog";
    EXPECT_TRUE(IsWindowEnabled(main));
    const SimulatorState state = ReadSimulatorState();
    EXPECT_EQ(state.Get("call_count"), "<absent>");
    EXPECT_EQ(state.Get("label"), "Kept");
}

INSTANTIATE_TEST_SUITE_P(GuiToken, GuiCancel, ::testing::ValuesIn(kCancels),
                         [](const auto& info) { return std::string(info.param.name); });

// Puts `text` on the clipboard, for a paste.
bool SetClipboardText(const std::string& text) {
    if (!OpenClipboard(nullptr)) return false;
    EmptyClipboard();
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    bool ok = false;
    if (memory != nullptr) {
        if (void* data = GlobalLock(memory)) {
            CopyMemory(data, text.c_str(), text.size() + 1);
            GlobalUnlock(memory);
            ok = SetClipboardData(CF_TEXT, memory) != nullptr;
        }
        if (!ok) GlobalFree(memory);
    }
    CloseClipboard();
    return ok;
}

TEST_F(GuiToken, PinDialogGatesOkAndWarnsAboutLengthAndMismatch) {
    ASSERT_TRUE(InstallSimulator({}));
    Program tool(path);
    ASSERT_NE(StartTool(tool), nullptr);
    Initialize();
    HWND confirmation = AwaitConfirmation();
    ASSERT_NE(confirmation, nullptr);
    Press(confirmation, IDOK);
    HWND pin = AwaitPinDialog();
    ASSERT_NE(pin, nullptr);
    HWND newPin = GetDlgItem(pin, IDC_NEW_PIN);
    HWND again = GetDlgItem(pin, IDC_CONFIRM_PIN);
    HWND ok = GetDlgItem(pin, IDOK);
    // What Enter does when OK is disabled, on a dialog manager that still routes it to OK.
    const auto runOkHandler = [&] { PostMessageA(pin, WM_COMMAND, MAKEWPARAM(IDOK, 0), 0); };

    EXPECT_FALSE(EnterPins(pin, "aaaaa", "aaaaa")) << "five characters are too few";
    runOkHandler();
    MessageBoxView box = AwaitBox();
    ASSERT_NE(box.window, nullptr);
    EXPECT_EQ(box.owner, pin) << "the PIN dialog owns its warnings";
    EXPECT_EQ(box.caption, "Ostermere");
    EXPECT_EQ(box.text,
              "The length of the PIN you input is not valid. Check your PIN and try again !");
    Answer(box);
    EXPECT_EQ(Text(newPin), "aaaaa") << "both entries are kept";
    EXPECT_EQ(Text(again), "aaaaa");
    EXPECT_TRUE(WaitFor(5000, [&] { return FocusOf(pin) == newPin; }));

    // The focus came back with the new PIN selected, as the dialog manager does: typing
    // replaces it. The confirmation keeps its text and takes one more character.
    Type(newPin, "abcdef", "abcdef");
    Type(again, "b", "aaaaab");
    EXPECT_FALSE(IsWindowEnabled(ok)) << "different entries";
    runOkHandler();
    box = AwaitBox();
    ASSERT_NE(box.window, nullptr);
    EXPECT_EQ(box.text, "The new PINs are not identical. Please input again");
    EXPECT_EQ(Text(newPin) + "/" + Text(again), "/") << "emptied before the warning";
    Answer(box);
    EXPECT_FALSE(IsWindowEnabled(ok));
    EXPECT_TRUE(WaitFor(5000, [&] { return FocusOf(pin) == newPin; }));

    // Neither field takes a 16th character, typed or pasted.
    Type(newPin, std::string(16, 'q'), std::string(15, 'q'));
    ASSERT_TRUE(SetClipboardText(std::string(20, 'q')));
    PostMessageA(again, WM_PASTE, 0, 0);
    EXPECT_TRUE(WaitFor(5000, [&] { return Text(again) == std::string(15, 'q'); })) << Text(again);
    EXPECT_TRUE(WaitFor(5000, [&] { return IsWindowEnabled(ok) != FALSE; }));

    Press(pin, IDCANCEL);
    EXPECT_TRUE(WaitFor(5000, [&] { return !IsWindow(pin); }));
    EXPECT_TRUE(NothingFurtherOpens());
    EXPECT_EQ(ReadSimulatorState().Get("call_count"), "<absent>");
}

}  // namespace
}  // namespace kestrove::e2e
