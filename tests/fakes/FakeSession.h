#pragma once
// An in-memory session: every answer is a field a test sets, and every call is recorded in
// order, so a test can see what start-up did and in which sequence.

#include <string>
#include <vector>

#include "platform/Session.h"

namespace kestrove::fakes {

class FakeSession : public platform::Session {
  public:
    // Answers.
    bool versionSucceeds = true;
    platform::OsVersion version{2, 6};
    platform::Elevation elevation = platform::Elevation::Elevated;
    std::optional<std::string> executablePath = std::string("C:\\Tools\\Kestrove.exe");
    // What the wide-character call gives, in UTF-8; unless a test sets it, the path above.
    std::optional<std::string> executablePathUtf8;
    bool relaunchSucceeds = true;
    std::uint16_t userLangId = 1033;
    std::uint32_t registeredMessage = 0xC123;
    platform::MutexOutcome mutexOutcome = platform::MutexOutcome::Created;

    // Record of calls, e.g. "GetVersion", "ShellExecuteRunas C:\x.exe (null)".
    std::vector<std::string> calls;

    bool GetVersion(platform::OsVersion& out) override;
    platform::Elevation QueryElevation() override;
    std::optional<std::string> ExecutablePath() override;
    std::optional<std::string> ExecutablePathUtf8() override;
    // Opens the real file: native paths are UTF-8 already.
    platform::ReadingFile OpenForReading(const std::string& utf8Path) override;
    bool ShellExecuteRunas(const std::string& file, const char* parameters) override;
    std::uint16_t UserLanguage() override;
    std::uint32_t RegisterMessage(const std::string& name) override;
    platform::MutexOutcome CreateNamedMutex(const std::string& name) override;
    void BroadcastActivation(std::uint32_t message) override;

    bool Called(const std::string& prefix) const;
};

}  // namespace kestrove::fakes
