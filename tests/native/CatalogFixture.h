#pragma once
// A catalogue of its own on a fake session for each test, and a scratch folder for
// language files. Catalogue paths use backslashes as on Windows; natively a "folder\name"
// path is simply a file whose name contains a backslash, which is enough to exercise the
// real path composition and file reading.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "i18n/StringCatalog.h"
#include "tests/fakes/FakeSession.h"

namespace kestrove::testing {

class CatalogFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("kestrove-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        folder = (dir / "lang").string();
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Writes folder\Kestrove_<id>.lng with the given content.
    void WriteLanguageFile(std::int32_t id, const std::string& content) {
        std::ofstream(
            folder + "\\Kestrove_" + std::to_string(static_cast<std::uint32_t>(id)) + ".lng",
            std::ios::binary)
            << content;
    }
    // Loads language `id` from the scratch folder; true when it loaded.
    bool UseFolder(std::int32_t id) { return catalog.Load(folder, id); }

    fakes::FakeSession session;
    i18n::StringCatalog catalog{session};
    std::filesystem::path dir;
    std::string folder;
};

inline const char kSettings[] = "[settings]\nCodePage=1252\nLanguage=Test\n";

}  // namespace kestrove::testing
