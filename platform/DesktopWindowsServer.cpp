/*
 * Translates the route's windows into WindowInfo entries afresh on every call, keeping no copy:
 * list() filters for both list queries, windowInfo() looks up one number, and both fill the entry
 * through info().
 */
#include "platform/DesktopWindowsServer.h"

namespace corvane {

namespace platform {

DesktopWindowsServer::DesktopWindowsServer(DesktopWindows& windows, OwnerName ownerName)
    : windows_(windows), ownerName_(std::move(ownerName)) {}

WindowInfo DesktopWindowsServer::info(const DesktopWindow& window) {
    WindowInfo info;
    info.number = window.id;
    info.ownerPID = window.pid;
    info.layer = 0;
    info.bounds = window.frame;
    info.name = window.title;
    if (ownerName_) info.ownerName = ownerName_(window.id);
    info.alpha = 1.0;
    info.isOnScreen = !window.minimized;
    return info;
}

std::optional<std::vector<WindowInfo>> DesktopWindowsServer::list(bool onScreenOnly) {
    // A route that does not answer keeps no list: unknown rather than empty.
    if (!windows_.available()) return std::nullopt;
    std::vector<WindowInfo> result;
    for (const auto& window : windows_.windows()) {
        // The route's order is kept. With 5 normal, 6 normal but minimised and 8 a panel,
        // onScreenWindows() gives 5 and allWindows() gives 5 and 6.
        if (!window.normal || (onScreenOnly && window.minimized)) continue;
        result.push_back(info(window));
    }
    return result;
}

std::optional<std::vector<WindowInfo>> DesktopWindowsServer::onScreenWindows() { return list(true); }

std::optional<std::vector<WindowInfo>> DesktopWindowsServer::allWindows() { return list(false); }

// A minimised window is found too, with isOnScreen false. The number of a window that is not
// normal gives none, just as an unknown number does.
std::optional<WindowInfo> DesktopWindowsServer::windowInfo(std::uint32_t number) {
    for (const auto& window : windows_.windows()) {
        if (window.id == number && window.normal) return info(window);
    }
    return std::nullopt;
}

Subscription DesktopWindowsServer::observeWindowChanges(std::function<void()> observer) {
    return windows_.observeChanges(std::move(observer));
}

} // namespace platform

} // namespace corvane
