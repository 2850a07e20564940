/*
 * Reads and changes the order of the root's children. snapshot joins two sources: the window
 * manager's list, which tells the frames of shown application windows, and the server's tree,
 * which gives the order itself. placeBelow and raiseToTop both go through configure, which waits
 * for the server's verdict. observeStacking filters the connection's events through
 * changesStacking, and depends on the event mask that the constructor selects on the root.
 */
#include "platform/host/x11/X11WindowStacking.h"

#include "platform/host/x11/XcbAccess.h"

#include <set>

namespace corvane {

namespace platform::host {

X11WindowStacking::X11WindowStacking(X11Windows& windows) : windows_(windows) {
    windows_.connection().selectRootEvents(XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY);
}

std::optional<WindowStacking::Snapshot> X11WindowStacking::snapshot(const std::vector<std::uint32_t>& windows) {
    XConnection& connection = windows_.connection();
    if (!connection.isConnected()) return std::nullopt;
    // The window manager's list first: reading it may hand over events, which change nothing
    // the server's tree below then says.
    std::set<std::uint32_t> applications;
    const auto desktop = windows_.currentDesktop();
    for (const X11Windows::Window& window : windows_.stacking()) {
        // Frames are collected rather than client ids, because the root's children compared below
        // are the frames. A frame of 0 names no window.
        if (window.belongsToApplication() && window.isShown(desktop) && window.frame != 0)
            applications.insert(window.frame);
    }
    xcb_connection_t* c = xcbOf(connection);
    XcbPointer<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, connection.root()), nullptr));
    if (!tree) return std::nullopt;
    Snapshot snapshot;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    snapshot.bottomToTop.reserve(static_cast<std::size_t>(std::max(0, count)));
    for (int i = 0; i < count; ++i) {
        snapshot.bottomToTop.push_back(Level{children[i], applications.contains(children[i])});
    }
    for (std::uint32_t window : windows) {
        // A window whose top level is not found gets no key at all, so a caller must look it up
        // rather than expect one for each window it passed.
        if (auto top = xcb::topLevel(connection, window)) snapshot.topLevels[window] = *top;
    }
    return snapshot;
}

bool X11WindowStacking::placeBelow(std::uint32_t window, std::uint32_t sibling) { return configure(window, sibling); }

bool X11WindowStacking::raiseToTop(std::uint32_t window) { return configure(window, std::nullopt); }

bool X11WindowStacking::configure(std::uint32_t window, std::optional<std::uint32_t> sibling) {
    XConnection& connection = windows_.connection();
    if (!connection.isConnected() || window == 0) return false;
    xcb_connection_t* c = xcbOf(connection);
    xcb_void_cookie_t cookie;
    if (sibling) {
        // The server takes the values in the order of the mask's bits, lowest first: the sibling,
        // then the stack mode.
        const std::uint32_t values[] = {*sibling, XCB_STACK_MODE_BELOW};
        cookie = xcb_configure_window_checked(c, window, XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE,
                                              values);
    } else {
        const std::uint32_t values[] = {XCB_STACK_MODE_ABOVE};
        cookie = xcb_configure_window_checked(c, window, XCB_CONFIG_WINDOW_STACK_MODE, values);
    }
    // A window or sibling that went away (or is no sibling) is refused with an error.
    XcbPointer<xcb_generic_error_t> error(xcb_request_check(c, cookie));
    // No error means that the server accepted the request. For a window whose requests are
    // redirected to a window manager, that does not yet mean that the order changed.
    return !error;
}

bool X11WindowStacking::changesStacking(XConnection& connection, const XEventRef& event) {
    // With SubstructureNotify on the root, `event` is the root for its children's news.
    switch (event.type) {
    // A connection that also listens to a window's own structure gets a second copy of the event,
    // with that window as `event`. Comparing with the root lets one copy count and drops the
    // other.
    case XCB_CONFIGURE_NOTIFY:
        return static_cast<const xcb_configure_notify_event_t*>(event.event)->event == connection.root();
    case XCB_MAP_NOTIFY:
        return static_cast<const xcb_map_notify_event_t*>(event.event)->event == connection.root();
    case XCB_UNMAP_NOTIFY:
        return static_cast<const xcb_unmap_notify_event_t*>(event.event)->event == connection.root();
    case XCB_REPARENT_NOTIFY:
        return static_cast<const xcb_reparent_notify_event_t*>(event.event)->event == connection.root();
    case XCB_CIRCULATE_NOTIFY:
        return static_cast<const xcb_circulate_notify_event_t*>(event.event)->event == connection.root();
    default:
        return false;
    }
}

Subscription X11WindowStacking::observeStacking(std::function<void()> observer) {
    XConnection& connection = windows_.connection();
    return connection.addEventHandler([&connection, observer = std::move(observer)](const XEventRef& event) {
        if (changesStacking(connection, event)) observer();
    });
}

} // namespace platform::host

} // namespace corvane
