#pragma once

#include <functional>
#include <optional>
#include <string>

namespace corvane {

namespace platform::host {

// Qt's own session-bus clients (the accessibility bridge, from the first widget on; the tray's
// check for a StatusNotifier host; the global menu bar's) connect and call on the main thread
// without a bound: a session bus that takes the connection and never answers would hold the
// program's start for good. This asks the session bus for its id without waiting on it; when no
// answer has come within `timeout` seconds, this process's D-Bus clients are pointed away from
// it, so that they fail at once (Qt then goes without accessibility and uses the X11 tray and
// menus in the window). `done` is called once from the event loop with whether the bus
// answered (also when there is no session bus to ask). Call it before anything of Qt uses the
// session bus. `address` defaults to the session bus's (DBUS_SESSION_BUS_ADDRESS, else
// $XDG_RUNTIME_DIR/bus). Main thread.
void checkSessionBus(std::function<void(bool answered)> done, double timeout = 2.0,
                     std::optional<std::string> address = std::nullopt);

// What DBUS_SESSION_BUS_ADDRESS is set to when the session bus does not answer, or when there is
// none.
inline constexpr const char* unansweringSessionBus = "disabled:";

// Without a session bus (no DBUS_SESSION_BUS_ADDRESS, no $XDG_RUNTIME_DIR/bus), D-Bus clients
// (Qt's, GLib's) launch one of their own on an X display (dbus-launch with a dbus-daemon), which
// outlives the program. This points them at no bus instead; true when there was none. Call it
// before anything of Qt starts. Main thread.
bool keepFromLaunchingSessionBus();

} // namespace platform::host

} // namespace corvane
