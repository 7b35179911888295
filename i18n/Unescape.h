#pragma once
// Turns the escape sequences of a language-file value into the characters they stand for.

#include <string>
#include <string_view>

namespace kestrove::i18n {

// Returns `value` with its escapes resolved. Translators write "\r", "\n" and "\t" for CR, LF
// and TAB; a run of two or more backslashes stands for one literal backslash, and keeps a
// following r, n or t as a plain letter; a lone backslash before any other byte is kept.
// Every other byte, 0x01 included, is copied unchanged. (An older find-and-replace form of
// these rules parked escaped escapes on byte 0x01 and so turned a real 0x01 into "\r"; that
// corrupted data and is not reproduced.) Runs in time linear in the length of `value`.
std::string Unescape(std::string_view value);

// The same, on `size` bytes at `data`, which the result overwrites; returns its length, which
// is never more than `size`.
std::size_t UnescapeInPlace(char* data, std::size_t size);

}  // namespace kestrove::i18n
