// Splitting Windows paths at their last backslash, as the program's folder, the language
// files and the CSP's image path need it.

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace kestrove::common
