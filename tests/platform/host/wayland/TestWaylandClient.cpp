/*
 * Connects to the compositor, puts up one white full-screen window and records the input sent to
 * it, so tests can check what a real client receives. The constructor binds the globals and asks
 * for the window. From then on everything happens inside waitFor, which reads the socket and
 * dispatches events to the static callbacks. Those callbacks get the State as their data pointer
 * and write into it, and the accessors read the same State. Nothing runs in the background, so the
 * recorded values change only while waitFor is running.
 */
#include "TestWaylandClient.h"

#include "xdg-shell-client-protocol.h"

#include <wayland-client.h>

#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <chrono>
#include <cstring>

namespace corvane::test {

// The listeners keep a raw pointer to this object. It lives on the heap behind state_, so its
// address stays the same until the client is destroyed.
struct TestWaylandClient::State {
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    xdg_wm_base* shell = nullptr;
    wl_seat* seat = nullptr;
    wl_keyboard* keyboard = nullptr;
    wl_pointer* pointer = nullptr;
    wl_surface* surface = nullptr;
    xdg_surface* shellSurface = nullptr;
    xdg_toplevel* toplevel = nullptr;
    wl_buffer* buffer = nullptr;
    // Zero until the compositor proposes a size. A proposal of zero means the client may choose,
    // and draw() then falls back to its own size.
    int width = 0;
    int height = 0;
    bool configured = false;
    bool mapped = false;
    bool keyboardFocused = false;
    bool pointerInside = false;
    double pointerX = 0;
    double pointerY = 0;
    // Empty while all is well; connected() turns false as soon as something is written here.
    std::string problem;
    std::vector<Key> keys;
    std::vector<Button> buttons;
    std::vector<Scroll> scrolls;

    // The order matters: xdg-shell wants the toplevel gone before its xdg_surface, and that before
    // the wl_surface. The display goes last because the other proxies belong to its connection.
    // The null checks cover a constructor that returned early.
    ~State() {
        if (buffer) wl_buffer_destroy(buffer);
        if (toplevel) xdg_toplevel_destroy(toplevel);
        if (shellSurface) xdg_surface_destroy(shellSurface);
        if (surface) wl_surface_destroy(surface);
        if (keyboard) wl_keyboard_destroy(keyboard);
        if (pointer) wl_pointer_destroy(pointer);
        if (seat) wl_seat_destroy(seat);
        if (shell) xdg_wm_base_destroy(shell);
        if (shm) wl_shm_destroy(shm);
        if (compositor) wl_compositor_destroy(compositor);
        if (registry) wl_registry_destroy(registry);
        if (display) wl_display_disconnect(display);
    }

