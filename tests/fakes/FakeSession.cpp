#include "tests/fakes/FakeSession.h"

namespace kestrove::fakes {

namespace {
constexpr platform::TokenHandle kToken = 0x7001;
}

bool FakeSession::GetVersion(platform::OsVersion& out) {
    calls.push_back("GetVersion");
    if (!versionSucceeds) return false;
    out = version;
    return true;
}

bool FakeSession::OpenOwnToken(platform::TokenHandle& token) {
    calls.push_back("OpenOwnToken");
    if (!tokenOpens) return false;
    token = kToken;
    ++openTokens;
    return true;
}

bool FakeSession::ReadTokenElevation(platform::TokenHandle token, std::uint32_t& elevation) {
    calls.push_back("ReadTokenElevation");
    if (!tokenReads || token != kToken) return false;
    elevation = tokenElevation;
    return true;
}

void FakeSession::CloseToken(platform::TokenHandle token) {
    calls.push_back("CloseToken");
    if (token == kToken) --openTokens;
}

std::optional<std::string> FakeSession::ExecutablePath() {
    calls.push_back("ExecutablePath");
    return executablePath;
}

std::optional<std::string> FakeSession::ExecutablePathUtf8() {
    calls.push_back("ExecutablePathUtf8");
    return executablePathUtf8 ? executablePathUtf8 : executablePath;
}

platform::ReadingFile FakeSession::OpenForReading(const std::string& utf8Path) {
    calls.push_back("OpenForReading " + utf8Path);
    return platform::ReadingFile(std::fopen(utf8Path.c_str(), "rb"));
}

bool FakeSession::ShellExecuteRunas(const std::string& file, const char* parameters) {
    calls.push_back("ShellExecuteRunas " + file + " " +
                    (parameters == nullptr ? std::string("(null)") : parameters));
    return relaunchSucceeds;
}

std::uint16_t FakeSession::UserDefaultLangId() {
    calls.push_back("UserDefaultLangId");
    return userLangId;
}

std::uint32_t FakeSession::RegisterMessage(const std::string& name) {
    calls.push_back("RegisterMessage " + name);
    return registeredMessage;
}

platform::MutexOutcome FakeSession::CreateNamedMutex(const std::string& name) {
    calls.push_back("CreateNamedMutex " + name);
    return mutexOutcome;
}

void FakeSession::PostBroadcast(std::uint32_t message, std::uintptr_t wParam,
                                std::intptr_t lParam) {
    calls.push_back("PostBroadcast " + std::to_string(message) + " " + std::to_string(wParam) +
                    " " + std::to_string(lParam));
}

bool FakeSession::Called(const std::string& prefix) const {
    for (const std::string& call : calls) {
        if (call.rfind(prefix, 0) == 0) return true;
    }
    return false;
}

}  // namespace kestrove::fakes
