#include "platform/host/DesktopWindowsRoute.h"

#include "ZadizezIved/Utf8.h"
#include "platform/host/ForeignToplevelRoute.h"
#include "platform/host/GnomeShellRoute.h"
#include "platform/host/dbus/AsyncBus.h"
#include "platform/host/i3/I3Connection.h"
#include "platform/host/i3/I3Windows.h"
#include "platform/host/kwin/KGlobalAccelHotKeys.h"
#include "platform/host/kwin/KWinSession.h"
#include "platform/host/kwin/KWinWindows.h"

#include <filesystem>
#include <system_error>

namespace corvane {

namespace platform::host {

namespace {

// KDE Plasma on Wayland: our KWin script, over a session bus connection of the route's own.
std::optional<DesktopWindowsRoute> kwinRoute(const DesktopWindowsSession& session) {
    if (!isWaylandSession(session.session) || !desktopNamed(session.session, "KDE") || !session.session.sessionBus ||
        !session.mainQueue || !session.environment) {
        return std::nullopt;
    }
    auto bus = std::make_shared<AsyncBus>(std::string(session.environment("DBUS_SESSION_BUS_ADDRESS")));
    std::error_code error;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    // Where it is installed, when it is nowhere: the reason KWin gives then names that file.
    const auto script = kwinScriptOf(program).value_or(program.parent_path().parent_path() /
                                                       "share/corvane/resources/kwin/corvane-windows.js");
    DesktopWindowsRoute route;
    route.windows = std::make_unique<KWinWindows>(bus, *session.mainQueue, KWinWindows::Options{.script = script},
                                                  session.say);
    // Global shortcuts are KWin's to hand out there: X11 hears keys only while an XWayland program
    // has the focus.
    route.hotKeys = std::make_unique<KGlobalAccelHotKeys>(bus, session.say);
    if (session.say) session.say("Hot keys: KDE's global shortcuts (KGlobalAccel)");
    route.keep = bus;
    return route;
}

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
    if (auto gnome = gnomeShellRoute(session)) return gnome;
    if (auto route = kwinRoute(session)) return route;
    // The least specific, last.
    if (auto route = foreignToplevelRoute(session)) return route;
    return std::nullopt;
}

} // namespace platform::host

} // namespace corvane
