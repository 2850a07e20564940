/*
 * Carries out the show-desktop Dock action through the window manager and reports other Dock
 * actions as unavailable.
 */
#include "platform/host/linux/X11Dock.h"

#include "platform/host/linux/XcbAccess.h"

#include <string>

namespace corvane {

namespace platform::host {

X11Dock::X11Dock(std::shared_ptr<XConnection> connection, Say say)
    : connection_(std::move(connection)), say_(std::move(say)) {}

std::optional<DockNotificationFunction> X11Dock::notificationFunction() {
    // Holds a bare pointer to this object, so the function must not be called once the X11Dock is
    // gone.
    return [this](std::string_view notification) {
        if (notification != showDesktop) {
            say_("Could not run Dock action " + std::string(notification) + ": this desktop has no counterpart.");
            return;
        }
        XConnection& x = *connection_;
        // A property that cannot be read counts as 0, so the request is then to show the desktop.
        auto showing = xcb::cardinal(x, x.root(), ewmhOf(x)._NET_SHOWING_DESKTOP).value_or(0);
        // Addressed to the root window, which is where window managers look for it.
        xcb::rootMessage(x, x.root(), ewmhOf(x)._NET_SHOWING_DESKTOP, {showing ? 0u : 1u});
    };
}

} // namespace platform::host

} // namespace corvane
