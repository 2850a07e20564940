/*
 * Answers a permission request by counting it and, where set up so, turning denial into a lasting
 * grant.
 */
#include "platform/sim/SimulatedScreenRecordingAccess.h"

namespace corvane {

namespace platform::sim {

bool SimulatedScreenRecordingAccess::requestAccess() {
    ++requests_;
    if (!granted_ && requestGrants_) granted_ = true;
    return granted_;
}

} // namespace platform::sim

} // namespace corvane
