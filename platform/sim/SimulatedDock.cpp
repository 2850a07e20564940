/*
 * Looks up the simulated Dock's notification function on every call and hands out a callable that
 * turns each notification into an entry in the desktop's effect log.
 */
#include "platform/sim/SimulatedDock.h"

#include "platform/sim/SimulatedDesktop.h"

namespace corvane {

namespace platform::sim {

SimulatedDock::SimulatedDock(SimulatedDesktop& desktop)
    : desktop_(desktop), desktopHandle_(std::make_shared<SimulatedDesktop*>(&desktop)) {}

SimulatedDock::~SimulatedDock() = default;

std::optional<DockNotificationFunction> SimulatedDock::notificationFunction() {
    // Counted before the symbol check, so failed lookups count too.
    ++lookups_;
    if (!desktop_.libraries().hasSymbol(notificationLibraryPath, notificationSymbol)) {
        return std::nullopt;
    }
    // Capturing desktop_ directly would leave a stored function with a dangling reference.
    std::weak_ptr<SimulatedDesktop*> handle = desktopHandle_;
    return DockNotificationFunction([handle](std::string_view notification) {
        if (auto desktop = handle.lock()) {
            (*desktop)->recordEffect(DockNotificationEffect{std::string(notification)});
        }
    });
}

} // namespace platform::sim

} // namespace corvane
