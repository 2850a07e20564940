// A Wayland program of the tests' own: one full-screen window that logs, one line each on standard
// output, the keys, buttons and scroll steps it receives. Run by the Wayland tests inside the
// compositor scripts/with-wayland starts; it ends when its standard input closes.
//
//   ready                        the window is up (configured and drawn)
//   keyboard | pointer           the seat gained that device and the window listens to it
//   keyboard enter | pointer enter   it has the focus of that device
//   press T Control+Shift        a key, named by its key symbol, with the modifiers held before it
//   release T Control+Shift
//   button 1 down at 100,120     a button (1 left, 2 middle, 3 right) at a point of the window
//   button 1 up at 100,120
//   scroll up | down | left | right   one wheel step
//   closed                       the compositor asked the window to close; the client ends
//   size 640x800                 with --sizes: the size the window took (at each configure)
//
// Options: --app-id ID (else "corvane-test-client"), --title TEXT, --sizes, --windowed (a 640×480 window
// the compositor places, not a full-screen one).
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <linux/input-event-codes.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include "xdg-shell-client-protocol.h"

namespace {

// The state shared by all callbacks. Each listener that needs it gets its address as the data
// pointer, so the object must stay in place while events are dispatched; main keeps it on its
// stack until the end. The pointers stay null until the matching global, device or keymap arrives,
// and main releases them.
struct Client {
    bool sayingSizes = false;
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
    // Zero until the compositor names a size; surfaceConfigure then falls back to 640 by 480.
    int width = 0;
    int height = 0;
    bool ready = false;
    bool closed = false;
    xkb_context* context = nullptr;
    xkb_keymap* keymap = nullptr;
    xkb_state* state = nullptr;
    // The last known pointer position in window coordinates. Button events carry no position, so
    // pointerButton reads it from here.
    double pointerX = 0;
    double pointerY = 0;
};

// Flushes after each line because output to a pipe is otherwise held back in a block, and a test
// waiting for a line would not see it in time.
void say(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

// The modifiers a key event's state holds, as the X tests' client writes them.
std::string heldModifiers(xkb_state* state) {
    // The order here is the order in the output, so Shift and Control held together read
    // "Control+Shift", whichever was pressed first.
    constexpr std::array<std::pair<const char*, const char*>, 4> names{{{XKB_MOD_NAME_CTRL, "Control"},
                                                                        {XKB_MOD_NAME_ALT, "Alt"},
                                                                        {XKB_MOD_NAME_SHIFT, "Shift"},
                                                                        {XKB_MOD_NAME_LOGO, "Super"}}};
    std::string held;
    for (const auto& [modifier, name] : names) {
        // The call answers 1 for active, 0 for inactive and -1 for a modifier the keymap does not
        // know; the last two are both skipped.
        if (xkb_state_mod_name_is_active(state, modifier, XKB_STATE_MODS_EFFECTIVE) <= 0) continue;
        held += (held.empty() ? "" : "+") + std::string(name);
    }
    return held;
}

// A white picture the size of the window, in shared memory.
wl_buffer* drawnBuffer(Client& client) {
    // XRGB8888 takes four bytes a pixel, so a 640 by 480 window has a stride of 2560 and a size of
    // 1228800 bytes.
    const int stride = client.width * 4;
    const int size = stride * client.height;
    const int file = memfd_create("corvane-test-client", MFD_CLOEXEC);
    // A new memfd is empty; it must be given its length before the mapping is written to.
    if (file < 0 || ftruncate(file, size) != 0) return nullptr;
    void* pixels = mmap(nullptr, static_cast<std::size_t>(size), PROT_READ | PROT_WRITE, MAP_SHARED, file, 0);
    if (pixels == MAP_FAILED) return nullptr;
    // All bytes 0xff make each pixel white; the fourth byte is unused in this format.
    std::memset(pixels, 0xff, static_cast<std::size_t>(size));
    munmap(pixels, static_cast<std::size_t>(size));
    wl_shm_pool* pool = wl_shm_create_pool(client.shm, file, size);
    wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, client.width, client.height, stride, WL_SHM_FORMAT_XRGB8888);
    // The buffer keeps the pool's memory alive on the compositor's side, and libwayland duplicated
    // the descriptor when it queued the request, so pool and file can both go now.
    wl_shm_pool_destroy(pool);
    close(file);
    return buffer;
}

// Receives the keymap as text in a file descriptor that the client must close, which happens on
// each path. keyEvent prints nothing until this has succeeded once.
void keymapEvent(void* data, wl_keyboard*, std::uint32_t format, int file, std::uint32_t size) {
    auto& client = *static_cast<Client*>(data);
    if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1) {
        close(file);
        return;
    }
    void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, file, 0);
    // The mapping stays valid without the descriptor.
    close(file);
    if (text == MAP_FAILED) return;
    xkb_keymap* keymap = xkb_keymap_new_from_string(client.context, static_cast<const char*>(text),
                                                    XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
    munmap(text, size);
    if (!keymap) {
        say("keymap refused");
        return;
    }
    // The old pair is released only once the new keymap has compiled, so a refused one leaves the
    // previous keymap in use. The new state starts with no modifiers held until modifiersEvent
    // fills it.
    if (client.state) xkb_state_unref(client.state);
    if (client.keymap) xkb_keymap_unref(client.keymap);
    client.keymap = keymap;
    client.state = xkb_state_new(keymap);
}

