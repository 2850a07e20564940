/*
 * Keeps one client connection to a Wayland compositor, lists the globals it announces and holds a
 * record for each output it binds. open() connects and makes two round trips: the registry
 * listener fills globals_, seat_ and outputs_, and the output listeners then fill the records.
 * Reading goes through readOnce(), which dispatch() calls without waiting and roundtrip() calls
 * with the time it has left. A read or flush that fails ends in lost(), after which dispatch(),
 * flush() and roundtrip() do nothing. The listeners run inside the library's dispatch calls, on
 * the thread that reads.
 */
#include "platform/host/wayland/WaylandConnection.h"

#include "platform/host/wayland/CompositorText.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include <poll.h>
#include <wayland-client.h>

namespace corvane {

namespace platform::host {

// One output's place and size as the compositor announced them.
struct WaylandConnection::Output {
    // The registry's number for the global, by which globalRemove() finds this record; the
    // readable name is outputName.
    std::uint32_t name = 0;
    wl_output* output = nullptr;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    // layoutBounds() divides by this, and scale() keeps it at 1 or more.
    std::int32_t scale = 1;
    // The compositor's name for it ("HDMI-A-1"), from version 4 of wl_output; empty before.
    std::string outputName;
    bool turned = false; // a quarter turn either way: width and height swap
    bool known = false;  // once the first "done" came

    // The release request exists only in newer versions of wl_output, and sending it to an older
    // object would be a protocol error. Either way the display must still be open here.
    ~Output() {
        if (!output) return;
        if (wl_output_get_version(output) >= WL_OUTPUT_RELEASE_SINCE_VERSION)
            wl_output_release(output);
        else
            wl_output_destroy(output);
    }
};

// The callbacks handed to the Wayland library, gathered in one friend so that they reach the
// connection's private members. `data` is the connection for the registry, the Output record for
// an output and the waiting caller's flag for a sync.
struct WaylandConnectionListeners {
    static void global(void* data, wl_registry*, std::uint32_t name, const char* interface, std::uint32_t version) {
        auto* self = static_cast<WaylandConnection*>(data);
        self->globals_.push_back({.name = name, .interface = interface, .version = version});
        // Only the first seat is bound; later ones are merely listed in globals_. The bound
        // version is the lower of the compositor's and 5, since asking for more than is offered is
        // a protocol error.
        if (std::strcmp(interface, wl_seat_interface.name) == 0 && !self->seat_) {
            self->seat_ = static_cast<wl_seat*>(
                wl_registry_bind(self->registry_, name, &wl_seat_interface, std::min<std::uint32_t>(version, 5)));
        } else if (std::strcmp(interface, wl_output_interface.name) == 0) {
            auto output = std::make_unique<WaylandConnection::Output>();
            output->name = name;
            output->output = static_cast<wl_output*>(
                wl_registry_bind(self->registry_, name, &wl_output_interface, std::min<std::uint32_t>(version, 4)));
            // The listener keeps the record's address. The record lives behind a unique_ptr, so
            // that address stays good when outputs_ grows and moves its elements.
            wl_output_add_listener(output->output, &outputListener, output.get());
            self->outputs_.push_back(std::move(output));
        }
    }

    static void globalRemove(void* data, wl_registry*, std::uint32_t name) {
        auto* self = static_cast<WaylandConnection*>(data);
        std::erase_if(self->globals_, [name](const auto& global) { return global.name == name; });
        std::erase_if(self->outputs_, [name](const auto& output) { return output->name == name; });
    }

    static void geometry(void* data, wl_output*, std::int32_t x, std::int32_t y, std::int32_t, std::int32_t,
                         std::int32_t, const char*, const char*, std::int32_t transform) {
        auto* output = static_cast<WaylandConnection::Output*>(data);
        output->x = x;
        output->y = y;
        // The odd transforms are the quarter turns: 1 and 3 are 90 and 270 degrees, 5 and 7 the
        // same mirrored. A half turn, 2, leaves width and height as they are.
        output->turned = transform % 2 == 1;
    }

    static void mode(void* data, wl_output*, std::uint32_t flags, std::int32_t width, std::int32_t height,
                     std::int32_t) {
        // An output may also announce modes it is not using; those must not overwrite the size.
        if ((flags & WL_OUTPUT_MODE_CURRENT) == 0) return;
        auto* output = static_cast<WaylandConnection::Output*>(data);
        output->width = width;
        output->height = height;
    }

