#pragma once

#include "platform/Dock.h"
#include "platform/host/x11/XConnection.h"

#include <functional>
#include <memory>
#include <string_view>

namespace corvane {

namespace platform::host {

// What an X11 desktop has of the Dock's notifications: Show Desktop toggles the window
// manager's showing-the-desktop mode (_NET_SHOWING_DESKTOP). A window manager without that mode
// (fluxbox, i3) would ignore the request, so Show Desktop says once that it has none instead.
// Any other notification (the app launcher) has no counterpart here and says so in the one line
// the program writes when a Dock action cannot run. Main thread.
class X11Dock final : public Dock {
public:
    using Say = std::function<void(std::string_view line)>;
    // Whether the running window manager lists _NET_SHOWING_DESKTOP as supported, asked at each
    // Show Desktop (X11Windows::supports).
    using ShowsDesktop = std::function<bool()>;
    X11Dock(std::shared_ptr<XConnection> connection, ShowsDesktop showsDesktop, Say say);

    std::optional<DockNotificationFunction> notificationFunction() override;

    static constexpr std::string_view showDesktop = "com.apple.showdesktop.awake";

private:
    std::shared_ptr<XConnection> connection_;
    ShowsDesktop showsDesktop_;
    Say say_;
    bool saidNoShowDesktop_ = false;
};

} // namespace platform::host

} // namespace corvane
