#pragma once
// Turns the escape sequences of a language-file value into the characters they stand for.

#include <string>
#include <string_view>

namespace kestrove::i18n {

// Returns `value` with its escapes resolved. Translators write "\r", "\n" and "\t" for CR, LF
// and TAB; a run of two or more backslashes stands for one literal backslash, and keeps a
// following r, n or t as a plain letter; a lone backslash before any other byte is kept.
// A byte 0x01 in the value comes out as a backslash followed by "r" (and merges with any
// backslashes just before it), because the original rules used 0x01 as a scratch marker.
// Every other byte is copied unchanged. Runs in time linear in the length of `value`.
std::string Unescape(std::string_view value);

}  // namespace kestrove::i18n