    static void done(void* data, wl_output*) { static_cast<WaylandConnection::Output*>(data)->known = true; }

    static void scale(void* data, wl_output*, std::int32_t factor) {
        static_cast<WaylandConnection::Output*>(data)->scale = std::max(1, factor);
    }

    // The compositor's word, kept as valid text of a bounded length.
    static void name(void* data, wl_output*, const char* text) {
        constexpr std::size_t longestName = 256;
        static_cast<WaylandConnection::Output*>(data)->outputName = compositorText(text, longestName);
    }

    // Nothing is kept, but the slot must be filled: a version 4 output sends this event, and the
    // library needs a function to call for it.
    static void description(void*, wl_output*, const char*) {}

    // A sync whose wait gave up has no flag any more: the connection destroys it when it goes.
    static void syncDone(void* data, wl_callback* callback, std::uint32_t) {
        if (!data) return;
        *static_cast<bool*>(data) = true;
        // A sync answers once, so its callback is finished here; roundtrip() must not touch it
        // after the flag is set.
        wl_callback_destroy(callback);
    }

    static constexpr wl_registry_listener registryListener{.global = global, .global_remove = globalRemove};
    static constexpr wl_output_listener outputListener{
        .geometry = geometry, .mode = mode, .done = done, .scale = scale, .name = name, .description = description};
    static constexpr wl_callback_listener syncListener{.done = syncDone};
};

// Makes two round trips because the outputs are bound while the first is being handled, so their
// own events are only certain to be in after the second. Each trip gets the whole of `seconds`.
std::shared_ptr<WaylandConnection> WaylandConnection::open(std::string& why, std::optional<std::string> display,
                                                           double seconds) {
    const char* environment = std::getenv("WAYLAND_DISPLAY");
    // A display passed in wins over the environment, even when it is an empty string.
    const std::string name = display ? *display : (environment ? environment : "");
    if (name.empty()) {
        why = "WAYLAND_DISPLAY is not set";
        return nullptr;
    }
    // The private constructor rules out make_shared. From here on a failing return leaves the
    // clean-up to the destructor, which therefore checks each pointer.
    std::shared_ptr<WaylandConnection> connection(new WaylandConnection());
    connection->display_ = wl_display_connect(name.c_str());
    if (!connection->display_) {
        why = "the Wayland display \u201c" + name + "\u201d cannot be reached";
        return nullptr;
    }
    // Set before the round trips, as roundtrip() refuses to run without it.
    connection->connected_ = true;
    connection->registry_ = wl_display_get_registry(connection->display_);
    wl_registry_add_listener(connection->registry_, &WaylandConnectionListeners::registryListener, connection.get());
    // The globals, then what the bound seat and outputs say of themselves.
    if (!connection->roundtrip(seconds) || !connection->roundtrip(seconds)) {
        why = "the Wayland compositor of \u201c" + name + "\u201d does not answer";
        return nullptr;
    }
    return connection;
}

// Every proxy goes before the display they belong to is disconnected. The release requests are
// only queued, so a flush sends them, unless the connection is already broken.
WaylandConnection::~WaylandConnection() {
    outputs_.clear();
    if (seat_) {
        if (wl_seat_get_version(seat_) >= WL_SEAT_RELEASE_SINCE_VERSION)
            wl_seat_release(seat_);
        else
            wl_seat_destroy(seat_);
    }
    for (wl_callback* callback : abandonedSyncs_) wl_callback_destroy(callback);
    if (registry_) wl_registry_destroy(registry_);
    if (display_) {
        if (connected_) wl_display_flush(display_);
        wl_display_disconnect(display_);
    }
}

int WaylandConnection::fileDescriptor() const { return wl_display_get_fd(display_); }

// Every successful prepare must be matched by one read or one cancel, which is why the early
// returns after it cancel. A wait that ends with nothing to read counts as success.
bool WaylandConnection::readOnce(int milliseconds) {
    // Preparing fails while events are still queued. They are dispatched first; otherwise the poll
    // could wait for news that has already been read.
    while (wl_display_prepare_read(display_) != 0) {
        if (wl_display_dispatch_pending(display_) < 0) return false;
    }
    // EAGAIN means the socket is full for now: the rest stays queued and reading goes on.
    if (wl_display_flush(display_) < 0 && errno != EAGAIN) {
        wl_display_cancel_read(display_);
        return false;
    }
    pollfd descriptor{.fd = wl_display_get_fd(display_), .events = POLLIN, .revents = 0};
    const int ready = ::poll(&descriptor, 1, milliseconds);
    if (ready <= 0) {
        wl_display_cancel_read(display_);
        return ready == 0 || errno == EINTR;
    }
    // Reading only sorts the events into queues; the listeners run in the dispatch that follows.
    if (wl_display_read_events(display_) < 0) return false;
    return wl_display_dispatch_pending(display_) >= 0;
}

void WaylandConnection::dispatch() {
    if (!connected_) return;
    if (!readOnce(0)) lost();
}

void WaylandConnection::flush() {
    if (!connected_) return;
    if (wl_display_flush(display_) < 0 && errno != EAGAIN) lost();
}

// The compositor handles requests in order, so the answer to a sync shows that everything sent
// before it has been handled.
bool WaylandConnection::roundtrip(double seconds) {
    if (!connected_) return false;
    bool done = false;
    wl_callback* callback = wl_display_sync(display_);
    wl_callback_add_listener(callback, &WaylandConnectionListeners::syncListener, &done);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done) {
        // The cast drops fractions: with 0.4 ms left the count is 0 and the wait ends. A `seconds`
        // of 0 therefore reads nothing at all.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                                std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        if (!readOnce(static_cast<int>(left.count()))) {
            lost();
            break;
        }
    }
    if (!done) {
        // A late answer must not write to `done` after it is gone; the proxy goes with the
        // connection.
        wl_proxy_set_user_data(reinterpret_cast<wl_proxy*>(callback), nullptr);
        abandonedSyncs_.push_back(callback);
    }
    // The answer can arrive in the same read that finds the connection broken, so both are asked.
    return done && connected_;
}

