#pragma once
// Files in the Wine prefix a tool or test runs in.

#include <optional>
#include <string>

namespace kestrove::driving {

// A Unix path as Wine's drive Z: shows it.
std::string WindowsPath(const std::string& unixPath);
// Writes `path` with exactly these bytes, making its folder if need be.
bool WriteBytes(const std::wstring& path, const std::string& bytes);
// All the bytes of `path`, read without keeping anyone else from it; nothing if it cannot be
// read.
std::optional<std::string> ReadBytes(const std::wstring& path);
// `name` in the system directory ("C:\windows\system32\name"); empty if that is unknown.
std::string SystemFile(const char* name);

}  // namespace kestrove::driving
