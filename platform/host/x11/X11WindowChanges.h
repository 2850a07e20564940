#pragma once

#include "platform/Subscription.h"
#include "platform/host/x11/XConnection.h"

#include <functional>

namespace corvane {

namespace platform::host {

// Tells when the windows an EWMH window manager manages may have changed in a way a window's
// follower sees: a window moved, was resized, mapped, unmapped, reparented or destroyed
// (ConfigureNotify and its kin on the clients and frames whose structure this connection
// hears), its state, frame extents or desktop changed, or the root's focused window, current
// desktop or stacking order did. It reads nothing from the server: the events are the ones the
// connection already receives. Bursts are not merged; the observer notes and looks later.
class X11WindowChanges {
public:
    // Whether the event says so.
    static bool changesWindows(XConnection& connection, const XEventRef& event);
    // Calls the observer on every such event, until the subscription ends (which the service
    // that holds the connection outlives). The observer runs in the connection's dispatch, never
    // nested in another handler's.
    static Subscription observe(XConnection& connection, std::function<void()> observer);
};

} // namespace platform::host

} // namespace corvane
