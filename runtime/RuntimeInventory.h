#pragma once
// What a healthy USBKey runtime looks like: its files and where they live, its registry
// entries, and its certificate daemon. Constant data.

#include <array>
#include <optional>
#include <string>

namespace kestrove::runtime {

enum class FileLocation {
    InRuntimeFolder = 1,
    InSystemFolder = 2,
};

struct RuntimeFile {
    std::string name;  // without any folder
    FileLocation location;
    bool present = true;  // cleared by the status check when the file is not found
    bool operator==(const RuntimeFile&) const = default;
};

inline constexpr std::size_t kRuntimeFileCount = 13;
using RuntimeFileTable = std::array<RuntimeFile, kRuntimeFileCount>;

// The 13 files, in the order they are always visited, all marked present.
RuntimeFileTable DefaultRuntimeFiles();

// Registry locations, all below HKEY_LOCAL_MACHINE.
inline constexpr char kCurrentVersionKey[] = "SOFTWARE\\Microsoft\\windows\\CurrentVersion";
inline constexpr char kProgramFilesValue[] = "ProgramFilesDir";
inline constexpr char kCspKey[] =
    "SOFTWARE\\Microsoft\\Cryptography\\Defaults\\Provider\\"
    "Vaultmark NimboNG CSP for Bank of quelmont";
inline constexpr char kImagePathValue[] = "Image Path";
inline constexpr char kSignatureValue[] = "Signature";
inline constexpr char kTypeValue[] = "Type";
inline constexpr char kRunKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr char kDaemonValue[] = "tarn_certd";

inline constexpr char kCspModule[] = "tarnp11v211_s.dll";
inline constexpr char kDaemonExecutable[] = "certd_tarn.exe";
inline constexpr char kRuntimeFolderName[] = "tarn_corvane";

}  // namespace kestrove::runtime
