// Binding the vendor's module: what each failure shows, that a ready binding is reused, that
// a failed one is retried from scratch, and what Release and the module's end do.

#include <gtest/gtest.h>

#include "tests/native/TokenFixture.h"

namespace kestrove::token {
namespace {

using kestrove::testing::kModulePath;
using kestrove::testing::TokenFixture;
using Strings = std::vector<std::string>;

// The texts Bind shows for each failure; a case's log ends with one of them when binding fails.
const char kLoadFailed[] = "Error: Failed to load PKCS#11 library, please check your installation!";
const char kNoList[] = "Error: Failed to get function list!";
const char kInitFailed[] = "Error: Failed to Initialize PKCS#11 library!";

// One way binding can go: a named change to the fakes, the full log it should leave, and Load's
// result.
struct BindCase {
    const char* name;
    void (*arrange)(TokenFixture&);
    Strings log;        // everything recorded, in order
    BindResult result;  // what Load says, which Bind shows as the log's last line
};

// Lets gtest name a failing parameter by its case name instead of dumping the struct's bytes.
void PrintTo(const BindCase& c, std::ostream* os) { *os << c.name; }

class BindOutcomes : public TokenFixture, public ::testing::WithParamInterface<BindCase> {};

// A successful bind loads the module by full path, finds and calls C_GetFunctionList, finds and
// calls E_GetAuxFunctionList, then calls C_Initialize with null arguments. Each failure stops at
// its own step. A missing export and a list left null both end as NoFunctionList with the same
// text, CKR_CRYPTOKI_ALREADY_INITIALIZED is refused like any other failure, and an unknown system
// directory fails before any load is tried.
const BindCase kBinds[] = {
    {"ready",
     [](TokenFixture&) {},
     {"Load " + kModulePath, "Find C_GetFunctionList", "C_GetFunctionList",
      "Find E_GetAuxFunctionList", "E_GetAuxFunctionList", "C_Initialize null"},
     BindResult::Ready},
    {"module_missing",
     [](TokenFixture& f) { f.libraries.present.clear(); },
     {"Load " + kModulePath, kLoadFailed},
     BindResult::Missing},
    {"system_directory_unknown_loads_nothing",
     [](TokenFixture& f) { f.files.systemDirectory.reset(); },
     {kLoadFailed},
     BindResult::Missing},
    {"no_function_list_export",
     [](TokenFixture& f) { f.token.exportsFunctionList = false; },
     {"Load " + kModulePath, "Find C_GetFunctionList", kNoList},
     BindResult::NoFunctionList},
    {"no_extension_export",
     [](TokenFixture& f) { f.token.exportsAuxList = false; },
     {"Load " + kModulePath, "Find C_GetFunctionList", "C_GetFunctionList",
      "Find E_GetAuxFunctionList", kNoList},
     BindResult::NoFunctionList},
    {"function_list_left_null",
     [](TokenFixture& f) { f.token.fillsFunctionList = false; },
     {"Load " + kModulePath, "Find C_GetFunctionList", "C_GetFunctionList",
      "Find E_GetAuxFunctionList", "E_GetAuxFunctionList", kNoList},
     BindResult::NoFunctionList},
    {"extension_list_left_null",
     [](TokenFixture& f) { f.token.fillsAuxList = false; },
     {"Load " + kModulePath, "Find C_GetFunctionList", "C_GetFunctionList",
      "Find E_GetAuxFunctionList", "E_GetAuxFunctionList", kNoList},
     BindResult::NoFunctionList},
    {"already_initialized_counts_as_failure",
     [](TokenFixture& f) { f.token.initializeResult = CKR_CRYPTOKI_ALREADY_INITIALIZED; },
     {"Load " + kModulePath, "Find C_GetFunctionList", "C_GetFunctionList",
      "Find E_GetAuxFunctionList", "E_GetAuxFunctionList", "C_Initialize null", kInitFailed},
     BindResult::InitializeFailed},
};

TEST_P(BindOutcomes, ShowsItsFailureOrBecomesReady) {
    const BindCase& c = GetParam();
    // Each parameter gets a fresh fixture, so one case's arrangement never reaches another.
    c.arrange(*this);
    const bool ready = module.Bind(prompts, kestrove::testing::English());
    EXPECT_EQ(log, c.log);
    // A failed Bind's last log line is the shown error, which starts with Error; any other last
    // line means Bind returned true.
    EXPECT_EQ(ready, c.log.back().rfind("Error", 0) != 0);
    EXPECT_EQ(module.Ready(), ready);
}

// Load is the same binding without a screen: the same calls, nothing shown, and its result
// names the failure Bind shows.
TEST_P(BindOutcomes, LoadSaysHowItEndedAndShowsNothing) {
    const BindCase& c = GetParam();
    c.arrange(*this);
    EXPECT_EQ(module.Load(), c.result);
    Strings calls = c.log;
    // Load records the same calls but shows nothing, so on failure the expected log loses its
    // final shown line.
    if (c.result != BindResult::Ready) calls.pop_back();
    EXPECT_EQ(log, calls);
    EXPECT_EQ(module.Ready(), c.result == BindResult::Ready);
    if (c.result == BindResult::Ready) {
        log.clear();
        // A second Load on a ready binding returns Ready at once.
        EXPECT_EQ(module.Load(), BindResult::Ready);
        EXPECT_TRUE(log.empty()) << "a ready binding is reused without a call";
    }
}

INSTANTIATE_TEST_SUITE_P(Token, BindOutcomes, ::testing::ValuesIn(kBinds),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TokenFixture, ReadyBindingIsReusedWithoutAnyCall) {
    ASSERT_TRUE(module.Bind(prompts, kestrove::testing::English()));
    log.clear();
    EXPECT_TRUE(module.Bind(prompts, kestrove::testing::English()));
    EXPECT_TRUE(module.Bind(prompts, kestrove::testing::English()));
    // The failure message reads log.front() only when the check fails, which is when the log has
    // an entry.
    EXPECT_TRUE(log.empty()) << log.front();
}

TEST_F(TokenFixture, FailedBindIsRepeatedFromTheLoadAndDropsWhatItLeft) {
    token.initializeResult = CKR_GENERAL_ERROR;
    EXPECT_FALSE(module.Bind(prompts, kestrove::testing::English()));
    // After a refused C_Initialize the library handle stays loaded while both function pointers
    // are cleared.
    EXPECT_EQ(libraries.loaded, 1) << "the failed attempt's handle is still held";
    EXPECT_EQ(module.Standard(), nullptr) << "but no pointer into the module it refused";
    EXPECT_EQ(module.ExtInitToken(), nullptr);
    token.initializeResult = CKR_OK;
    log.clear();
    EXPECT_TRUE(module.Bind(prompts, kestrove::testing::English()));
    // The retry starts by unloading the handle the failed attempt kept, so loaded returns to 1
    // rather than reaching 2.
    EXPECT_EQ(log.front(), "Unload") << "the old handle goes before the new load";
    EXPECT_EQ(log.at(1), "Load " + kModulePath);
    EXPECT_EQ(libraries.loaded, 1);
}

TEST_F(TokenFixture, ModulePutInPlaceAfterAMissingOneIsBound) {
    // A missing module is not remembered as final: putting the file back lets the next Bind
    // succeed.
    libraries.present.clear();
    EXPECT_FALSE(module.Bind(prompts, kestrove::testing::English()));
    libraries.present = {kModulePath};
    EXPECT_TRUE(module.Bind(prompts, kestrove::testing::English()));
}

TEST_F(TokenFixture, ReleaseFinalisesThenUnloadsOnlyWhenReady) {
    // Release on a module that was never bound must do nothing.
    module.Release();
    token.initializeResult = CKR_GENERAL_ERROR;
    EXPECT_FALSE(module.Bind(prompts, kestrove::testing::English()));
    log.clear();
    // A failed binding still holds its handle, yet Release neither finalises nor unloads it.
    module.Release();
    EXPECT_TRUE(log.empty()) << "no C_Finalize and no unload without a ready binding";

    token.initializeResult = CKR_OK;
    ASSERT_TRUE(module.Bind(prompts, kestrove::testing::English()));
    log.clear();
    module.Release();
    // A ready binding is finalised before it is unloaded, and then reads as unbound with no
    // function pointers.
    EXPECT_EQ(log, (Strings{"C_Finalize null", "Unload"}));
    EXPECT_FALSE(module.Ready());
    EXPECT_EQ(module.Standard(), nullptr);
    EXPECT_EQ(module.ExtInitToken(), nullptr);
}

// Closing the main dialog any other way than Exit leaves an initialised module loaded: only
// Exit finalises it, and unloading it unfinalised could pull code from under its threads.
TEST(TokenModuleEnd, ReadyModuleStaysLoadedFailedOneIsUnloaded) {
    std::vector<std::string> log;
    fakes::FakeToken token;
    token.log = &log;
    fakes::FakeLibraries libraries(log);
    libraries.present = {kModulePath};
    fakes::FakeFileSystem files;
    fakes::FakePrompts prompts(log);
    {
        // This module is destroyed at the end of the block while still ready.
        TokenModule module(libraries, files);
        ASSERT_TRUE(module.Bind(prompts, kestrove::testing::English()));
    }
    // Its destruction neither finalised nor unloaded anything, so its one handle remains.
    EXPECT_EQ(libraries.loaded, 1);
    EXPECT_EQ(log.back(), "C_Initialize null") << "no C_Finalize, no unload";

    token.initializeResult = CKR_GENERAL_ERROR;
    {
        // This second module loads a second handle, bringing loaded to 2, and its refused
        // Initialize leaves it holding that handle.
        TokenModule module(libraries, files);
        EXPECT_FALSE(module.Bind(prompts, kestrove::testing::English()));
    }
    // Destroying the failed module unloads its handle, taking loaded from 2 back to 1.
    EXPECT_EQ(libraries.loaded, 1) << "the failed binding's module was unloaded";
}

TEST(ModulePath, FullPathInTheSystemDirectoryOrNothing) {
    fakes::FakeFileSystem files;
    // The path is the system directory, a backslash and the module's file name.
    EXPECT_EQ(ModulePath(files), "C:\\WINDOWS\\system32\\tarnp11v211.dll");
    // An empty system directory counts as unknown and gives no path.
    files.systemDirectory = "";
    EXPECT_EQ(ModulePath(files), std::nullopt);
    // A 250-character directory plus the file name exceeds the length ModulePath accepts.
    files.systemDirectory = std::string(250, 'd');
    EXPECT_EQ(ModulePath(files), std::nullopt) << "too long for a path buffer";
}

}  // namespace
}  // namespace kestrove::token
