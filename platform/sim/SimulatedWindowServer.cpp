/*
 * Builds window entries from the desktop's current state on each call and keeps no copy. Both list
 * calls go through windows(), which filters, sorts and converts, while windowInfo() looks up one
 * number and shares the conversion. An unreadable window list gives nullopt in either case, which
 * is distinct from an empty list.
 */
#include "platform/sim/SimulatedWindowServer.h"

#include "platform/sim/SimulatedDesktop.h"

#include <algorithm>

namespace corvane {

namespace platform::sim {

std::optional<std::vector<WindowInfo>> SimulatedWindowServer::onScreenWindows() { return windows(true); }

std::optional<std::vector<WindowInfo>> SimulatedWindowServer::allWindows() { return windows(false); }

std::optional<std::vector<WindowInfo>> SimulatedWindowServer::windows(bool onScreenOnly) {
    if (!desktop_.windowListReadable_) {
        return std::nullopt;
    }
    std::vector<SimulatedWindow*> listed;
    for (SimulatedWindow* window : desktop_.order_) {
        if ((!onScreenOnly || window->isOnScreen()) && !window->isDesktopElement()) {
            listed.push_back(window);
        }
    }
    // Higher layers float above lower ones; within a layer the ordering stands.
    std::stable_sort(listed.begin(), listed.end(),
                     [](const SimulatedWindow* a, const SimulatedWindow* b) { return a->layer() > b->layer(); });
    std::vector<WindowInfo> entries;
    // With A on layer 0, B on layer 3 and C on layer 0 in the desktop's order, the entries come
    // out as B, A, C.
    for (SimulatedWindow* window : listed) {
        entries.push_back(entry(*window));
    }
    return entries;
}

std::optional<WindowInfo> SimulatedWindowServer::windowInfo(std::uint32_t number) {
    SimulatedWindow* window = desktop_.window(number);
    // Finding the number is not enough: a closed window, or one whose application has stopped, has
    // no entry.
    if (!desktop_.windowListReadable_ || !window || !window->isOpen() || !window->application().isRunning()) {
        return std::nullopt;
    }
    return entry(*window);
}

WindowInfo SimulatedWindowServer::entry(const SimulatedWindow& window) {
    WindowInfo info;
    info.number = window.number();
    info.ownerPID = window.application().processIdentifier();
    info.layer = window.layer();
    info.bounds = window.frame();
    info.name = window.title();
    info.ownerName = window.application().name();
    info.alpha = window.alpha();
    info.isOnScreen = window.isOnScreen();
    return info;
}

} // namespace platform::sim

} // namespace corvane
