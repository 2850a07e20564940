#pragma once

#include "platform/Subscription.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace corvane {

namespace platform::host {

// One X event as the connection read it. `event` points at the xcb event (an
// xcb_generic_event_t and what follows it); only .cpp files under platform/host/x11 read it,
// with the xcb types from XcbAccess.h. `type` is its response type without the "sent" bit.
struct XEventRef {
    std::uint8_t type = 0;
    const void* event = nullptr;
};

// The program's one connection to the X server (an X11 session, or XWayland), shared by every
// X11 service of the host: the workspace, hot keys, input watching, system actions and the
// windows of other applications. It owns the xcb connection and its EWMH atoms, reads the
// events the server sends and hands each to the services that listen; it never blocks the main
// thread on an event.
//
// The host's event loop calls dispatch() when the connection's descriptor has something to read
// and before it waits (the answer to a request can bring events along with it); tests wait with
// waitAndDispatch() and a deadline instead. Main thread.
class XConnection {
public:
    // Connects to the display (by default $DISPLAY). None when it cannot be reached, with
    // `why` saying why in a few words ("DISPLAY is not set", "the X display :5 cannot be
    // reached").
    static std::shared_ptr<XConnection> open(std::string& why, std::optional<std::string> display = std::nullopt);
    ~XConnection();
    XConnection(const XConnection&) = delete;
    XConnection& operator=(const XConnection&) = delete;

    // The socket to watch for events.
    int fileDescriptor() const;
    // Whether the server is still there (false after it went away).
    bool isConnected() const;
    // The default screen's number and root window.
    int screenNumber() const;
    std::uint32_t root() const;

    // The atom of a name, interned on first use and then remembered; 0 when the server did not
    // answer.
    std::uint32_t atom(std::string_view name);
    // The name of an EWMH window manager when one runs (its _NET_SUPPORTING_WM_CHECK window
    // exists and names itself), none otherwise.
    std::optional<std::string> windowManagerName();
    // A text property of the root window (valid UTF-8), such as the one where i3 names its IPC
    // socket; none when it is not set.
    std::optional<std::string> rootText(std::string_view property);

    // Adds event mask bits (XCB_EVENT_MASK_*) to what this connection hears of the root
    // window; the services share the one selection, so no bit a service asked for is lost.
    void selectRootEvents(std::uint32_t mask);
    // The same for any other window (another program's): the bits are added to what this
    // connection already hears of it. Forgotten when the window is destroyed.
    void selectWindowEvents(std::uint32_t window, std::uint32_t mask);

    // Each event read from now on, until the subscription ends. Handlers are called on the main
    // thread from dispatch(), in the order they were added; one added or removed during a
    // dispatch takes effect with the next event.
    //
    // A handler may itself call dispatch() (a service that waits for the window manager's
    // answer inside a call). Such a nested dispatch hands the events it reads at once only to
    // the handlers added as `nested`, which keep a picture of the server up to date and call out
    // to nobody; every other handler hears them after the event it is handling, in order, so no
    // handler is ever entered twice.
    using EventHandler = std::function<void(const XEventRef& event)>;
    Subscription addEventHandler(EventHandler handler, bool nested = false);

    // Hands every event that has arrived to the handlers; returns how many were read.
    int dispatch();
    // Waits until an event arrives or `seconds` pass, then dispatches what arrived. For tests
    // and start-up, never in the program's event loop.
    int waitAndDispatch(double seconds);
    // Sends the requests made so far.
    void flush();
    // Sends the requests and waits until the server has handled them (one round trip).
    void sync();

    struct State;
    State& state() { return *state_; }

private:
    explicit XConnection(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

} // namespace platform::host

} // namespace corvane
