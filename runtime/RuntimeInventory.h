#pragma once
// What a healthy USBKey runtime looks like: its files and where they live, its registry
// entries, and its certificate daemon. Constant data, plus the path helpers that refuse
// paths too long for the platform's 260-character buffers.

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

// `text` when it fits a path buffer, else nothing: a cut-off path would name another place.
std::optional<std::string> FittingPath(std::string text);
// folder + "\" + name, when the folder is known and the result fits.
std::optional<std::string> JoinPath(const std::optional<std::string>& folder,
                                    const std::string& name);

}  // namespace kestrove::runtime
