// Real PKCS#11 modules bound through the native loader, exactly as the program binds its
// vendor's: from the system directory, under the vendor's file name.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/posix/DlopenLibraries.h"
#include "tests/fakes/FakeMachine.h"
#include "tests/fakes/FakeToken.h"
#include "tests/native/RuntimeFixture.h"
#include "token/TokenModule.h"

namespace kestrove::token {
namespace {

namespace fs = std::filesystem;

// A scratch "system directory" holding `module` under the vendor's file name.
class SystemFolder {
  public:
    explicit SystemFolder(const fs::path& module)
        : dir(fs::temp_directory_path() /
              ("kestrove-sys-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        fs::create_symlink(module, dir / kModuleFileName);
        files.systemDirectory = dir.string();
    }
    ~SystemFolder() { fs::remove_all(dir); }
    fs::path dir;
    fakes::FakeFileSystem files;
};

// SoftHSM2 is a genuine PKCS#11 module with no vendor extension, so binding must stop at
// the missing E_GetAuxFunctionList without ever initialising it.
TEST(RealModule, SoftHsmIsAPlainModuleAndEndsWithNoFunctionList) {
    const fs::path softhsm = "/usr/lib/softhsm/libsofthsm2.so";
    ASSERT_TRUE(fs::exists(softhsm)) << "install softhsm2 (scripts/install-deps.sh)";
    SystemFolder system(softhsm);
    std::vector<std::string> log;
    fakes::FakePrompts prompts(log);
    platform::DlopenLibraries libraries;
    TokenModule module(libraries, system.files);
    EXPECT_FALSE(module.Bind(prompts, kestrove::testing::English()));
    EXPECT_EQ(log, std::vector<std::string>{"Error: Failed to get function list!"});
    EXPECT_FALSE(module.Ready());
}

TEST(RealModule, MissingModuleAndBareNamesDoNotLoad) {
    platform::DlopenLibraries libraries;
    platform::ScopedLibrary library;
    EXPECT_EQ(libraries.Load("/nonexistent\\tarnp11v211.dll", library),
              platform::LoadResult::NotFound);
    EXPECT_EQ(libraries.Load("libsofthsm2.so", library), platform::LoadResult::NotFound)
        << "never through the search path";
    EXPECT_FALSE(library.IsLoaded());
}

}  // namespace
}  // namespace kestrove::token
