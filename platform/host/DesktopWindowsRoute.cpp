#include "platform/host/DesktopWindowsRoute.h"

#include "platform/host/ForeignToplevelRoute.h"

namespace corvane {

namespace platform::host {

std::optional<DesktopWindowsRoute> chooseDesktopWindowsRoute(const DesktopWindowsSession& session) {
    // Each desktop's route goes here, the most specific first, each returning its route when the
    // session is its desktop's (and it answers, or can say what is missing):
    //  - sway and i3: their IPC socket (SWAYSOCK, I3SOCK; i3 on an X display too, where its
    //    windows, frames and work area replace EWMH's, which i3 does not keep);
    //  - KDE Plasma: the KWin script that reports to us over the session bus;
    //  - GNOME: our Shell extension's interface on the session bus;
    //  - other wlroots compositors: wlr-foreign-toplevel-management (no frames, no work area),
    //    on the Wayland connection when the compositor offers
    //    "zwlr_foreign_toplevel_manager_v1" (session.session.globals).
    // The least specific, last.
    if (auto route = foreignToplevelRoute(session)) return route;
    (void)session;
    return std::nullopt;
}

} // namespace platform::host

} // namespace corvane
