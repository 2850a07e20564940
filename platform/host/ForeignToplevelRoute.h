#pragma once

#include "platform/host/DesktopWindowsRoute.h"

#include <optional>

namespace corvane {

namespace platform::host {

// The window list of a wlroots compositor with no route of its own (Hyprland, labwc, river,
// wayfire): its foreign-toplevel protocol, where it offers that. Not on sway (its IPC tells more),
// KDE Plasma or GNOME (their own routes). It shares the program's Wayland connection when there is
// one (the host reads it), else opens its own, read through the route. None on another session.
std::optional<DesktopWindowsRoute> foreignToplevelRoute(const DesktopWindowsSession& session);

} // namespace platform::host

} // namespace corvane
