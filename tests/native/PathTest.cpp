// Splitting Windows paths at their last backslash, as the program's folder, the language
// files and the CSP's image path need it.

#include <gtest/gtest.h>

#include <utility>

#include "common/Path.h"

namespace kestrove::common {
namespace {

struct PathCase {
    const char* path;
    const char* fileName;             // FileName
    const char* folderWithBackslash;  // FolderWithBackslash
    const char* executableFolder;     // SplitExecutablePath, or null for nothing
    const char* executableBaseName;
};

const PathCase kPaths[] = {
    {"C:\\App\\Tool.beta.exe", "Tool.beta.exe", "C:\\App\\", "C:\\App", "Tool.beta"},
    {"C:\\App\\Tool", "Tool", "C:\\App\\", "C:\\App", "Tool"},
    {"C:\\App\\sub.d\\Tool", "Tool", "C:\\App\\sub.d\\", "C:\\App\\sub.d", "Tool"},
    {"\\Kestrove.exe", "Kestrove.exe", "\\", "", "Kestrove"},
    {"C:\\App\\", "", "C:\\App\\", "C:\\App", ""},
    // No backslash: no folder to speak of, and the first character stands for it.
    {"Tool.exe", "Tool.exe", "T", nullptr, nullptr},
    {"", "", "", nullptr, nullptr},
};

TEST(Path, SplitsAtTheLastBackslash) {
    for (const PathCase& c : kPaths) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(FileName(c.path), c.fileName);
        EXPECT_EQ(FolderWithBackslash(c.path), c.folderWithBackslash);
        const std::optional<ExecutableParts> parts = SplitExecutablePath(c.path);
        ASSERT_EQ(parts.has_value(), c.executableFolder != nullptr);
        if (!parts) continue;
        EXPECT_EQ(parts->folder, c.executableFolder);
        EXPECT_EQ(parts->baseName, c.executableBaseName);
    }
}

// What an elevated repair may register and start: only a path that cannot be read against
// the current drive or folder.
TEST(Path, WholeAbsolutePathsAreDriveRootedOrUnc) {
    const std::pair<const char*, bool> kCases[] = {
        {"C:\\Program Files\\tarn_corvane\\certd_tarn.exe", true},
        {"z:\\x", true},
        {"\\\\server\\share\\certd_tarn.exe", true},
        {"\\\\?\\C:\\x", true},
        // What an unreadable "ProgramFilesDir" leaves: the root of whatever drive is current.
        {"\\tarn_corvane\\certd_tarn.exe", false},
        // A REG_DWORD 7 read as text: a control byte, then the same.
        {"\x07\\tarn_corvane\\certd_tarn.exe", false},
        {"C:tarn_corvane\\certd_tarn.exe", false},  // drive C's current folder
        {"C:/x", false},
        {"C:", false},
        {"1:\\x", false},
        {"tarn_corvane\\certd_tarn.exe", false},
        {"certd_tarn.exe", false},
        {"", false},
    };
    for (const auto& [path, absolute] : kCases) {
        EXPECT_EQ(IsWholeAbsolutePath(path), absolute) << ::testing::PrintToString(path);
    }
}

}  // namespace
}  // namespace kestrove::common
