#pragma once
// Where the simulator's files live and how they are read and written. Each path comes from
// its environment variable when that is set, otherwise from the module's own folder, so a
// module copied into a Wine prefix's system directory finds the files installed beside it.

#include <optional>
#include <string>

namespace kestrove::p11sim {

inline constexpr char kConfigVariable[] = "KESTROVE_P11SIM_CONFIG";
inline constexpr char kStateVariable[] = "KESTROVE_P11SIM_STATE";
inline constexpr char kConfigFileName[] = "p11sim.conf";
inline constexpr char kStateFileName[] = "p11sim.state";

// Nothing when neither the variable nor the module's folder can be had.
std::optional<std::string> ConfigPath();
std::optional<std::string> StatePath();

// At most kMaxFileBytes of the file; an empty text when it is missing or unreadable (a
// missing file and an empty one mean the same to us).
std::string ReadBounded(const std::string& path);
// The whole file when it can be read and holds at most `max` bytes; nothing otherwise (a
// file cut short would be garbage to whoever reads it).
std::optional<std::string> ReadWhole(const std::string& path, std::size_t max);
// Writes `text` beside `path` and moves it over the old file, so a reader never sees half
// a file. False when any step fails.
bool WriteReplacing(const std::string& path, const std::string& text);
// Whether `path` names a file we can open for reading.
bool FileExists(const std::string& path);

}  // namespace kestrove::p11sim
