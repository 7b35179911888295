/*
 * Converts text between UTF-16 and either UTF-8 or the ANSI code page, calling the Win32
 * conversion twice each time: once with no buffer to learn the length, then into a buffer of
 * exactly that length. The UTF-8 functions return nothing on failure. The ANSI ones return an
 * empty string, which callers cannot tell apart from empty input.
 */
#include "platform/win32/CodePageText.h"

#include <windows.h>

namespace kestrove::platform {

namespace {

// The Win32 calls take lengths as int; nothing the program converts comes near this.
constexpr std::size_t kLargest = 1 << 24;

// Converts with `codePage` and `flags`; nothing when the call fails.
std::optional<std::wstring> ToWide(UINT codePage, DWORD flags, std::string_view bytes) {
    if (bytes.empty()) return std::wstring();
    // kLargest is 16,777,216, well inside int, so the casts to int below cannot overflow.
    if (bytes.size() > kLargest) return std::nullopt;
    const int size = static_cast<int>(bytes.size());
    const int length = MultiByteToWideChar(codePage, flags, bytes.data(), size, nullptr, 0);
    if (length <= 0) return std::nullopt;
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    // A count that differs from the measured length is treated as failure rather than trusted.
    if (MultiByteToWideChar(codePage, flags, bytes.data(), size, wide.data(), length) != length) {
        return std::nullopt;
    }
    return wide;
}

}  // namespace

std::optional<std::wstring> WideFromUtf8(std::string_view utf8) {
    // MB_ERR_INVALID_CHARS makes malformed UTF-8 fail, giving nothing, instead of being replaced.
    return ToWide(CP_UTF8, MB_ERR_INVALID_CHARS, utf8);
}

std::wstring WideFromAnsi(std::string_view ansi) {
    return ToWide(CP_ACP, 0, ansi).value_or(std::wstring());
}

std::optional<std::string> Utf8FromWide(std::wstring_view wide) {
    if (wide.empty()) return std::string();
    if (wide.size() > kLargest) return std::nullopt;
    const int size = static_cast<int>(wide.size());
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    if (length <= 0) return std::nullopt;
    std::string text(static_cast<std::size_t>(length), '\0');
    if (WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, text.data(), length, nullptr, nullptr) !=
        length) {
        return std::nullopt;
    }
    return text;
}

std::string AnsiFromWide(std::wstring_view wide) {
    if (wide.empty() || wide.size() > kLargest) return std::string();
    const int size = static_cast<int>(wide.size());
    // No best fit: a look-alike letter would pass for the name it is not.
    constexpr DWORD kFlags = WC_NO_BEST_FIT_CHARS;
    const int length =
        WideCharToMultiByte(CP_ACP, kFlags, wide.data(), size, nullptr, 0, "?", nullptr);
    if (length <= 0) return std::string();
    std::string text(static_cast<std::size_t>(length), '\0');
    if (WideCharToMultiByte(CP_ACP, kFlags, wide.data(), size, text.data(), length, "?", nullptr) !=
        length) {
        return std::string();
    }
    return text;
}

}  // namespace kestrove::platform
