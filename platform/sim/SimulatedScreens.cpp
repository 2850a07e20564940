/*
 * Reads the desktop's screen list on each call, so answers follow its current state.
 */
#include "platform/sim/SimulatedScreens.h"

#include "platform/sim/SimulatedDesktop.h"

namespace corvane {

namespace platform::sim {

std::vector<Screen> SimulatedScreens::screens() { return desktop_.screens_; }

std::optional<Screen> SimulatedScreens::mainScreen() {
    if (desktop_.screens_.empty()) {
        return std::nullopt;
    }
    // An index past the end, such as 2 with two screens, falls back to the first.
    std::size_t index = desktop_.mainScreen_ < desktop_.screens_.size() ? desktop_.mainScreen_ : 0;
    return desktop_.screens_[index];
}

} // namespace platform::sim

} // namespace corvane