void keyboardEnter(void*, wl_keyboard*, std::uint32_t, wl_surface*, wl_array*) { say("keyboard enter"); }
void keyboardLeave(void*, wl_keyboard*, std::uint32_t, wl_surface*) { say("keyboard leave"); }

void keyEvent(void* data, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t key, std::uint32_t pressed) {
    auto& client = *static_cast<Client*>(data);
    if (!client.state) return;
    std::array<char, 64> name{};
    // Wayland sends Linux event codes, and XKB key codes are 8 higher: KEY_A is 30 there and 38
    // here. The symbol follows the current modifiers, so the T key gives "T" with Shift and "t"
    // without on a US layout.
    xkb_keysym_get_name(xkb_state_key_get_one_sym(client.state, key + 8), name.data(), name.size());
    // A key event does not change the state here; only modifiersEvent does. A key is therefore
    // named with the modifiers last reported before it.
    const std::string held = heldModifiers(client.state);
    say(std::string(pressed == WL_KEYBOARD_KEY_STATE_PRESSED ? "press " : "release ") + name.data() +
        (held.empty() ? "" : " " + held));
}

void modifiersEvent(void* data, wl_keyboard*, std::uint32_t, std::uint32_t depressed, std::uint32_t latched,
                    std::uint32_t locked, std::uint32_t group) {
    auto& client = *static_cast<Client*>(data);
    // The compositor does the modifier tracking and sends finished masks. The group goes in as the
    // locked layout, with the depressed and latched layouts left at 0.
    if (client.state) xkb_state_update_mask(client.state, depressed, latched, locked, 0, 0, group);
}

// Has nothing to do but must exist: libwayland aborts when an event arrives for a null handler.
// The same holds for the other empty handlers below.
void repeatInfo(void*, wl_keyboard*, std::int32_t, std::int32_t) {}

constexpr wl_keyboard_listener keyboardListener{.keymap = keymapEvent,
                                                .enter = keyboardEnter,
                                                .leave = keyboardLeave,
                                                .key = keyEvent,
                                                .modifiers = modifiersEvent,
                                                .repeat_info = repeatInfo};