// The flag is cleared before the handlers run, so a handler that calls back into the connection
// cannot set them off again. The display itself stays open until the destructor, which still has
// proxies to destroy.
void WaylandConnection::lost() {
    if (!connected_) return;
    connected_ = false;
    for (auto& handler : lostHandlers_) handler();
}

std::optional<std::uint32_t> WaylandConnection::offered(std::string_view interface) const {
    for (const auto& global : globals_) {
        if (global.interface == interface) return global.version;
    }
    return std::nullopt;
}

// Takes the first global of that interface and the lowest of three versions: asked for 5, offered
// 3 and known to the built-in description up to 4, it binds 3. The connection keeps no record of
// the result, so the caller has to destroy it.
void* WaylandConnection::bind(const wl_interface* interface, std::uint32_t version) {
    for (const auto& global : globals_) {
        if (global.interface != interface->name) continue;
        return wl_registry_bind(registry_, global.name, interface,
                                std::min({version, global.version, static_cast<std::uint32_t>(interface->version)}));
    }
    return nullptr;
}

std::string WaylandConnection::outputName(const wl_output* output) const {
    for (const auto& known : outputs_) {
        if (known->output == output) return known->outputName;
    }
    return {};
}

// Two outputs as an example: 3840 by 2160 at scale 2 placed at 0,0 covers 1920 by 1080, and a
// turned 1920 by 1080 at 1920,0 covers 1080 by 1920. The box is then 3000 wide and 1920 high.
std::optional<Rect> WaylandConnection::layoutBounds() const {
    std::optional<Rect> bounds;
    for (const auto& output : outputs_) {
        if (!output->known || output->width <= 0 || output->height <= 0) continue;
        const double width = static_cast<double>(output->turned ? output->height : output->width) / output->scale;
        const double height = static_cast<double>(output->turned ? output->width : output->height) / output->scale;
        const Rect frame(output->x, output->y, width, height);
        // Starting from the first frame, not from an empty box, keeps the point 0,0 out of a
        // layout that does not reach it.
        if (!bounds) {
            bounds = frame;
            continue;
        }
        const double left = std::min(bounds->origin.x, frame.origin.x);
        const double top = std::min(bounds->origin.y, frame.origin.y);
        const double right = std::max(bounds->origin.x + bounds->size.width, frame.origin.x + frame.size.width);
        const double bottom = std::max(bounds->origin.y + bounds->size.height, frame.origin.y + frame.size.height);
        bounds = Rect(left, top, right - left, bottom - top);
    }
    return bounds;
}

} // namespace platform::host

} // namespace corvane
