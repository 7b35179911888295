/*
 * Builds a USBKey runtime in the prefix with plain Win32 calls and reads registry values back for
 * the scenarios. InstallRuntime creates empty marker files in the system folder and in "C:\Program
 * Files\tarn_corvane", copies the daemon there through CopyDaemonTo, writes the CSP key's values
 * and the Run value, and, when asked, starts the daemon. Each step's success is folded into one
 * flag while every later step still runs.
 */
#include "tests/e2e/RuntimeSetup.h"

#include <algorithm>
#include <cstdlib>

#include "platform/win32/Win32Processes.h"
#include "runtime/CspSignature.h"
#include "tools/driving/Processes.h"
#include "tools/driving/Waiting.h"

namespace kestrove::e2e {

namespace {

const char kCspKey[] =
    "SOFTWARE\\Microsoft\\Cryptography\\Defaults\\Provider\\Vaultmark NimboNG CSP for Bank of "
    "quelmont";
const char kRunKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

// RegCreateKeyExA creates the key when it is absent, so the CSP key need not exist beforehand.
bool WriteValue(const char* key, const char* name, DWORD type, const void* data, DWORD size) {
    HKEY handle = nullptr;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &handle,
                        nullptr) != ERROR_SUCCESS) {
        return false;
    }
    const bool ok = RegSetValueExA(handle, name, 0, type, static_cast<const BYTE*>(data), size) ==
                    ERROR_SUCCESS;
    RegCloseKey(handle);
    return ok;
}

bool WriteText(const char* key, const char* name, const std::string& text) {
    // The size counts the terminating NUL, as REG_SZ data carries it: "abc" is stored as 4 bytes.
    return WriteValue(key, name, REG_SZ, text.c_str(), static_cast<DWORD>(text.size() + 1));
}

bool Touch(const std::string& path) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    // CREATE_NEW fails on an existing file; that case counts as success, and any other failure as
    // false.
    if (file == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_EXISTS;
    CloseHandle(file);
    return true;
}

}  // namespace

bool CopyDaemonTo(const std::string& path) {
    const char* unixPath = std::getenv("KESTROVE_DAEMON");
    if (unixPath == nullptr) return false;
    // The variable holds a Unix path, reached through Wine's Z: drive: "/opt/d/certd.exe" becomes
    // "Z:\opt\d\certd.exe".
    std::string source = std::string("Z:") + unixPath;
    std::replace(source.begin(), source.end(), '/', '\\');
    // FALSE lets the copy overwrite an existing file at `path`.
    return CopyFileA(source.c_str(), path.c_str(), FALSE) != FALSE;
}

bool InstallRuntime(const RuntimeLayout& layout) {
    char system[MAX_PATH] = {};
    GetSystemDirectoryA(system, sizeof(system));
    bool ok = true;
    for (const char* name :
         {"tarncsp_1028.lng", "tarncsp_1033.lng", "tarncsp_2052.lng", "tarnp11v211.sig",
          "tarnp11v211.dll", "tarnp11v211_s.sig", "tarnp11v211_s.dll", "msvcp60.dll"}) {
        // The call comes before "&& ok" so that every file is still attempted after an earlier
        // failure.
        ok = Touch(std::string(system) + "\\" + name) && ok;
    }
    const std::string runtime = "C:\\Program Files\\tarn_corvane";
    // The result is not checked; an existing folder is fine, and a real failure shows in the Touch
    // calls that follow.
    CreateDirectoryA(runtime.c_str(), nullptr);
    for (const char* name :
         {"tarncertd_1028.lng", "tarncertd_1033.lng", "tarncertd_2052.lng", "tarnp11v211_s.reg"}) {
        ok = Touch(runtime + "\\" + name) && ok;
    }
    ok = CopyDaemonTo(kDaemonPath) && ok;

    ok = WriteText(kCspKey, "Image Path", std::string(system) + "\\tarnp11v211_s.dll") && ok;
    std::vector<BYTE> signature = ExpectedSignature();
    // For a bad signature, 16 zero bytes are written instead of the shared constant.
    if (!layout.goodSignature) signature.assign(16, 0);
    ok = WriteValue(kCspKey, "Signature", REG_BINARY, signature.data(),
                    static_cast<DWORD>(signature.size())) &&
         ok;
    const DWORD type = 1;
    ok = WriteValue(kCspKey, "Type", REG_DWORD, &type, sizeof(type)) && ok;
    ok = WriteText(kRunKey, "tarn_certd", kDaemonPath) && ok;
    if (layout.daemonRunning) {
        ok = platform::Win32Processes().Start(kDaemonPath) && ok;
        // Also checks that the started daemon is listed among running processes.
        ok = driving::IsRunning("certd_tarn.exe") && ok;
    }
    return ok;
}

std::vector<BYTE> ReadValue(const std::string& key, const std::string& name, DWORD* type) {
    HKEY handle = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_QUERY_VALUE, &handle) !=
        ERROR_SUCCESS) {
        return {};
    }
    // Values over 1024 bytes fail the query and, like absent ones, come back empty, because size
    // is set to 0 on any failure.
    std::vector<BYTE> data(1024);
    DWORD size = static_cast<DWORD>(data.size());
    if (RegQueryValueExA(handle, name.c_str(), nullptr, type, data.data(), &size) !=
        ERROR_SUCCESS) {
        size = 0;
    }
    RegCloseKey(handle);
    data.resize(size);
    return data;
}

std::vector<BYTE> ExpectedSignature() {
    return std::vector<BYTE>(runtime::CspSignature.begin(), runtime::CspSignature.end());
}

}  // namespace kestrove::e2e