void pointerEnter(void* data, wl_pointer*, std::uint32_t, wl_surface*, wl_fixed_t x, wl_fixed_t y) {
    auto& client = *static_cast<Client*>(data);
    // The entry point counts as a position too, since a button may follow without any motion
    // between.
    client.pointerX = wl_fixed_to_double(x);
    client.pointerY = wl_fixed_to_double(y);
    say("pointer enter");
}
void pointerLeave(void*, wl_pointer*, std::uint32_t, wl_surface*) { say("pointer leave"); }
void pointerMotion(void* data, wl_pointer*, std::uint32_t, wl_fixed_t x, wl_fixed_t y) {
    auto& client = *static_cast<Client*>(data);
    client.pointerX = wl_fixed_to_double(x);
    client.pointerY = wl_fixed_to_double(y);
}
void pointerButton(void* data, wl_pointer*, std::uint32_t, std::uint32_t, std::uint32_t button, std::uint32_t state) {
    auto& client = *static_cast<Client*>(data);
    // Any other button is reported as 0.
    const int number = button == BTN_LEFT ? 1 : button == BTN_MIDDLE ? 2 : button == BTN_RIGHT ? 3 : 0;
    // The cast drops the fraction of the fixed-point position, so 100.75 prints as 100.
    say("button " + std::to_string(number) + (state == WL_POINTER_BUTTON_STATE_PRESSED ? " down" : " up") + " at " +
        std::to_string(static_cast<int>(client.pointerX)) + "," + std::to_string(static_cast<int>(client.pointerY)));
}
// Scroll distances are left out; wheel steps are counted in pointerAxisDiscrete, and printing both
// would report a step twice.
void pointerAxis(void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {}
void pointerFrame(void*, wl_pointer*) {}
void pointerAxisSource(void*, wl_pointer*, std::uint32_t) {}
void pointerAxisStop(void*, wl_pointer*, std::uint32_t, std::uint32_t) {}
void pointerAxisDiscrete(void*, wl_pointer*, std::uint32_t axis, std::int32_t steps) {
    const bool vertical = axis == WL_POINTER_AXIS_VERTICAL_SCROLL;
    const char* direction = vertical ? (steps < 0 ? "up" : "down") : (steps < 0 ? "left" : "right");
    // One event may hold several steps: -3 on the vertical axis prints "scroll up" three times,
    // and 0 prints nothing.
    for (int i = 0; i < std::abs(steps); ++i) say(std::string("scroll ") + direction);
}

// axis_value120 may stay null because it exists only from seat version 8, and global binds the
// seat at version 5 at most.
constexpr wl_pointer_listener pointerListener{.enter = pointerEnter,
                                              .leave = pointerLeave,
                                              .motion = pointerMotion,
                                              .button = pointerButton,
                                              .axis = pointerAxis,
                                              .frame = pointerFrame,
                                              .axis_source = pointerAxisSource,
                                              .axis_stop = pointerAxisStop,
                                              .axis_discrete = pointerAxisDiscrete,
                                              .axis_value120 = nullptr};

// A headless seat has no keyboard until the first virtual one appears: bind each device when it
// does.
void seatCapabilities(void* data, wl_seat* seat, std::uint32_t capabilities) {
    auto& client = *static_cast<Client*>(data);
    // This event comes again whenever the set of devices changes, so the null checks keep a device
    // from being bound and announced twice.
    if ((capabilities & WL_SEAT_CAPABILITY_KEYBOARD) && !client.keyboard) {
        client.keyboard = wl_seat_get_keyboard(seat);
        wl_keyboard_add_listener(client.keyboard, &keyboardListener, &client);
        say("keyboard");
    }
    if ((capabilities & WL_SEAT_CAPABILITY_POINTER) && !client.pointer) {
        client.pointer = wl_seat_get_pointer(seat);
        wl_pointer_add_listener(client.pointer, &pointerListener, &client);
        say("pointer");
    }
}
void seatName(void*, wl_seat*, const char*) {}
constexpr wl_seat_listener seatListener{.capabilities = seatCapabilities, .name = seatName};

// The compositor may take a window for hung if its pings go unanswered.
void ping(void*, xdg_wm_base* shell, std::uint32_t serial) { xdg_wm_base_pong(shell, serial); }
constexpr xdg_wm_base_listener shellListener{.ping = ping};

// Only notes the size; surfaceConfigure, whose event closes the configure sequence, draws with it.
// A zero width or height leaves the choice to the client, so the size already held stays.
void toplevelConfigure(void* data, xdg_toplevel*, std::int32_t width, std::int32_t height, wl_array*) {
    auto& client = *static_cast<Client*>(data);
    if (width > 0 && height > 0) {
        client.width = width;
        client.height = height;
    }
}
void toplevelClose(void* data, xdg_toplevel*) {
    say("closed");
    // Ends the loop in main once the current dispatch returns.
    static_cast<Client*>(data)->closed = true;
}
// The null handlers belong to later versions of xdg_wm_base; global binds version 1, which never
// sends them.
constexpr xdg_toplevel_listener toplevelListener{.configure = toplevelConfigure,
                                                 .close = toplevelClose,
                                                 .configure_bounds = nullptr,
                                                 .wm_capabilities = nullptr};

// Answers each configure with a fresh picture of the current size. The acknowledgement has to come
// before the commit that responds to it, and no buffer may be attached before the first configure.
void surfaceConfigure(void* data, xdg_surface* shellSurface, std::uint32_t serial) {
    auto& client = *static_cast<Client*>(data);
    xdg_surface_ack_configure(shellSurface, serial);
    if (client.width <= 0 || client.height <= 0) {
        client.width = 640;
        client.height = 480;
    }
    if (client.buffer) wl_buffer_destroy(client.buffer);
    client.buffer = drawnBuffer(client);
    // Attach and damage only set pending state; the commit applies both at once.
    wl_surface_attach(client.surface, client.buffer, 0, 0);
    wl_surface_damage(client.surface, 0, 0, client.width, client.height);
    wl_surface_commit(client.surface);
    // Later configures redraw but do not repeat the line, so a test can wait for "ready" exactly
    // once.
    if (!client.ready) {
        client.ready = true;
        say("ready");
    }
    if (client.sayingSizes) say("size " + std::to_string(client.width) + "x" + std::to_string(client.height));
}
constexpr xdg_surface_listener surfaceListener{.configure = surfaceConfigure};

// Called once for each object the compositor offers, during the roundtrip in main. It picks by
// interface name and binds those the client needs; other globals are passed over.
void global(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version) {
    auto& client = *static_cast<Client*>(data);
    const std::string named = interface;
    if (named == wl_compositor_interface.name) {
        // Binding above the advertised version is a protocol error, hence the minimum: an offer of
        // 6 gives 4, an offer of 3 gives 3.
        client.compositor = static_cast<wl_compositor*>(
            wl_registry_bind(registry, name, &wl_compositor_interface, std::min(version, 4u)));
    } else if (named == wl_shm_interface.name) {
        client.shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    } else if (named == xdg_wm_base_interface.name) {
        client.shell = static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
        xdg_wm_base_add_listener(client.shell, &shellListener, &client);
    } else if (named == wl_seat_interface.name && !client.seat) {
        // Only the first seat is used. Version 5 is where the wheel step events begin, and the cap
        // keeps out later events that have no handler.
        client.seat = static_cast<wl_seat*>(
            wl_registry_bind(registry, name, &wl_seat_interface, std::min(version, 5u)));
        wl_seat_add_listener(client.seat, &seatListener, &client);
    }
}
void globalRemove(void*, wl_registry*, std::uint32_t) {}
constexpr wl_registry_listener registryListener{.global = global, .global_remove = globalRemove};

} // namespace

