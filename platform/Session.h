#pragma once
// What the tool asks of the running Windows session: version, elevation, the own
// executable and the files beside it, the user's language and the single-instance
// primitives. The logic only sees this interface; the program uses the Win32
// implementation, native tests a fake.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

namespace kestrove::platform {

struct OsVersion {
    std::uint32_t platformId = 0;  // VER_PLATFORM_WIN32_NT is 2
    std::uint32_t major = 0;
};

enum class MutexOutcome {
    Created,        // this process created the named mutex
    AlreadyExists,  // another process holds it (ERROR_ALREADY_EXISTS)
    Failed,         // creation failed for any other reason
};

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
// A file open for reading, closed when it goes out of scope.
using ReadingFile = std::unique_ptr<std::FILE, FileCloser>;

// Opaque token handle; 0 is never a valid token.
using TokenHandle = std::uintptr_t;

class Session {
  public:
    virtual ~Session() = default;

    // GetVersionExA on a record of size 148; false when the call fails.
    virtual bool GetVersion(OsVersion& version) = 0;

    // OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY).
    virtual bool OpenOwnToken(TokenHandle& token) = 0;
    // GetTokenInformation(TokenElevation) into a 4-byte value.
    virtual bool ReadTokenElevation(TokenHandle token, std::uint32_t& elevation) = 0;
    virtual void CloseToken(TokenHandle token) = 0;

    // The running executable's full path, or nothing when it cannot be had in full
    // (the call failed, or the path does not fit a 260-character buffer).
    virtual std::optional<std::string> ExecutablePath() = 0;

    // The same path as the wide-character call gives it, in UTF-8, so that a folder whose
    // name the ANSI code page cannot spell keeps its name. Such a path names files for
    // OpenForReading only; every other call takes ANSI text.
    virtual std::optional<std::string> ExecutablePathUtf8() = 0;
    // Opens the file named `utf8Path` (in UTF-8) to read its bytes, through the wide-character
    // API on Windows; nothing when it cannot be opened.
    virtual ReadingFile OpenForReading(const std::string& utf8Path) = 0;

    // ShellExecuteExA with verb "runas", no flags, no window, SW_HIDE. Parameters may be null.
    virtual bool ShellExecuteRunas(const std::string& file, const char* parameters) = 0;

    // GetUserDefaultLangID.
    virtual std::uint16_t UserDefaultLangId() = 0;

    // RegisterWindowMessageA; 0 on failure.
    virtual std::uint32_t RegisterMessage(const std::string& name) = 0;
    // CreateMutexA(no attributes, not owned, name); the handle is deliberately kept open
    // for the life of the process.
    virtual MutexOutcome CreateNamedMutex(const std::string& name) = 0;
    // PostMessageA(HWND_BROADCAST, message, wParam, lParam).
    virtual void PostBroadcast(std::uint32_t message, std::uintptr_t wParam,
                               std::intptr_t lParam) = 0;
};

}  // namespace kestrove::platform
