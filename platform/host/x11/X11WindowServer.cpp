/*
 * Turns the windows that X11Windows tracks into WindowInfo entries. list walks the stacking order,
 * drops the windows to which layer gives no layer, and has info fill in the rest; onScreenWindows
 * and allWindows differ in the filter they pass to it. windowInfo looks up one window by number
 * without the layer test, so it can answer for a dock, whose layer is then empty.
 */
#include "platform/host/x11/X11WindowServer.h"

#include "platform/host/x11/X11WindowChanges.h"

namespace corvane {

namespace platform::host {

namespace {

constexpr std::int64_t floatingLayer = 3;

} // namespace

X11WindowServer::X11WindowServer(X11Windows& windows, X11Screens& screens, OwnerName ownerName)
    : windows_(windows), screens_(screens), ownerName_(std::move(ownerName)) {}

std::optional<std::int64_t> X11WindowServer::layer(const X11Windows::Window& window) {
    if (!window.belongsToApplication()) return std::nullopt;
    bool ordinary = window.type == X11Windows::Type::normal || window.type == X11Windows::Type::dialog;
    // A normal window gives 0, the same window kept above gives 3, and a toolbar gives 3 whether
    // it is kept above or not.
    return ordinary && !window.above ? 0 : floatingLayer;
}

WindowInfo X11WindowServer::info(const X11Windows::Window& window, std::optional<std::uint32_t> desktop) {
    WindowInfo info;
    info.number = window.id;
    info.ownerPID = window.pid;
    info.layer = layer(window);
    info.bounds = screens_.toPoints(window.bounds());
    info.name = window.name;
    if (ownerName_) info.ownerName = ownerName_(window.id);
    info.alpha = window.opacity.value_or(1.0);
    info.isOnScreen = window.isShown(desktop);
    return info;
}

std::optional<std::vector<WindowInfo>> X11WindowServer::list(bool onScreenOnly) {
    // Without a window manager nobody keeps the list: it is unknown rather than empty.
    if (!windows_.connection().isConnected() || !windows_.windowManagerRuns()) return std::nullopt;
    auto stacking = windows_.stacking();
    // Read once for the whole list, so that all entries are judged against the same desktop.
    auto desktop = windows_.currentDesktop();
    std::vector<WindowInfo> result;
    // The stacking order runs bottom to top; the list, front to back.
    for (auto it = stacking.rbegin(); it != stacking.rend(); ++it) {
        const X11Windows::Window& window = *it;
        if (!layer(window)) continue;
        WindowInfo entry = info(window, desktop);
        // The dereference relies on info having set isOnScreen, which it does for each window.
        if (onScreenOnly && !*entry.isOnScreen) continue;
        result.push_back(std::move(entry));
    }
    return result;
}

std::optional<std::vector<WindowInfo>> X11WindowServer::onScreenWindows() { return list(true); }

std::optional<std::vector<WindowInfo>> X11WindowServer::allWindows() { return list(false); }

std::optional<WindowInfo> X11WindowServer::windowInfo(std::uint32_t number) {
    auto window = windows_.window(number);
    if (!window) return std::nullopt;
    return info(*window, windows_.currentDesktop());
}

Subscription X11WindowServer::observeWindowChanges(std::function<void()> observer) {
    return X11WindowChanges::observe(windows_.connection(), std::move(observer));
}

} // namespace platform::host

} // namespace corvane
