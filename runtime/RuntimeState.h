#pragma once
// What the status check found and computed, kept by the main dialog for the repair.

#include <optional>
#include <string>

#include "runtime/RuntimeInventory.h"

namespace kestrove::runtime {

struct HealthFlags {
    bool daemonRunning = false;
    bool daemonFaulty = false;
    bool cspFaulty = false;
    bool filesMissing = false;

    bool NeedsRepair() const { return filesMissing || cspFaulty || daemonFaulty; }
};

// Which of the CSP registration's tests failed. The log shows only the section's verdict;
// these say why, for reports that need more than the verdict.
struct CspFindings {
    bool keyAbsent = false;             // there is no CSP key
    bool keyUnreadable = false;         // the key is there but cannot be opened for reading
    bool imagePathUnreadable = false;   // "Image Path" is absent or cannot be read as a path
    bool imagePathOtherModule = false;  // "Image Path" names a file other than the CSP module
    bool signatureUnreadable = false;   // "Signature" is absent or longer than the read buffer
    bool signatureDiffers = false;      // "Signature" does not hold our signature

    bool Any() const { return *this != CspFindings{}; }
    bool operator==(const CspFindings&) const = default;
};

// Which of the certificate daemon's tests failed.
struct DaemonFindings {
    bool runKeyUnreadable = false;    // the Run key is absent or cannot be opened for reading
    bool runValueUnreadable = false;  // "tarn_certd" is absent or cannot be read as a path
    bool runValueDiffers = false;     // "tarn_certd" is not exactly the daemon's path
    bool processListFailed = false;   // no process list could be taken
    bool notRunning = false;          // the process list has no certd_tarn.exe

    bool Any() const { return *this != DaemonFindings{}; }
    bool operator==(const DaemonFindings&) const = default;
};

struct CheckFindings {
    // The last check got as far as its verdict; false before any check and when the check
    // could not start.
    bool completed = false;
    CspFindings csp;
    DaemonFindings daemon;

    bool operator==(const CheckFindings&) const = default;
};

struct RuntimeState {
    HealthFlags flags;
    // Set by every check together with the flags: cspFaulty exactly when csp.Any(),
    // daemonFaulty exactly when daemon.Any().
    CheckFindings findings;
    // Nothing while unknown or when the path would not fit a 260-character buffer.
    std::optional<std::string> systemFolder;
    std::optional<std::string> runtimeFolder;
    std::optional<std::string> daemonPath;
    RuntimeFileTable files = DefaultRuntimeFiles();
};

}  // namespace kestrove::runtime
