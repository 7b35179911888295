#pragma once
// The status check as one JSON object, for scripts: stable names, English words, no
// catalogue texts. The README describes every field; a change to it is a change of "format".

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "console/TokenCheck.h"
#include "runtime/RepairRuntime.h"
#include "runtime/RuntimeState.h"

namespace kestrove::console {

// Bumped whenever a field changes meaning or goes away; new fields do not bump it.
inline constexpr int kJsonFormat = 1;

// Turns text in the ANSI code page (paths as the registry and the system give them) into
// UTF-8, which JSON requires.
using ToUtf8 = std::function<std::string(std::string_view ansi)>;

// The object for the last check in `state`, for the repair when one ran, and for the token
// when it was read (console/TokenJson.h). Lines end in CR LF, the last one too.
std::string CheckJson(const runtime::RuntimeState& state,
                      const std::optional<runtime::RepairOutcome>& repair,
                      const std::optional<TokenCheck>& token, const ToUtf8& toUtf8);

// `text` as a JSON string literal, quotes included. `text` must be UTF-8 already.
std::string JsonString(std::string_view text);

}  // namespace kestrove::console
