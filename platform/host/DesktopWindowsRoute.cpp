#include "platform/host/DesktopWindowsRoute.h"

#include "ZadizezIved/Utf8.h"
#include "platform/host/i3/I3Connection.h"
#include "platform/host/i3/I3Windows.h"

namespace corvane {

namespace platform::host {

namespace {

// sway's or i3's IPC socket, when the session names one.
std::optional<DesktopWindowsRoute> i3Route(const DesktopWindowsSession& session) {
    if (!session.environment) return std::nullopt;
    const std::string socket = I3Connection::socketFromEnvironment(session.environment);
    if (socket.empty()) return std::nullopt;
    std::string why;
    auto connection = I3Connection::open(why, socket);
    if (!connection) {
        if (session.say) session.say("Other programs' windows: sway's or i3's IPC does not answer (" + why + ")");
        return std::nullopt;
    }
    auto windows = std::make_unique<I3Windows>(connection, session.say, session.x11Process);
    // The layout is there before the program's first questions (at most this long).
    constexpr double desktopAnswerSeconds = 2.0;
    connection->roundtrip(desktopAnswerSeconds);
    DesktopWindowsRoute route;
    route.windows = std::move(windows);
    route.descriptor = connection->fileDescriptor();
    route.dispatch = [raw = connection.get()] { raw->dispatch(); };
    route.flush = [raw = connection.get()] { raw->flush(); };
    route.keep = connection;
    return route;
}

} // namespace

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
    if (auto route = i3Route(session)) return route;
    return std::nullopt;
}

} // namespace platform::host

} // namespace corvane
