#pragma once
// Lays out a USBKey runtime in the scenario's own prefix with plain Win32 calls, so the GUI
// scenarios see a real registry, real files and a real running daemon.

#include <windows.h>

#include <string>
#include <vector>

namespace kestrove::e2e {

inline constexpr char kDaemonPath[] = "C:\\Program Files\\tarn_corvane\\certd_tarn.exe";

struct RuntimeLayout {
    bool goodSignature = true;
    bool daemonRunning = true;
};

// Files, registry values and, when asked, the running stand-in daemon (copied from
// KESTROVE_DAEMON, a Unix path). False when any step failed.
bool InstallRuntime(const RuntimeLayout& layout);

// Copies the stand-in daemon to `path` (e.g. a planted C:\Program.exe).
bool CopyDaemonTo(const std::string& path);

// A registry value below HKEY_LOCAL_MACHINE as raw bytes; empty when absent.
std::vector<BYTE> ReadValue(const std::string& key, const std::string& name, DWORD* type);

// The signature the program writes, from the shared constant.
std::vector<BYTE> ExpectedSignature();

}  // namespace kestrove::e2e
