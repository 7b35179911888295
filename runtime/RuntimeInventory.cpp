/*
 * Builds the fixed table of 13 runtime files the status check looks up: eight in the system
 * folder, then five in the runtime folder, each marked present.
 */
#include "runtime/RuntimeInventory.h"

#include "common/Path.h"

namespace kestrove::runtime {

RuntimeFileTable DefaultRuntimeFiles() {
    using enum FileLocation;
    // The status check visits files in this order, and the repair names missing ones in the same
    // order.
    return RuntimeFileTable{{
        {"tarncsp_1028.lng", InSystemFolder},
        {"tarncsp_1033.lng", InSystemFolder},
        {"tarncsp_2052.lng", InSystemFolder},
        {"tarnp11v211.sig", InSystemFolder},
        {"tarnp11v211.dll", InSystemFolder},
        {"tarnp11v211_s.sig", InSystemFolder},
        {"tarnp11v211_s.dll", InSystemFolder},
        {"msvcp60.dll", InSystemFolder},
        {"tarncertd_1028.lng", InRuntimeFolder},
        {"tarncertd_1033.lng", InRuntimeFolder},
        {"tarncertd_2052.lng", InRuntimeFolder},
        {"tarnp11v211_s.reg", InRuntimeFolder},
        {"certd_tarn.exe", InRuntimeFolder},
    }};
}

}  // namespace kestrove::runtime
