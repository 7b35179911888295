#pragma once
// The "token" member of kestrove-check's JSON report (with --token): English words, stable
// names, every string UTF-8 and escaped by JsonString. The README describes every field.

#include <string>

#include "console/TokenCheck.h"

namespace kestrove::console {

// The member's value, an object, for a member written at two spaces' indent: its inner lines
// are indented further and end in CR LF; the closing brace ends without one.
std::string TokenJson(const TokenCheck& check);

}  // namespace kestrove::console
