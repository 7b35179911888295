// The version resource of every shipped program and of the setup, read back the way Explorer
// and inventory tools read it (GetFileVersionInfoW, VerQueryValueW), held to the version
// kestrove-check.exe --version prints. Each file is named by an environment variable
// (cmake/Windows.cmake sets them).

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "tools/driving/Files.h"

namespace kestrove {
namespace {

// One file's version resource as read by the system, or why it could not be read.
class VersionResource {
  public:
    // Reads the whole resource once. On either failure `failure` holds the reason and `data` stays
    // empty, and each query below checks for that and gives its empty answer.
    explicit VersionResource(const std::string& windowsPath) {
        // Each char becomes one wchar_t, which is exact only for ASCII paths.
        const std::wstring path(windowsPath.begin(), windowsPath.end());
        DWORD ignored = 0;
        const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
        if (size == 0) {
            failure = "no version resource (error " + std::to_string(GetLastError()) + ")";
            return;
        }
        data.resize(size);
        // The size from the first call is passed back, so the second call fills exactly `data`.
        if (!GetFileVersionInfoW(path.c_str(), 0, size, data.data())) {
            failure = "GetFileVersionInfoW failed (error " + std::to_string(GetLastError()) + ")";
            data.clear();
        }
    }
    // Empty when the resource was read.
    const std::string& Failure() const { return failure; }

    const VS_FIXEDFILEINFO* Fixed() {
        void* value = nullptr;
        UINT length = 0;
        // The root block "\\" is the fixed part; a block shorter than the struct is refused rather
        // than read past.
        if (data.empty() || !VerQueryValueW(data.data(), L"\\", &value, &length) ||
            length < sizeof(VS_FIXEDFILEINFO))
            return nullptr;
        // Points into `data`, so it stays valid only while this object lives.
        return static_cast<const VS_FIXEDFILEINFO*>(value);
    }
    // The first language and code page the resource declares, as its string table names
    // them ("040904b0").
    std::wstring Translation() {
        void* value = nullptr;
        UINT length = 0;
        if (data.empty() ||
            !VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation", &value, &length) ||
            length < 4)
            return L"";
        const WORD* pair = static_cast<const WORD*>(value);
        wchar_t text[9];
        // Four hex digits each, for example 0x0409 and 0x04b0 give "040904b0"; nine characters
        // hold the eight digits and the terminator.
        std::swprintf(text, 9, L"%04x%04x", pair[0], pair[1]);
        return text;
    }
    // A value of the string table of that translation; "<absent>" when there is none.
    std::string String(const wchar_t* name) {
        // The translation is looked up again on each call; this key form is how VerQueryValueW
        // addresses a string table entry.
        const std::wstring key = L"\\StringFileInfo\\" + Translation() + L"\\" + name;
        void* value = nullptr;
        UINT length = 0;
        if (data.empty() || !VerQueryValueW(data.data(), key.c_str(), &value, &length))
            return "<absent>";
        const wchar_t* text = static_cast<const wchar_t*>(value);
        std::string narrow;
        // For string values `length` counts characters. Anything above ASCII becomes '?', which is
        // enough to compare with the ASCII texts expected.
        for (UINT i = 0; i < length && text[i] != 0; ++i)
            narrow += text[i] < 0x80 ? static_cast<char>(text[i]) : '?';
        return narrow;
    }

