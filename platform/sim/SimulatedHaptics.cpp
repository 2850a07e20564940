/*
 * Records each pulse twice: its main-queue uptime in pulses_ and an effect on the desktop.
 */
#include "platform/sim/SimulatedHaptics.h"

#include "platform/sim/SimulatedDesktop.h"

namespace corvane {

namespace platform::sim {

void SimulatedHaptics::performGenericPulse() {
    pulses_.push_back(desktop_.mainQueue().uptime());
    desktop_.recordEffect(HapticPulseEffect{});
}

} // namespace platform::sim

} // namespace corvane
