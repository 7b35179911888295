#include "token/win32/SecretEdit.h"

#include <string_view>

namespace kestrove::token {

namespace {

// Room for a whole Secret in UTF-16; a character of the ANSI code page can take several bytes.
constexpr int kWideRoom = static_cast<int>(common::Secret::kCapacity);
constexpr int kAnsiRoom = 4 * kWideRoom;

}  // namespace

// Read as UTF-16 and converted here, so that the only copies are these two buffers, which are
// wiped before they go; GetWindowTextA would leave a converted copy in the system's memory.
void ReadSecret(HWND edit, common::Secret& into) {
    wchar_t wide[kWideRoom] = {};
    char ansi[kAnsiRoom] = {};
    const int length = GetWindowTextW(edit, wide, kWideRoom);
    int bytes = 0;
    if (length > 0) {
        bytes = WideCharToMultiByte(CP_ACP, 0, wide, length, ansi, kAnsiRoom, nullptr, nullptr);
    }
    into.Assign(std::string_view(ansi, bytes > 0 ? static_cast<std::size_t>(bytes) : 0));
    common::WipeBytes(wide, sizeof(wide));
    common::WipeBytes(ansi, sizeof(ansi));
}

}  // namespace kestrove::token
