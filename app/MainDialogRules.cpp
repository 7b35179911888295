#include "app/MainDialogRules.h"

#include "res/resource.h"

namespace kestrove::app {

Point ActivationPosition(std::int32_t screenWidth, std::int32_t screenHeight,
                         std::int32_t windowWidth, std::int32_t windowHeight) {
    // Computed in 64 bits so extreme sizes cannot overflow; the results fit 32 bits again.
    const std::int64_t freeWidth = std::int64_t{screenWidth} - windowWidth;
    const std::int64_t freeHeight = std::int64_t{screenHeight} - windowHeight;
    return Point{static_cast<std::int32_t>(freeWidth >> 1),
                 static_cast<std::int32_t>(freeHeight / 3)};
}

RepairOffer DecideRepairOffer(const runtime::HealthFlags& flags) {
    if (flags.NeedsRepair()) return RepairOffer{true, IDC_REPAIR};
    return RepairOffer{false, IDC_EXIT};
}

}  // namespace kestrove::app