    // A white picture of the window's size in shared memory.
    void draw() {
        const int w = width > 0 ? width : 640;
        const int h = height > 0 ? height : 480;
        // Four bytes a pixel. At 1280 by 800 a row takes 5120 bytes and the whole picture
        // 4,096,000.
        const int stride = w * 4;
        const int size = stride * h;
        int fd = ::memfd_create("corvane-test-window", MFD_CLOEXEC);
        // A new memfd has length zero, so it must be grown before it is mapped or offered to the
        // compositor. The descriptor is closed here when growing it was what failed.
        if (fd < 0 || ::ftruncate(fd, size) != 0) {
            problem = "no shared memory for the window";
            if (fd >= 0) ::close(fd);
            return;
        }
        if (void* pixels = ::mmap(nullptr, static_cast<std::size_t>(size), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
            pixels != MAP_FAILED) {
            // With all bytes at 0xff, red, green and blue are at their maximum in XRGB8888, which
            // is white. The mapping can go right away, as the contents stay with the descriptor.
            std::memset(pixels, 0xff, static_cast<std::size_t>(size));
            ::munmap(pixels, static_cast<std::size_t>(size));
        }
        wl_shm_pool* pool = wl_shm_create_pool(shm, fd, size);
        // A new buffer is made on each configure, so the previous one is released here and the
        // destructor has just the latest to free.
        if (buffer) wl_buffer_destroy(buffer);
        buffer = wl_shm_pool_create_buffer(pool, 0, w, h, stride, WL_SHM_FORMAT_XRGB8888);
        // The buffer keeps the pool's memory alive after the pool object is destroyed. libwayland
        // duplicated the descriptor when it queued the request, so ours can be closed too.
        wl_shm_pool_destroy(pool);
        ::close(fd);
        wl_surface_attach(surface, buffer, 0, 0);
        wl_surface_damage(surface, 0, 0, w, h);
        // Attach and damage are pending state until this commit applies them together. `mapped`
        // therefore means that a picture was committed, not that the compositor has confirmed
        // showing it.
        wl_surface_commit(surface);
        mapped = true;
    }
};

namespace {

using State = TestWaylandClient::State;

// The descriptor belongs to the receiver, so it is closed even though the keymap is not used; keys
// are logged by code. Otherwise one would leak with each keymap.
void keyboardKeymap(void*, wl_keyboard*, std::uint32_t, std::int32_t fd, std::uint32_t) { ::close(fd); }
void keyboardEnter(void* data, wl_keyboard*, std::uint32_t, wl_surface*, wl_array*) {
    static_cast<State*>(data)->keyboardFocused = true;
}
void keyboardLeave(void* data, wl_keyboard*, std::uint32_t, wl_surface*) {
    static_cast<State*>(data)->keyboardFocused = false;
}
void keyboardKey(void* data, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t key, std::uint32_t state) {
    static_cast<State*>(data)->keys.push_back({key, state == WL_KEYBOARD_KEY_STATE_PRESSED});
}
// Empty, but needed: libwayland aborts when an event arrives for a listener slot that is null. The
// other empty handlers are there for the same reason.
void keyboardModifiers(void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {
}
void keyboardRepeat(void*, wl_keyboard*, std::int32_t, std::int32_t) {}
const wl_keyboard_listener keyboardListener{keyboardKeymap, keyboardEnter,     keyboardLeave,
                                            keyboardKey,    keyboardModifiers, keyboardRepeat};

// Enter carries the first position. A button pressed before any motion would otherwise be logged
// at an old place.
void pointerEnter(void* data, wl_pointer*, std::uint32_t, wl_surface*, wl_fixed_t x, wl_fixed_t y) {
    auto* state = static_cast<State*>(data);
    state->pointerInside = true;
    state->pointerX = wl_fixed_to_double(x);
    state->pointerY = wl_fixed_to_double(y);
}
void pointerLeave(void* data, wl_pointer*, std::uint32_t, wl_surface*) {
    static_cast<State*>(data)->pointerInside = false;
}
void pointerMotion(void* data, wl_pointer*, std::uint32_t, wl_fixed_t x, wl_fixed_t y) {
    auto* state = static_cast<State*>(data);
    state->pointerX = wl_fixed_to_double(x);
    state->pointerY = wl_fixed_to_double(y);
}
// Wayland's button event has no coordinates, so the position stored by the last enter or motion is
// logged with it.
void pointerButton(void* data, wl_pointer*, std::uint32_t, std::uint32_t, std::uint32_t button, std::uint32_t state) {
    auto* client = static_cast<State*>(data);
    client->buttons.push_back({button, state == WL_POINTER_BUTTON_STATE_PRESSED, client->pointerX, client->pointerY});
}
// Values are 24.8 fixed point, so a raw 2560 is logged as 10.0.
void pointerAxis(void* data, wl_pointer*, std::uint32_t, std::uint32_t axis, wl_fixed_t value) {
    static_cast<State*>(data)->scrolls.push_back({axis, wl_fixed_to_double(value)});
}
void pointerFrame(void*, wl_pointer*) {}
void pointerAxisSource(void*, wl_pointer*, std::uint32_t) {}
void pointerAxisStop(void*, wl_pointer*, std::uint32_t, std::uint32_t) {}
void pointerAxisDiscrete(void*, wl_pointer*, std::uint32_t, std::int32_t) {}
void pointerAxisValue120(void*, wl_pointer*, std::uint32_t, std::int32_t) {}
const wl_pointer_listener pointerListener{.enter = pointerEnter,
                                          .leave = pointerLeave,
                                          .motion = pointerMotion,
                                          .button = pointerButton,
                                          .axis = pointerAxis,
                                          .frame = pointerFrame,
                                          .axis_source = pointerAxisSource,
                                          .axis_stop = pointerAxisStop,
                                          .axis_discrete = pointerAxisDiscrete,
                                          .axis_value120 = pointerAxisValue120};

// Sent again whenever the seat's devices change, so the null checks keep a device from being taken
// twice. If the seat first announces a pointer and later a pointer and a keyboard, the second call
// adds just the keyboard.
void seatCapabilities(void* data, wl_seat* seat, std::uint32_t capabilities) {
    auto* state = static_cast<State*>(data);
    if ((capabilities & WL_SEAT_CAPABILITY_KEYBOARD) && !state->keyboard) {
        state->keyboard = wl_seat_get_keyboard(seat);
        wl_keyboard_add_listener(state->keyboard, &keyboardListener, state);
    }
    if ((capabilities & WL_SEAT_CAPABILITY_POINTER) && !state->pointer) {
        state->pointer = wl_seat_get_pointer(seat);
        wl_pointer_add_listener(state->pointer, &pointerListener, state);
    }
}
void seatName(void*, wl_seat*, const char*) {}
const wl_seat_listener seatListener{seatCapabilities, seatName};

// A compositor may treat a client that leaves pings unanswered as hung.
void shellPing(void*, xdg_wm_base* shell, std::uint32_t serial) { xdg_wm_base_pong(shell, serial); }
const xdg_wm_base_listener shellListener{shellPing};

// Ends a configure sequence: toplevelConfigure has already stored the size by now. The
// acknowledgement must come before the commit in draw(), so that the commit counts as the answer
// to this serial.
void surfaceConfigure(void* data, xdg_surface* surface, std::uint32_t serial) {
    auto* state = static_cast<State*>(data);
    xdg_surface_ack_configure(surface, serial);
    state->configured = true;
    state->draw();
}
const xdg_surface_listener surfaceListener{surfaceConfigure};

// Stores the size and draws nothing, since the proposal takes effect with the xdg_surface
// configure that follows.
void toplevelConfigure(void* data, xdg_toplevel*, std::int32_t width, std::int32_t height, wl_array*) {
    auto* state = static_cast<State*>(data);
    state->width = width;
    state->height = height;
}
// A request to close is ignored; the window stays until the client object is destroyed.
void toplevelClose(void*, xdg_toplevel*) {}
void toplevelBounds(void*, xdg_toplevel*, std::int32_t, std::int32_t) {}
void toplevelCapabilities(void*, xdg_toplevel*, wl_array*) {}
const xdg_toplevel_listener toplevelListener{toplevelConfigure, toplevelClose, toplevelBounds, toplevelCapabilities};

void registryGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                    std::uint32_t version) {
    auto* state = static_cast<State*>(data);
    // Binding a version above the advertised one is a protocol error, hence the smaller of the
    // two. A seat offered at version 7 is bound at 5, one offered at 3 stays at 3. The upper limit
    // also keeps out events newer than the handlers expect.
    auto bind = [&](const wl_interface* type, std::uint32_t highest) {
        return wl_registry_bind(registry, name, type, std::min(version, highest));
    };
    if (std::strcmp(interface, wl_compositor_interface.name) == 0 && !state->compositor) {
        state->compositor = static_cast<wl_compositor*>(bind(&wl_compositor_interface, 4));
    } else if (std::strcmp(interface, wl_shm_interface.name) == 0 && !state->shm) {
        state->shm = static_cast<wl_shm*>(bind(&wl_shm_interface, 1));
    } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0 && !state->shell) {
        state->shell = static_cast<xdg_wm_base*>(bind(&xdg_wm_base_interface, 1));
        xdg_wm_base_add_listener(state->shell, &shellListener, state);
    } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && !state->seat) {
        // When a compositor offers several seats, the first announced is kept and the others are
        // ignored.
        state->seat = static_cast<wl_seat*>(bind(&wl_seat_interface, 5));
        wl_seat_add_listener(state->seat, &seatListener, state);
    }
}
void registryGlobalRemove(void*, wl_registry*, std::uint32_t) {}
const wl_registry_listener registryListener{registryGlobal, registryGlobalRemove};

} // namespace

