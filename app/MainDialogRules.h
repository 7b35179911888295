#pragma once
// The main dialog's pure decisions, kept apart from the window code so they can be tested.

#include <cstdint>

#include "common/Geometry.h"
#include "runtime/RuntimeState.h"

namespace kestrove::app {

using common::Point;

// Where an activation request puts the dialog: centred horizontally (arithmetic shift, so a
// window wider than the screen rounds towards minus infinity) and a third of the free height
// from the top (division truncating towards zero).
Point ActivationPosition(std::int32_t screenWidth, std::int32_t screenHeight,
                         std::int32_t windowWidth, std::int32_t windowHeight);

// After the status check: Repair is offered, with the focus, exactly when something needs it;
// otherwise it is withdrawn and the focus goes to Exit.
struct RepairOffer {
    bool repairEnabled = false;
    int focusControl = 0;
};
RepairOffer DecideRepairOffer(const runtime::HealthFlags& flags);

}  // namespace kestrove::app