// Binds the globals, sets up the window, then prints events from the loop until the window or an
// input closes. Returns 2 for bad options, 1 when the display or a needed global is absent, and 0
// otherwise.
int main(int argc, char* argv[]) {
    std::string appId = "corvane-test-client";
    std::string title = "Corvane test client";
    bool windowed = false;
    bool sizes = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        if (option == "--windowed") {
            windowed = true;
        } else if (option == "--app-id" && i + 1 < argc) {
            appId = argv[++i];
        } else if (option == "--title" && i + 1 < argc) {
            title = argv[++i];
        } else if (option == "--sizes") {
            sizes = true;
        } else {
            // Also reached when --app-id or --title comes last, with no value after it.
            std::fprintf(stderr, "usage: wayland-test-client [--app-id ID] [--title TEXT] [--sizes] [--windowed]\n");
            return 2;
        }
    }
    Client client;
    client.sayingSizes = sizes;
    client.context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    // Null selects the display named by the environment.
    client.display = wl_display_connect(nullptr);
    if (!client.display || !client.context) {
        std::fprintf(stderr, "wayland-test-client: no Wayland display\n");
        return 1;
    }
    client.registry = wl_display_get_registry(client.display);
    wl_registry_add_listener(client.registry, &registryListener, &client);
    // Waits until the compositor has handled the registry request, so that global has run for each
    // offer before the check below. A seat is not required; its devices are announced later, from
    // the loop.
    wl_display_roundtrip(client.display);
    if (!client.compositor || !client.shm || !client.shell) {
        std::fprintf(stderr, "wayland-test-client: the compositor lacks wl_compositor, wl_shm or xdg_wm_base\n");
        return 1;
    }
    client.surface = wl_compositor_create_surface(client.compositor);
    client.shellSurface = xdg_wm_base_get_xdg_surface(client.shell, client.surface);
    xdg_surface_add_listener(client.shellSurface, &surfaceListener, &client);
    client.toplevel = xdg_surface_get_toplevel(client.shellSurface);
    xdg_toplevel_add_listener(client.toplevel, &toplevelListener, &client);
    xdg_toplevel_set_title(client.toplevel, title.c_str());
    xdg_toplevel_set_app_id(client.toplevel, appId.c_str());
    // Full screen unless asked otherwise: a point of the window is the same point of the screen.
    if (!windowed) xdg_toplevel_set_fullscreen(client.toplevel, nullptr);
    // This commit has no buffer on purpose: it asks for the first configure, and surfaceConfigure
    // then attaches the picture.
    wl_surface_commit(client.surface);
    // Until the compositor goes or standard input closes.
    std::array<pollfd, 2> watched{pollfd{.fd = wl_display_get_fd(client.display), .events = POLLIN, .revents = 0},
                                  pollfd{.fd = STDIN_FILENO, .events = POLLIN, .revents = 0}};
    // Each turn first dispatches events already queued, as prepare_read refuses while any wait;
    // sleeping in poll with events queued could leave them unseen.
    while (!client.closed) {
        while (wl_display_prepare_read(client.display) != 0) wl_display_dispatch_pending(client.display);
        // Requests sit in a local buffer until flushed; without this the compositor might never
        // see what the loop is waiting on.
        wl_display_flush(client.display);
        if (poll(watched.data(), watched.size(), -1) < 0) {
            // A successful prepare_read must be matched by read_events or cancel_read, so each way
            // out of the poll does one of them. A poll cut short by a signal is simply tried
            // again.
            wl_display_cancel_read(client.display);
            continue;
        }
        if (watched[0].revents & POLLIN) {
            if (wl_display_read_events(client.display) < 0) break;
        } else {
            wl_display_cancel_read(client.display);
        }
        if (wl_display_dispatch_pending(client.display) < 0) break;
        // Tested after the dispatch, so events that arrived just before the connection closed are
        // still printed.
        if (watched[0].revents & (POLLHUP | POLLERR)) break;
        // Any flag counts, since a closed pipe may report only a hang-up. The read then returns 0
        // and ends the loop, while actual input is read and thrown away.
        if (watched[1].revents) {
            std::array<char, 256> ignored{};
            if (read(STDIN_FILENO, ignored.data(), ignored.size()) <= 0) break;
        }
    }
    // Everything it made goes before the end, so that the leak check at its end has nothing to say.
    if (client.keyboard) wl_keyboard_destroy(client.keyboard);
    if (client.pointer) wl_pointer_destroy(client.pointer);
    if (client.buffer) wl_buffer_destroy(client.buffer);
    // The protocol wants the role object gone before its xdg_surface, that before the wl_surface,
    // and the shell only after its surfaces.
    xdg_toplevel_destroy(client.toplevel);
    xdg_surface_destroy(client.shellSurface);
    wl_surface_destroy(client.surface);
    if (client.seat) wl_seat_destroy(client.seat);
    xdg_wm_base_destroy(client.shell);
    wl_shm_destroy(client.shm);
    wl_compositor_destroy(client.compositor);
    wl_registry_destroy(client.registry);
    // Comes after the objects above, which all belong to this connection.
    wl_display_disconnect(client.display);
    // State and keymap are null if no usable keymap ever came.
    if (client.state) xkb_state_unref(client.state);
    if (client.keymap) xkb_keymap_unref(client.keymap);
    xkb_context_unref(client.context);
    return 0;
}