TestWaylandClient::TestWaylandClient() : state_(std::make_unique<State>()) {
    State& s = *state_;
    s.display = wl_display_connect(nullptr);
    if (!s.display) {
        s.problem = "the Wayland display cannot be reached (WAYLAND_DISPLAY)";
        return;
    }
    s.registry = wl_display_get_registry(s.display);
    wl_registry_add_listener(s.registry, &registryListener, &s);
    // The compositor announces its globals before it answers the round trip, so registryGlobal has
    // filled the pointers by the time this returns.
    wl_display_roundtrip(s.display);
    if (!s.compositor || !s.shm || !s.shell || !s.seat) {
        // The display stays open on this path, but no window exists. connected() reports false
        // because of the text.
        s.problem = "the compositor lacks wl_compositor, wl_shm, xdg_wm_base or wl_seat";
        return;
    }
    s.surface = wl_compositor_create_surface(s.compositor);
    s.shellSurface = xdg_wm_base_get_xdg_surface(s.shell, s.surface);
    xdg_surface_add_listener(s.shellSurface, &surfaceListener, &s);
    s.toplevel = xdg_surface_get_toplevel(s.shellSurface);
    xdg_toplevel_add_listener(s.toplevel, &toplevelListener, &s);
    xdg_toplevel_set_title(s.toplevel, "Corvane test client");
    xdg_toplevel_set_app_id(s.toplevel, "corvane-test-client");
    // Full screen: every point posted on the screen falls in the window.
    xdg_toplevel_set_fullscreen(s.toplevel, nullptr);
    // This first commit carries no buffer, as xdg-shell requires. It prompts the configure event,
    // and drawing waits for that.
    wl_surface_commit(s.surface);
    // Sends the requests without waiting for an answer. The window is not mapped when the
    // constructor returns; that happens during a later waitFor.
    wl_display_flush(s.display);
}

