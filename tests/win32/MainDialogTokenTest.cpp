// The real main dialog and the token module, in-process under Wine: Initialize binds the
// module through the machine's shared libraries, and only Exit finalises and unloads it; the
// close box and Enter in the log pane leave it loaded. The module is a stand-in whose entries
// note what they were asked.

#include <gtest/gtest.h>
#include <windows.h>

#include <cctype>
#include <string>
#include <vector>

#include "app/win32/MainDialog.h"
#include "res/resource.h"
#include "tests/win32/CatalogFolder.h"
#include "tests/win32/Probe.h"
#include "token/Cryptoki.h"
#include "tools/driving/Dialogs.h"

namespace kestrove::app {
namespace {

using testing::Probed;
using testing::TestMachine;

// What the stand-in module and its library were asked, in order.
std::vector<std::string> calls;

CK_RV StubInitialize(void*) {
    calls.push_back("C_Initialize");
    return CKR_OK;
}
CK_RV StubFinalize(void*) {
    calls.push_back("C_Finalize");
    return CKR_OK;
}
CK_RV StubGetSlotList(CK_BBOOL, CK_SLOT_ID* list, CK_ULONG* count) {
    if (list != nullptr) list[0] = 1;
    *count = 1;
    return CKR_OK;
}
CK_RV StubExtInitToken(CK_SLOT_ID, token::TokenInitRecord*) { return CKR_OK; }

CK_FUNCTION_LIST standardList = [] {
    CK_FUNCTION_LIST list{};
    list.C_Initialize = StubInitialize;
    list.C_Finalize = StubFinalize;
    list.C_GetSlotList = StubGetSlotList;
    return list;
}();
token::ExtInitTokenFunction auxList[3] = {nullptr, nullptr, StubExtInitToken};

CK_RV StubGetFunctionList(CK_FUNCTION_LIST** list) {
    *list = &standardList;
    return CKR_OK;
}
CK_RV StubGetAuxFunctionList(void** list) {
    *list = auxList;
    return CKR_OK;
}

class StubLibraries final : public platform::SharedLibraries {
  public:
    platform::LoadResult Load(const std::string& path, platform::ScopedLibrary& library) override {
        calls.push_back("load " + path);
        library = platform::ScopedLibrary(*this, 1);
        return platform::LoadResult::Loaded;
    }

  protected:
    platform::ExportedFunction FindExport(platform::LibraryHandle,
                                          const std::string& name) override {
        if (name == "C_GetFunctionList") {
            return reinterpret_cast<platform::ExportedFunction>(StubGetFunctionList);
        }
        if (name == "E_GetAuxFunctionList") {
            return reinterpret_cast<platform::ExportedFunction>(StubGetAuxFunctionList);
        }
        return nullptr;
    }
    void Unload(platform::LibraryHandle) override { calls.push_back("unload"); }
};

std::string SystemModulePath() {
    char system[MAX_PATH] = {};
    GetSystemDirectoryA(system, sizeof(system));
    return std::string(system) + "\\tarnp11v211.dll";
}

struct Leaving {
    const char* name;
    void (*act)(HWND main);
    bool released;
    friend void PrintTo(const Leaving& l, std::ostream* os) { *os << l.name; }
};

const Leaving kLeavings[] = {
    {"exit_button", [](HWND main) { driving::Press(main, IDC_EXIT); }, true},
    {"close_box", [](HWND main) { PostMessageA(main, WM_SYSCOMMAND, SC_CLOSE, 0); }, false},
    {"enter_in_log_pane", [](HWND main) { driving::PostKey(GetDlgItem(main, IDC_LOG), VK_RETURN); },
     false},
};

class MainDialogToken : public testing::CatalogFolderTest,
                        public ::testing::WithParamInterface<Leaving> {};

TEST_P(MainDialogToken, OnlyExitReleasesTheModuleThatInitializeBound) {
    calls.clear();
    StubLibraries libraries;
    const platform::Machine real = TestMachine().View();
    const platform::Machine machine{real.session,   real.registry, real.files,
                                    real.processes, real.windows,  libraries};
    {
        Probed<MainDialog> main(
            [&](Probed<MainDialog>& d) {
                // The person cancels the confirmation: the module is bound by then.
                testing::OtherThread person(
                    [] {
                        return driving::WaitForDialogWith(GetCurrentProcessId(), IDC_WARNING_TEXT,
                                                          5000);
                    },
                    {}, [](HWND w) { driving::Press(w, IDCANCEL); });
                SendMessageA(d.Handle(), WM_COMMAND, MAKEWPARAM(IDC_INITIALIZE, BN_CLICKED),
                             reinterpret_cast<LPARAM>(d.Item(IDC_INITIALIZE)));
                EXPECT_NE(person.Join(), nullptr) << "no confirmation";
                EXPECT_EQ(calls,
                          (std::vector<std::string>{"load " + SystemModulePath(), "C_Initialize"}));
                GetParam().act(d.Handle());
            },
            machine, catalog, testing::TestDecoder(), 0);
        EXPECT_NE(main.DoModal(), Probed<MainDialog>::kLeftOpen) << "the dialog did not end";
    }
    std::vector<std::string> expected{"load " + SystemModulePath(), "C_Initialize"};
    if (GetParam().released) expected.insert(expected.end(), {"C_Finalize", "unload"});
    EXPECT_EQ(calls, expected) << "after the dialog and its module binding are gone";
}

INSTANTIATE_TEST_SUITE_P(Leaving, MainDialogToken, ::testing::ValuesIn(kLeavings),
                         [](const auto& info) { return std::string(info.param.name); });

using MainDialogBusy = testing::CatalogFolderTest;

// While a module call runs, the token items start nothing: no request binds the module or asks
// anything. The items reach the main dialog as messages sent from the call's own thread, which
// the dialog's waiting loop dispatches; once the call is over they work again.
TEST_F(MainDialogBusy, TokenItemsStartNothingWhileTheModuleWorks) {
    calls.clear();
    StubLibraries libraries;
    const platform::Machine real = TestMachine().View();
    const platform::Machine machine{real.session,   real.registry, real.files,
                                    real.processes, real.windows,  libraries};
    Probed<MainDialog> main(
        [&](Probed<MainDialog>& d) {
            testing::NoCaptionedDialogs prompts;
            HWND w = d.Handle();
            const CK_RV result = d.RunWhileWaiting("Working", [w] {
                for (const WPARAM item : {IDM_TOKEN_INFO, IDM_CHANGE_PIN}) {
                    SendMessageA(w, WM_SYSCOMMAND, item, 0);
                }
                return static_cast<CK_RV>(CKR_OK);
            });
            EXPECT_EQ(result, static_cast<CK_RV>(CKR_OK));
            EXPECT_EQ(prompts.Refused(), 0) << "nothing asked";
            EXPECT_TRUE(calls.empty()) << "nothing bound the module";

            // Change PIN binds the module, finds the token and asks (refused here: it ends).
            SendMessageA(w, WM_SYSCOMMAND, IDM_CHANGE_PIN, 0);
            EXPECT_EQ(prompts.Refused(), 1);
            EXPECT_EQ(calls,
                      (std::vector<std::string>{"load " + SystemModulePath(), "C_Initialize"}));
        },
        machine, catalog, testing::TestDecoder(), 0);
    main.DoModal();
}

}  // namespace
}  // namespace kestrove::app
