/*
 * Builds the function that carries out Dock notifications on X11. It checks the notification's
 * name first, then asks through showsDesktop_ whether the window manager has the mode, and only
 * then reads and flips the root window's state. The returned function holds a raw pointer to the
 * dock, so the dock must outlive it.
 */
#include "platform/host/x11/X11Dock.h"

#include "ZadizezIved/Utf8.h"
#include "platform/host/x11/XcbAccess.h"

#include <string>

namespace corvane {

namespace platform::host {

X11Dock::X11Dock(std::shared_ptr<XConnection> connection, ShowsDesktop showsDesktop, Say say)
    : connection_(std::move(connection)), showsDesktop_(std::move(showsDesktop)), say_(std::move(say)) {}

std::optional<DockNotificationFunction> X11Dock::notificationFunction() {
    return [this](std::string_view notification) {
        if (notification != showDesktop) {
            say_("Could not run Dock action " + std::string(notification) + ": this desktop has no counterpart.");
            return;
        }
        XConnection& x = *connection_;
        if (!showsDesktop_()) {
            if (!saidNoShowDesktop_) {
                // The name is the window manager's own word.
                const std::string name = printableText(x.windowManagerName().value_or(""), 64);
                say_("X11: Show Desktop does nothing: the window manager" +
                     (name.empty() ? std::string() : " \u201c" + name + "\u201d") +
                     " has no show-desktop mode (_NET_SHOWING_DESKTOP)");
            }
            saidNoShowDesktop_ = true;
            return;
        }
        // The mode is read at each call because other clients can switch it too. A missing
        // property counts as 0, so the request then asks for 1.
        auto showing = xcb::cardinal(x, x.root(), ewmhOf(x)._NET_SHOWING_DESKTOP).value_or(0);
        // Addressed to the root window, which is where window managers look for it.
        xcb::rootMessage(x, x.root(), ewmhOf(x)._NET_SHOWING_DESKTOP, {showing ? 0u : 1u});
    };
}

} // namespace platform::host

} // namespace corvane
