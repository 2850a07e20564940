#pragma once

#include "ZadizezIved/Geometry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct wl_callback;
struct wl_display;
struct wl_interface;
struct wl_output;
struct wl_registry;
struct wl_seat;

namespace corvane {

namespace platform::host {

// The program's own connection to the Wayland compositor (apart from Qt's), for the protocols
// Qt does not speak: it learns the globals the compositor offers, binds the seat and the outputs,
// and reads what the compositor sends without ever blocking the main thread.
//
// The host's event loop calls dispatch() when the connection's descriptor has something to read
// and flush() before it waits; tests call roundtrip() with a deadline instead. Main thread.
class WaylandConnection {
public:
    // One global the compositor offers: its interface's name and version.
    struct Global {
        std::uint32_t name = 0;
        std::string interface;
        std::uint32_t version = 0;
    };

    // Connects to the named display (by default $WAYLAND_DISPLAY) and learns its globals,
    // waiting at most `seconds` for the compositor's answer. None when it cannot be reached or
    // does not answer, with `why` saying why in a few words.
    static std::shared_ptr<WaylandConnection> open(std::string& why, std::optional<std::string> display = std::nullopt,
                                                   double seconds = 2.0);
    ~WaylandConnection();
    WaylandConnection(const WaylandConnection&) = delete;
    WaylandConnection& operator=(const WaylandConnection&) = delete;

    // The socket to watch.
    int fileDescriptor() const;
    // Whether the compositor is still there (false after the connection broke).
    bool isConnected() const { return connected_; }
    // Reads and handles what the compositor sent, without waiting, and sends what is pending.
    void dispatch();
    // Sends the requests made so far, as far as the socket takes them without waiting.
    void flush();
    // Sends what is pending and waits, at most `seconds`, until the compositor has handled it
    // and every answer is dispatched. For start-up and tests, never in the program's event loop.
    bool roundtrip(double seconds);
    // Called once when the connection breaks (the compositor went away, or a protocol error).
    void onLost(std::function<void()> handler) { lostHandlers_.push_back(std::move(handler)); }

    const std::vector<Global>& globals() const { return globals_; }
    // The version the compositor offers of an interface; none when it does not offer it.
    std::optional<std::uint32_t> offered(std::string_view interface) const;
    // Binds the global of an interface at the highest version both sides know (at most
    // `version`); null when it is not offered.
    void* bind(const wl_interface* interface, std::uint32_t version);

    wl_display* display() const { return display_; }
    // The first seat the compositor offers; null when it offers none.
    wl_seat* seat() const { return seat_; }
    // The box around every output, in the compositor's logical coordinates (origin at the top
    // left of the layout, y down); none before the outputs said their place and size.
    std::optional<Rect> layoutBounds() const;
    // The name the compositor gives one of the outputs this connection bound ("HDMI-A-1"); empty
    // when it is not one of them or the compositor names no outputs (before version 4 of wl_output).
    std::string outputName(const wl_output* output) const;

    struct Output;

private:
    WaylandConnection() = default;
    // One read of the socket, waiting at most `milliseconds` (0: not at all); false when the
    // connection broke.
    bool readOnce(int milliseconds);
    void lost();

    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    wl_seat* seat_ = nullptr;
    bool connected_ = false;
    std::vector<Global> globals_;
    std::vector<std::unique_ptr<Output>> outputs_;
    std::vector<std::function<void()>> lostHandlers_;
    // Round trips given up on before their answer came.
    std::vector<wl_callback*> abandonedSyncs_;

    friend struct WaylandConnectionListeners;
};

} // namespace platform::host

} // namespace corvane
