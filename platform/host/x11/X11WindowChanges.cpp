/*
 * Picks out of the connection's event stream those events after which a follower of managed
 * windows should look again. observe registers a handler that puts each event to changesWindows
 * and calls the observer on a yes, keeping nothing from one event to the next.
 */
#include "platform/host/x11/X11WindowChanges.h"

#include "platform/host/x11/XcbAccess.h"

namespace corvane {

namespace platform::host {

bool X11WindowChanges::changesWindows(XConnection& connection, const XEventRef& event) {
    switch (event.type) {
    case XCB_CONFIGURE_NOTIFY:
        // The root's own size is the screens' business.
        return static_cast<const xcb_configure_notify_event_t*>(event.event)->window != connection.root();
    case XCB_MAP_NOTIFY:
    case XCB_UNMAP_NOTIFY:
    case XCB_REPARENT_NOTIFY:
    case XCB_DESTROY_NOTIFY:
        return true;
    case XCB_PROPERTY_NOTIFY: {
        const auto& notify = *static_cast<const xcb_property_notify_event_t*>(event.event);
        const xcb_ewmh_connection_t& ewmh = ewmhOf(connection);
        const xcb_atom_t atom = notify.atom;
        // Where the property sits decides which atoms count: _NET_WM_STATE on a client answers
        // true, while the same atom on the root answers false, and _NET_ACTIVE_WINDOW counts on
        // the root alone.
        if (notify.window == connection.root()) {
            return atom == ewmh._NET_ACTIVE_WINDOW || atom == ewmh._NET_CURRENT_DESKTOP ||
                   atom == ewmh._NET_CLIENT_LIST_STACKING;
        }
        return atom == ewmh._NET_WM_STATE || atom == ewmh._NET_FRAME_EXTENTS || atom == ewmh._NET_WM_DESKTOP;
    }
    default:
        return false;
    }
}

Subscription X11WindowChanges::observe(XConnection& connection, std::function<void()> observer) {
    return connection.addEventHandler([&connection, observer = std::move(observer)](const XEventRef& event) {
        if (changesWindows(connection, event)) observer();
    });
}

} // namespace platform::host

} // namespace corvane
