#pragma once
// Converting text between the code pages the program meets and UTF-16, the system's own:
// UTF-8 (file names handed across the portable core) and the ANSI code page (registry values,
// paths and texts of the ANSI calls). Each function names the code page it reads or writes.

#include <optional>
#include <string>
#include <string_view>

namespace kestrove::platform {

// UTF-8 to UTF-16; nothing for bytes that are not UTF-8.
std::optional<std::wstring> WideFromUtf8(std::string_view utf8);
// UTF-16 to UTF-8; nothing when the conversion fails.
std::optional<std::string> Utf8FromWide(std::wstring_view wide);
// ANSI code page to UTF-16, as the system reads ANSI text. Empty for an empty text, and for
// one too large to convert (beyond 16 MB: nothing the program prints is that large).
std::wstring WideFromAnsi(std::string_view ansi);
// UTF-16 to the ANSI code page, as the system writes ANSI text: a character the code page
// cannot hold becomes '?'. Empty for an empty text, and for one too large to convert.
std::string AnsiFromWide(std::wstring_view wide);

}  // namespace kestrove::platform
