/*
 * Registers and unregisters by changing one stored status, unless a failure is pending, which is
 * returned as the error and emptied in the same step by std::exchange.
 */
#include "platform/sim/SimulatedLoginItem.h"

#include <utility>

namespace corvane::platform::sim {

Status SimulatedLoginItem::registerItem() {
    if (failure_) return Error{*std::exchange(failure_, std::nullopt)};
    status_ = requiresApproval_ ? LoginItemStatus::requiresApproval : LoginItemStatus::enabled;
    return Ok{};
}

Status SimulatedLoginItem::unregisterItem() {
    if (failure_) return Error{*std::exchange(failure_, std::nullopt)};
    status_ = LoginItemStatus::notRegistered;
    return Ok{};
}

} // namespace corvane::platform::sim
