#pragma once

#include "platform/host/DesktopWindowsRoute.h"

#include <optional>

namespace corvane {

namespace platform::host {

// GNOME's window list and hot keys on a GNOME Wayland session (XDG_CURRENT_DESKTOP names GNOME):
// Corvane's GNOME Shell extension on the session bus, whose news the Qt loop already reads. On
// GNOME's X11 session mutter keeps EWMH, and X11's own ports serve it. A hot key the shell keeps
// for itself is named once in the log; when the extension has not answered a few seconds after
// start, the log says what is missing.
std::optional<DesktopWindowsRoute> gnomeShellRoute(const DesktopWindowsSession& session);

} // namespace platform::host

} // namespace corvane
