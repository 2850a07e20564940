#include "platform/sim/SimulatedWindowServer.h"

#include "platform/sim/SimulatedDesktop.h"

#include <algorithm>

namespace corvane {

namespace platform::sim {

std::optional<std::vector<WindowInfo>> SimulatedWindowServer::onScreenWindows() {
    if (!desktop_.windowListReadable_) {
        return std::nullopt;
    }
    std::vector<SimulatedWindow*> listed;
    for (SimulatedWindow* window : desktop_.order_) {
        if (window->isOnScreen() && !window->isDesktopElement()) {
            listed.push_back(window);
        }
    }
    // Higher layers float above lower ones; within a layer the ordering stands.
    std::stable_sort(listed.begin(), listed.end(),
                     [](const SimulatedWindow* a, const SimulatedWindow* b) { return a->layer() > b->layer(); });
    std::vector<WindowInfo> entries;
    for (SimulatedWindow* window : listed) {
        WindowInfo info;
        info.number = window->number();
        info.ownerPID = window->application().processIdentifier();
        info.layer = window->layer();
        info.bounds = window->frame();
        info.name = window->title();
        info.ownerName = window->application().name();
        info.alpha = window->alpha();
        entries.push_back(std::move(info));
    }
    return entries;
}

} // namespace platform::sim

} // namespace corvane
