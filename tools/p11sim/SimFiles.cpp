/*
 * Finds the configuration and state files and reads and writes them with C stdio, with Win32 and
 * POSIX versions of the platform parts. PathOf takes the environment variable first and otherwise
 * falls back to the folder of the module holding this code plus the fixed file name. Reads are
 * bounded in size. WriteReplacing writes a ".new" file beside the target and then moves it over,
 * so the target is only ever swapped whole.
 */
#include "tools/p11sim/SimFiles.h"

#include <cstdio>
#include <memory>

#include "tools/p11sim/KeyValueText.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>

#include <cstdlib>
#endif

namespace kestrove::p11sim {

namespace {

// Long enough for any path a test hands us; a longer one is refused rather than cut.
constexpr std::size_t kMaxPathBytes = 4096;

// unique_ptr runs its deleter only on a non-null pointer, so a failed fopen is never passed to
// fclose.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

#if defined(_WIN32)

std::optional<std::string> Variable(const char* name) {
    char buffer[kMaxPathBytes];
    // On success the call returns the length without the terminator. When the buffer is too small
    // it returns the size needed, which is at least sizeof buffer.
    const DWORD length = GetEnvironmentVariableA(name, buffer, sizeof buffer);
    // Zero: unset (or empty, which names no file either); at least the size: too long.
    if (length == 0 || length >= sizeof buffer) return std::nullopt;
    return std::string(buffer, length);
}

std::optional<std::string> ModuleFolder() {
    HMODULE self = nullptr;
    // Looking the module up by the address of this function finds the module holding this code
    // rather than the process's executable. The unchanged reference count means no FreeLibrary is
    // owed.
    if (!GetModuleHandleExA(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            reinterpret_cast<LPCSTR>(&ModuleFolder), &self)) {
        return std::nullopt;
    }
    char buffer[kMaxPathBytes];
    const DWORD length = GetModuleFileNameA(self, buffer, sizeof buffer);
    // A cut path fills the buffer; it would name some other folder.
    if (length == 0 || length >= sizeof buffer) return std::nullopt;
    std::string path(buffer, length);
    const std::size_t slash = path.find_last_of("\\/");
    if (slash == std::string::npos) return std::nullopt;
    // Keep the trailing separator so PathOf can append the file name directly; "C:/x/mod.dll"
    // gives "C:/x/".
    path.resize(slash + 1);
    return path;
}

bool Replace(const std::string& from, const std::string& to) {
    return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

#else

std::optional<std::string> Variable(const char* name) {
    const char* value = std::getenv(name);
    // An empty value counts as unset, as on Windows, so the module folder is used instead.
    if (value == nullptr || *value == '\0') return std::nullopt;
    std::string text(value);
    if (text.size() >= kMaxPathBytes) return std::nullopt;
    return text;
}

std::optional<std::string> ModuleFolder() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&ModuleFolder), &info) == 0 || info.dli_fname == nullptr) {
        return std::nullopt;
    }
    std::string path(info.dli_fname);
    const std::size_t slash = path.rfind('/');
    // A module found without a folder in its name was loaded from the working directory.
    if (slash == std::string::npos) return std::string("./");
    path.resize(slash + 1);
    return path;
}

bool Replace(const std::string& from, const std::string& to) {
    return std::rename(from.c_str(), to.c_str()) == 0;
}

#endif

std::optional<std::string> PathOf(const char* variable, const char* fileName) {
    // A set variable wins even when its file does not exist; the folder is only the fallback.
    if (auto path = Variable(variable)) return path;
    if (auto folder = ModuleFolder()) return *folder + fileName;
    return std::nullopt;
}

}  // namespace

std::optional<std::string> ConfigPath() { return PathOf(kConfigVariable, kConfigFileName); }

std::optional<std::string> StatePath() { return PathOf(kStateVariable, kStateFileName); }

std::string ReadBounded(const std::string& path) {
    File file(std::fopen(path.c_str(), "rb"));
    if (!file) return {};
    std::string text(kMaxFileBytes, '\0');
    // One fread fills at most kMaxFileBytes, so the rest of a longer file is not read, and a read
    // error only gives a shorter text.
    text.resize(std::fread(text.data(), 1, text.size(), file.get()));
    return text;
}

std::optional<std::string> ReadWhole(const std::string& path, std::size_t max) {
    File file(std::fopen(path.c_str(), "rb"));
    if (!file) return std::nullopt;
    // One byte more than allowed tells a file of exactly `max` bytes from a longer one.
    std::string text(max + 1, '\0');
    const std::size_t read = std::fread(text.data(), 1, text.size(), file.get());
    // With a max of 10, reading 11 bytes means the file is longer, so it is refused.
    if (read > max || std::ferror(file.get()) != 0) return std::nullopt;
    text.resize(read);
    return text;
}

bool FileExists(const std::string& path) { return File(std::fopen(path.c_str(), "rb")) != nullptr; }

bool WriteReplacing(const std::string& path, const std::string& text) {
    const std::string temporary = path + ".new";
    {
        File file(std::fopen(temporary.c_str(), "wb"));
        if (!file) return false;
        const bool written = std::fwrite(text.data(), 1, text.size(), file.get()) == text.size();
        // release() hands the stream to fclose here so that its result can be checked, because
        // buffered data may only fail to be written at close. It also keeps the deleter from
        // closing the stream a second time.
        if (std::fclose(file.release()) != 0 || !written) {
            std::remove(temporary.c_str());
            return false;
        }
    }
    // On failure the old file at path is left as it was, and the temporary copy is removed.
    if (!Replace(temporary, path)) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace kestrove::p11sim
