#pragma once
// What the status check measured: the folders it worked out, which files it found, what was
// wrong with the CSP registration and the daemon, and the health flags derived from that.
// The check returns it and the repair only reads it.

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
    bool operator==(const HealthFlags&) const = default;
};

// Which of the CSP registration's tests failed. The log shows only the section's verdict;
// these say why, for reports that need more than the verdict.
struct CspFindings {
    bool keyAbsent = false;             // there is no CSP key
    bool keyUnreadable = false;         // the key is there but cannot be opened for reading
    bool imagePathUnreadable = false;   // "Image Path" is absent or cannot be read as a path
    bool imagePathEmpty = false;        // "Image Path" is there but empty: it names no file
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
    CheckFindings findings;
    // The process list was taken and holds the daemon.
    bool daemonRunning = false;
    // Nothing while unknown or when the path would not fit a 260-character buffer. The
    // runtime folder, and the daemon's path in it, are read against the current drive when
    // "ProgramFilesDir" cannot be read, as the runtime's own tools read them. The check
    // judges by such a path; what acts on a path (the repair) or shows it (the JSON) takes
    // only a whole one (common::IsWholeAbsolutePath).
    std::optional<std::string> systemFolder;
    std::optional<std::string> runtimeFolder;
    std::optional<std::string> daemonPath;
    RuntimeFileTable files = DefaultRuntimeFiles();

    // The verdicts, derived from the findings: the CSP is faulty exactly when one of its tests
    // failed, the daemon likewise, and files are missing when one was not found.
    HealthFlags Flags() const;
    bool operator==(const RuntimeState&) const = default;
};

}  // namespace kestrove::runtime
