/*
 * Answers each Session call from the matching public field, first appending a line to calls that
 * names the call and, where it takes a name, path or message, that argument, so tests can check
 * both results and order.
 */
#include "tests/fakes/FakeSession.h"

namespace kestrove::fakes {

bool FakeSession::GetVersion(platform::OsVersion& out) {
    calls.push_back("GetVersion");
    // On failure out is left as the caller had it.
    if (!versionSucceeds) return false;
    out = version;
    return true;
}

platform::Elevation FakeSession::QueryElevation() {
    calls.push_back("QueryElevation");
    return elevation;
}

std::optional<std::string> FakeSession::ExecutablePath() {
    calls.push_back("ExecutablePath");
    return executablePath;
}

std::optional<std::string> FakeSession::ExecutablePathUtf8() {
    calls.push_back("ExecutablePathUtf8");
    // Without its own UTF-8 answer, the plain executable path is given.
    return executablePathUtf8 ? executablePathUtf8 : executablePath;
}

platform::ReadingFile FakeSession::OpenForReading(const std::string& utf8Path) {
    calls.push_back("OpenForReading " + utf8Path);
    return platform::ReadingFile(std::fopen(utf8Path.c_str(), "rb"));
}

bool FakeSession::ShellExecuteRunas(const std::string& file, const char* parameters) {
    // A null parameters pointer is logged as (null), keeping it distinct from an empty string.
    calls.push_back("ShellExecuteRunas " + file + " " +
                    (parameters == nullptr ? std::string("(null)") : parameters));
    return relaunchSucceeds;
}

std::uint16_t FakeSession::UserLanguage() {
    calls.push_back("UserLanguage");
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

void FakeSession::BroadcastActivation(std::uint32_t message) {
    // The message is logged in decimal: the default 0xC123 appears as 49443.
    calls.push_back("BroadcastActivation " + std::to_string(message));
}

bool FakeSession::Called(const std::string& prefix) const {
    for (const std::string& call : calls) {
        // rfind from position 0 is a prefix test, so Called("ShellExecuteRunas") matches any
        // relaunch, whatever its arguments.
        if (call.rfind(prefix, 0) == 0) return true;
    }
    return false;
}

}  // namespace kestrove::fakes
