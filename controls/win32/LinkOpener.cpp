#include "controls/win32/LinkOpener.h"

#include <windows.h>
// After <windows.h>, which it needs.
#include <shellapi.h>

namespace kestrove::controls {

void ShellLinkOpener::Open(const std::string& target, const char* verb) {
    ShellExecuteA(nullptr, verb, target.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace kestrove::controls