// Defined here because the unique_ptr needs the complete State to delete it, and the header only
// declares that type.
TestWaylandClient::~TestWaylandClient() = default;

bool TestWaylandClient::connected() const { return state_->display && state_->problem.empty(); }
std::string TestWaylandClient::problem() const { return state_->problem; }
bool TestWaylandClient::mapped() const { return state_->mapped; }
bool TestWaylandClient::keyboardFocused() const { return state_->keyboardFocused; }
bool TestWaylandClient::pointerInside() const { return state_->pointerInside; }
const std::vector<TestWaylandClient::Key>& TestWaylandClient::keys() const { return state_->keys; }
const std::vector<TestWaylandClient::Button>& TestWaylandClient::buttons() const { return state_->buttons; }
const std::vector<TestWaylandClient::Scroll>& TestWaylandClient::scrolls() const { return state_->scrolls; }

// The start is clamped to the number of keys. With three logged, 1 gives the last two and 5 gives
// an empty list instead of an iterator past the end.
std::vector<TestWaylandClient::Key> TestWaylandClient::keysSince(std::size_t from) const {
    const auto& keys = state_->keys;
    return {keys.begin() + static_cast<std::ptrdiff_t>(std::min(from, keys.size())), keys.end()};
}

// Steps up are negative and cancel steps down: 10, 10 and -5 give 15. Horizontal steps are left
// out.
double TestWaylandClient::scrolledDown() const {
    double scrolled = 0;
    for (const auto& scroll : state_->scrolls) {
        if (scroll.axis == WL_POINTER_AXIS_VERTICAL_SCROLL) scrolled += scroll.value;
    }
    return scrolled;
}

// Returns the value of `done` at the moment it stops, so a condition that comes true at the very
// end still counts. Without a display it is evaluated once, with no wait.
bool TestWaylandClient::waitFor(const std::function<bool()>& done, int milliseconds) {
    State& s = *state_;
    if (!s.display) return done();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        // Runs the callbacks for events already queued, so that `done` sees them before any
        // waiting starts.
        wl_display_dispatch_pending(s.display);
        if (done()) return true;
        // EAGAIN means that the socket is full for now, and the rest goes out on a later pass.
        // Other errors mean that the connection is lost.
        if (wl_display_flush(s.display) < 0 && errno != EAGAIN) {
            s.problem = "the compositor closed the connection";
            return done();
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                                std::chrono::steady_clock::now());
        if (left.count() <= 0) return done();
        while (wl_display_prepare_read(s.display) != 0) wl_display_dispatch_pending(s.display);
        // By now wl_display_prepare_read has succeeded, which requires the queue to be empty and
        // must be matched by a read or a cancel. The poll lasts at most 50 ms, so `done` is tried
        // again regularly even when the compositor sends nothing.
        pollfd descriptor{.fd = wl_display_get_fd(s.display), .events = POLLIN, .revents = 0};
        // Waits on the compositor's events with the test's bound, as the X11 tests wait on the server's.
        if (::poll(&descriptor, 1, static_cast<int>(std::min<long long>(left.count(), 50))) > 0) {
            // Reading only queues the events; their callbacks run in the dispatch at the top of
            // the next pass.
            if (wl_display_read_events(s.display) < 0) {
                s.problem = "the compositor closed the connection";
                return done();
            }
        } else {
            // Nothing came in this slice, so the announced read is withdrawn before the loop
            // prepares a new one.
            wl_display_cancel_read(s.display);
        }
    }
}

} // namespace corvane::test
