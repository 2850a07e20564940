/*
 * Raises the beep count first, then hands the desktop an effect to record.
 */
#include "platform/sim/SimulatedSound.h"

#include "platform/sim/SimulatedDesktop.h"

namespace corvane {

namespace platform::sim {

void SimulatedSound::beep() {
    ++beeps_;
    desktop_.recordEffect(BeepEffect{});
}

} // namespace platform::sim

} // namespace corvane
