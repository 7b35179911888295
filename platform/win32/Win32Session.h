/*
 * Declares the Win32 implementation of platform::Session. It answers the program's questions about
 * the running system and process, and carries out session-wide actions such as starting an
 * elevated program or marking the single running instance, through Win32 calls.
 */
#pragma once
// The real session: Win32 calls behind platform::Session.

#include "platform/Session.h"

namespace kestrove::platform {

class Win32Session final : public Session {
  public:
    bool GetVersion(OsVersion& version) override;
    Elevation QueryElevation() override;
    std::optional<std::string> ExecutablePath() override;
    std::optional<std::string> ExecutablePathUtf8() override;
    ReadingFile OpenForReading(const std::string& utf8Path) override;
    bool ShellExecuteRunas(const std::string& file, const char* parameters) override;
    std::uint16_t UserLanguage() override;
    std::uint32_t RegisterMessage(const std::string& name) override;
    MutexOutcome CreateNamedMutex(const std::string& name) override;
    void BroadcastActivation(std::uint32_t message) override;
};

}  // namespace kestrove::platform
