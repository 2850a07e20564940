/*
 * Narrows the session down in three steps: what its environment says, whether a Wayland connection
 * can be had, and whether the compositor offers the protocol. Failing any step gives nullopt, and
 * a connection opened here is let go with the unfinished route.
 */
#include "platform/host/ForeignToplevelRoute.h"

#include "platform/host/wayland/ForeignToplevelWindows.h"

namespace corvane {

namespace platform::host {

std::optional<DesktopWindowsRoute> foreignToplevelRoute(const DesktopWindowsSession& session) {
    const PostingSession& described = session.session;
    const char* swaySocket = session.environment ? session.environment("SWAYSOCK") : nullptr;
    if (!isWaylandSession(described) || described.waylandDisplay.empty() || (swaySocket && *swaySocket) ||
        desktopNamed(described, "sway") || desktopNamed(described, "KDE") || desktopNamed(described, "GNOME")) {
        return std::nullopt;
    }
    DesktopWindowsRoute route;
    std::shared_ptr<WaylandConnection> connection = session.wayland;
    if (!connection) {
        std::string why;
        connection = WaylandConnection::open(why, described.waylandDisplay);
        if (!connection) return std::nullopt;
        route.descriptor = connection->fileDescriptor();
        // These hold plain pointers, valid only while the route's keep holds the connection, so
        // neither may be called after the route is gone.
        route.dispatch = [connection = connection.get()] { connection->dispatch(); };
        route.flush = [connection = connection.get()] { connection->flush(); };
    }
    if (!connection->offered(ForeignToplevelWindows::interfaceName)) return std::nullopt;
    route.windows = std::make_unique<ForeignToplevelWindows>(connection);
    // For a shared connection, HostServices compares this with its own to decide whether to go on
    // reading it.
    route.keep = connection;
    return route;
}

} // namespace platform::host

} // namespace corvane