  private:
    std::vector<BYTE> data;
    std::string failure;
};

// What `commandLine` writes to its standard output until it exits; empty if it cannot start.
std::string OutputOf(const std::string& commandLine) {
    // The pipe handles are inheritable, so the child can receive the write end as its output.
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return "";
    // The read end stays with this process alone; if the child inherited it, the pipe would have a
    // reader left behind.
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    // Standard error shares the pipe, so any error text becomes part of the output and makes
    // ReportedVersion's prefix check fail.
    startup.hStdError = writeEnd;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION process{};
    // CreateProcessA may write into its command line, so a modifiable copy is passed.
    std::string line = commandLine;
    const BOOL started = CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE,
                                        CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process);
    // Our copy of the write end goes, so that the read below ends when the child's does.
    CloseHandle(writeEnd);
    std::string output;
    if (started) {
        char buffer[256];
        DWORD read = 0;
        // The loop ends when ReadFile fails or reads nothing, which happens once the child's write
        // end has closed.
        while (ReadFile(readEnd, buffer, sizeof(buffer), &read, nullptr) && read > 0)
            output.append(buffer, read);
        // Waits for the exit only after the output is drained, so a child blocked on a full pipe
        // cannot hang the wait.
        WaitForSingleObject(process.hProcess, INFINITE);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    // Closed whether or not the child started.
    CloseHandle(readEnd);
    return output;
}

// Empty when the variable is unset, which the test reports as a missing file.
std::string PathFrom(const char* variable) {
    const char* unixPath = std::getenv(variable);
    return unixPath == nullptr ? "" : driving::WindowsPath(unixPath);
}

// The version kestrove-check.exe reports ("kestrove-check 1.0" gives "1.0").
std::string ReportedVersion() {
    // Quotes the path so that spaces in it stay one argument.
    std::string output = OutputOf("\"" + PathFrom("KESTROVE_CHECK") + "\" --version");
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) output.pop_back();
    const std::string prefix = "kestrove-check ";
    return output.rfind(prefix, 0) == 0 ? output.substr(prefix.size()) : "";
}

// "1.2" as the four numbers of a binary version, most significant first (1, 2, 0, 0).
std::vector<unsigned> FourNumbers(const std::string& version) {
    std::vector<unsigned> numbers;
    std::size_t at = 0;
    // Tracing "1.2": "1" is pushed, then "2", then no dot remains and the loop breaks; the resize
    // below pads this to 1, 2, 0, 0. A part that is not a number reads as 0.
    while (at <= version.size() && numbers.size() < 5) {
        const std::size_t dot = version.find('.', at);
        const std::string part = version.substr(at, dot == std::string::npos ? dot : dot - at);
        numbers.push_back(static_cast<unsigned>(std::strtoul(part.c_str(), nullptr, 10)));
        if (dot == std::string::npos) break;
        at = dot + 1;
    }
    // Pads a short version with zeros and cuts a fifth number off.
    numbers.resize(4, 0);
    return numbers;
}

struct ShippedFile {
    const char* variable;  // the environment variable naming it
    const char* originalFilename;
    const char* internalName;
    const char* description;
    DWORD fileOs;  // NSIS writes the plain 32-bit Windows value, windres what we asked for
};

// One row per file, each paired with the texts and the OS value its resource must hold.
const ShippedFile kShipped[] = {
    {"KESTROVE_EXE", "Kestrove.exe", "Kestrove",
     "Kestrove USBKey runtime check, repair and token tool", VOS_NT_WINDOWS32},
    {"KESTROVE_CHECK", "kestrove-check.exe", "kestrove-check",
     "Kestrove USBKey runtime check for the console", VOS_NT_WINDOWS32},
    {"KESTROVE_LNG", "kestrove-lng.exe", "kestrove-lng", "Kestrove language file checker",
     VOS_NT_WINDOWS32},
    {"KESTROVE_SETUP", "Kestrove-setup.exe", "Kestrove-setup", "Kestrove setup", VOS__WINDOWS32},
};

// Lets gtest name a failing parameter by its file name instead of dumping raw bytes.
void PrintTo(const ShippedFile& file, std::ostream* out) { *out << file.originalFilename; }

class VersionResources : public ::testing::TestWithParam<ShippedFile> {};

TEST_P(VersionResources, NameTheProductPublisherAndTheVersionKestroveCheckReports) {
    const ShippedFile& file = GetParam();
    const std::string path = PathFrom(file.variable);
    ASSERT_FALSE(path.empty()) << file.variable << " must name the file";
    // Each instance runs kestrove-check again, so every file is compared with the version that
    // program prints at that moment.
    const std::string version = ReportedVersion();
    ASSERT_FALSE(version.empty()) << "kestrove-check.exe --version printed no version";

    VersionResource resource(path);
    ASSERT_EQ(resource.Failure(), "") << path;
    // Checked first because String looks values up through this translation.
    EXPECT_EQ(resource.Translation(), L"040904b0") << "US English, UTF-16";
    EXPECT_EQ(resource.String(L"ProductName"), "Kestrove");
    EXPECT_EQ(resource.String(L"CompanyName"), "Ostermere");
    EXPECT_EQ(resource.String(L"LegalCopyright"), "Copyright (C) 2026 Ostermere");
    EXPECT_EQ(resource.String(L"FileDescription"), file.description);
    EXPECT_EQ(resource.String(L"OriginalFilename"), file.originalFilename);
    EXPECT_EQ(resource.String(L"InternalName"), file.internalName);
    EXPECT_EQ(resource.String(L"FileVersion"), version);
    EXPECT_EQ(resource.String(L"ProductVersion"), version);

    const VS_FIXEDFILEINFO* fixed = resource.Fixed();
    ASSERT_NE(fixed, nullptr);
    // The fixed signature that every VS_FIXEDFILEINFO carries.
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    const std::vector<unsigned> numbers = FourNumbers(version);
    const std::vector<unsigned> fileVersion{HIWORD(fixed->dwFileVersionMS),
                                            LOWORD(fixed->dwFileVersionMS),
                                            HIWORD(fixed->dwFileVersionLS),
                                            LOWORD(fixed->dwFileVersionLS)};
    const std::vector<unsigned> productVersion{HIWORD(fixed->dwProductVersionMS),
                                               LOWORD(fixed->dwProductVersionMS),
                                               HIWORD(fixed->dwProductVersionLS),
                                               LOWORD(fixed->dwProductVersionLS)};
    EXPECT_EQ(fileVersion, numbers);
    EXPECT_EQ(productVersion, numbers);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
    EXPECT_EQ(fixed->dwFileOS, file.fileOs);
    // Only flags that the mask marks as valid count.
    EXPECT_EQ(fixed->dwFileFlags & fixed->dwFileFlagsMask, 0u) << "no debug or pre-release flag";
}

INSTANTIATE_TEST_SUITE_P(Shipped, VersionResources, ::testing::ValuesIn(kShipped),
                         [](const auto& info) {
                             // gtest allows only letters, digits and underscores in a parameter
                             // name, so kestrove-check becomes kestrove_check.
                             std::string name = info.param.internalName;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

}  // namespace
}  // namespace kestrove
