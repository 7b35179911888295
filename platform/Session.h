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

// What the system says of this process's rights.
enum class Elevation {
    Elevated,     // running with the administrator's full rights
    NotElevated,  // a filtered token: User Account Control holds the rights back
    Unknown,      // the question could not be answered (the token could not be read)
};

// The wParam of the activation broadcast: "come forward", as a second instance asks it.
inline constexpr std::uintptr_t kActivationRequest = 1;

class Session {
  public:
    virtual ~Session() = default;

    // GetVersionExA on a record of size 148; false when the call fails.
    virtual bool GetVersion(OsVersion& version) = 0;

    // Whether this process runs elevated, from its own token (TokenElevation). Only meaningful
    // on Vista and later; earlier systems have no such thing and answer Unknown.
    virtual Elevation QueryElevation() = 0;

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

    // The user's language, as a Windows language identifier (GetUserDefaultLangID).
    virtual std::uint16_t UserLanguage() = 0;

    // RegisterWindowMessageA; 0 on failure.
    virtual std::uint32_t RegisterMessage(const std::string& name) = 0;
    // CreateMutexA(no attributes, not owned, name); the handle is deliberately kept open
    // for the life of the process.
    virtual MutexOutcome CreateNamedMutex(const std::string& name) = 0;
    // Asks the running instance to come forward: posts `message` (a registered message) with
    // kActivationRequest to every top-level window of the session.
    virtual void BroadcastActivation(std::uint32_t message) = 0;
};

}  // namespace kestrove::platform
