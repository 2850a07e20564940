// The compositor's side only: the server headers do not mix with the client's in one file.
#include "ForeignToplevelCompositor.h"

#include <wayland-server.h>

#include "wlr-foreign-toplevel-management-unstable-v1-server-protocol.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace corvane::test {

namespace {

// One listed window. It lives in the server's map, whose nodes never move, so its address can
// serve as the user data of its handle.
struct Window {
    ForeignToplevelCompositor::Server* server = nullptr;
    int number = 0;
    // Null once the client has destroyed it or gone away; the calls that take a window number
    // check this before sending.
    wl_resource* handle = nullptr;
    std::vector<std::uint32_t> states;
};

} // namespace

// The windows, the list and the outputs are touched on the compositor's thread while it runs, and
// other threads get there through run. The mutex guards the work queue, its counters and the noted
// requests.
struct ForeignToplevelCompositor::Server {
    wl_display* display = nullptr;
    wl_event_loop* loop = nullptr;
    wl_event_source* wakeSource = nullptr;
    int wake = -1;
    std::string socket;
    std::uint32_t managerVersion = 0;
    wl_resource* manager = nullptr;
    std::vector<wl_resource*> outputs;
    std::map<int, Window> windows;
    // Only grows, so no number is given out twice. The first window is 1, which leaves 0 to mean
    // that none was opened.
    int lastWindow = 0;
    std::vector<std::string> requests;
    bool stopping = false;
    std::thread thread;
    // Work for the compositor's thread, and whether the last of it is done.
    std::mutex mutex;
    std::condition_variable finished;
    std::vector<std::function<void()>> work;
    // Totals since the start, not the queue's length. With done at 3, tasks 4 and 5 taken in one
    // batch bring it to 5, which frees both of their callers.
    std::uint64_t queued = 0;
    std::uint64_t done = 0;

    // Runs `task` on the compositor's thread and waits, at most five seconds, until it ran.
    void run(std::function<void()> task) {
        // Held until wait_for releases it, so the task cannot finish and notify before the wait
        // has begun. This must not be called on the compositor's thread, which would wait for
        // itself until the time is up.
        std::unique_lock lock(mutex);
        work.push_back(std::move(task));
        const std::uint64_t mine = ++queued;
        const std::uint64_t one = 1;
        // The write makes the descriptor readable, which ends the thread's blocking dispatch.
        // Without a descriptor it fails, and the call returns with the task not run.
        if (::write(wake, &one, sizeof one) < 0) return;
        finished.wait_for(lock, std::chrono::seconds(5), [&] { return done >= mine; });
    }

    static int woken(int descriptor, std::uint32_t, void* data) {
        auto* self = static_cast<Server*>(data);
        std::uint64_t count = 0;
        // Reading sets the eventfd's count back to zero, so several writes can arrive as one wake.
        // The swap below therefore takes everything queued, not one task.
        if (::read(descriptor, &count, sizeof count) < 0) return 0;
        std::vector<std::function<void()>> tasks;
        {
            // Tasks are taken out under the lock but run without it, so other threads can queue
            // work or read the requests meanwhile.
            std::lock_guard lock(self->mutex);
            tasks.swap(self->work);
        }
        for (auto& task : tasks) task();
        // Flushed before the tasks count as done, so that a caller of run does not go on while its
        // events still sit in the buffer.
        wl_display_flush_clients(self->display);
        {
            std::lock_guard lock(self->mutex);
            self->done += tasks.size();
        }
        self->finished.notify_all();
        return 0;
    }

    // Runs on the compositor's thread while a test may be reading the list, hence the lock. An
    // entry is the request and the window's number, such as "activate 2".
    void note(const std::string& request, const Window& window) {
        std::lock_guard lock(mutex);
        requests.push_back(request + " " + std::to_string(window.number));
    }

    // Packs the states as 32-bit values: two states make an array of eight bytes, none an empty
    // one. The done that makes the client apply them is left to the caller.
    void sendStates(Window& window) {
        wl_array array;
        wl_array_init(&array);
        for (std::uint32_t state : window.states) {
            auto* slot = static_cast<std::uint32_t*>(wl_array_add(&array, sizeof state));
            *slot = state;
        }
        zwlr_foreign_toplevel_handle_v1_send_state(window.handle, &array);
        wl_array_release(&array);
    }

    // A request a compositor answers with the window's next state.
    void restate(Window& window, std::uint32_t state, bool on) {
        // Erased first, so a state that is already on is not listed twice. Turning off a state
        // that is not there still sends the unchanged list and a done.
        std::erase(window.states, state);
        if (on) window.states.push_back(state);
        sendStates(window);
        zwlr_foreign_toplevel_handle_v1_send_done(window.handle);
    }

    // Moves the activated state to the chosen window. The windows that had it are told first, so
    // the client does not see two active ones in between; those without it get no event.
    void activate(Window& chosen) {
        for (auto& [number, window] : windows) {
            if (&window == &chosen || !window.handle) continue;
            if (std::erase(window.states, static_cast<std::uint32_t>(activated)) == 0) continue;
            sendStates(window);
            zwlr_foreign_toplevel_handle_v1_send_done(window.handle);
        }
        // Activating also brings back a minimized window. Erasing here, before restate sends, lets
        // one state event carry both changes.
        std::erase(chosen.states, static_cast<std::uint32_t>(minimized));
        restate(chosen, activated, true);
    }
};

namespace {

using Server = ForeignToplevelCompositor::Server;

Window& windowOf(wl_resource* resource) { return *static_cast<Window*>(wl_resource_get_user_data(resource)); }
// Every resource but a window's has the compositor as its data.
Server& serverOf(wl_resource* resource) { return *static_cast<Server*>(wl_resource_get_user_data(resource)); }

// Only noted: the states stay as they are until a test sends others, whereas minimizing and full
// screen are answered at once.
void setMaximized(wl_client*, wl_resource* resource) {
    windowOf(resource).server->note("set_maximized", windowOf(resource));
}
void unsetMaximized(wl_client*, wl_resource* resource) {
    windowOf(resource).server->note("unset_maximized", windowOf(resource));
}
void setMinimized(wl_client*, wl_resource* resource) {
    windowOf(resource).server->note("set_minimized", windowOf(resource));
    windowOf(resource).server->restate(windowOf(resource), ForeignToplevelCompositor::minimized, true);
}
void unsetMinimized(wl_client*, wl_resource* resource) {
    windowOf(resource).server->note("unset_minimized", windowOf(resource));
    windowOf(resource).server->restate(windowOf(resource), ForeignToplevelCompositor::minimized, false);
}
void activateWindow(wl_client*, wl_resource* resource, wl_resource*) {
    windowOf(resource).server->note("activate", windowOf(resource));
    windowOf(resource).server->activate(windowOf(resource));
}
// The handle outlives the closed event: it stays until the client destroys it.
void closeWindow(wl_client*, wl_resource* resource) {
    windowOf(resource).server->note("close", windowOf(resource));
    zwlr_foreign_toplevel_handle_v1_send_closed(resource);
}
void setRectangle(wl_client*, wl_resource*, wl_resource*, std::int32_t, std::int32_t, std::int32_t, std::int32_t) {}
void destroyHandle(wl_client*, wl_resource* resource) { wl_resource_destroy(resource); }
void setFullscreen(wl_client*, wl_resource* resource, wl_resource*) {
    windowOf(resource).server->note("set_fullscreen", windowOf(resource));
    windowOf(resource).server->restate(windowOf(resource), ForeignToplevelCompositor::fullScreen, true);
}
void unsetFullscreen(wl_client*, wl_resource* resource) {
    windowOf(resource).server->note("unset_fullscreen", windowOf(resource));
    windowOf(resource).server->restate(windowOf(resource), ForeignToplevelCompositor::fullScreen, false);
}
const struct zwlr_foreign_toplevel_handle_v1_interface handleRequests {
    .set_maximized = setMaximized, .unset_maximized = unsetMaximized, .set_minimized = setMinimized,
    .unset_minimized = unsetMinimized, .activate = activateWindow, .close = closeWindow, .set_rectangle = setRectangle,
    .destroy = destroyHandle, .set_fullscreen = setFullscreen, .unset_fullscreen = unsetFullscreen
};
// Runs however the handle ends, by the client's request or along with the client. The Window stays
// in the map, so later sends find a null handle and do nothing.
void handleGone(wl_resource* resource) { windowOf(resource).handle = nullptr; }

void stopList(wl_client*, wl_resource* resource) {
    zwlr_foreign_toplevel_manager_v1_send_finished(resource);
    auto& server = serverOf(resource);
    // Destroying the resource also runs managerGone, which then finds nothing left to clear.
    if (server.manager == resource) server.manager = nullptr;
    wl_resource_destroy(resource);
}
const struct zwlr_foreign_toplevel_manager_v1_interface managerRequests { .stop = stopList };
void managerGone(wl_resource* resource) {
    auto& server = serverOf(resource);
    // The pointer holds the list bound last; the comparison keeps the end of an older list from
    // clearing it.
    if (server.manager == resource) server.manager = nullptr;
}

void bindManager(wl_client* client, void* data, std::uint32_t version, std::uint32_t id) {
    auto* server = static_cast<Server*>(data);
    wl_resource* resource = wl_resource_create(client, &zwlr_foreign_toplevel_manager_v1_interface,
                                               static_cast<int>(version), id);
    wl_resource_set_implementation(resource, &managerRequests, server, managerGone);
    // A later bind replaces this one, and windows already open are not announced again on it.
    server->manager = resource;
}

void releaseOutput(wl_client*, wl_resource* resource) { wl_resource_destroy(resource); }
const struct wl_output_interface outputRequests { .release = releaseOutput };
// Keeps open from sending an output_enter for an output that no longer exists.
void outputGone(wl_resource* resource) { std::erase(serverOf(resource).outputs, resource); }

void bindOutput(wl_client* client, void* data, std::uint32_t version, std::uint32_t id) {
    auto* server = static_cast<Server*>(data);
    wl_resource* resource = wl_resource_create(client, &wl_output_interface, static_cast<int>(version), id);
    wl_resource_set_implementation(resource, &outputRequests, server, outputGone);
    server->outputs.push_back(resource);
    wl_output_send_geometry(resource, 0, 0, 300, 200, WL_OUTPUT_SUBPIXEL_UNKNOWN, "fake", "fake",
                            WL_OUTPUT_TRANSFORM_NORMAL);
    wl_output_send_mode(resource, WL_OUTPUT_MODE_CURRENT, 1280, 800, 60000);
    // A client must not get events newer than the version it bound: one that bound version 3 gets
    // the done but no name. The done comes last because it closes the description.
    if (version >= WL_OUTPUT_NAME_SINCE_VERSION) wl_output_send_name(resource, "FAKE-1");
    if (version >= WL_OUTPUT_DONE_SINCE_VERSION) wl_output_send_done(resource);
}

// The seat announces no capabilities, so clients are told of no devices, and these handlers only
// fill the request table.
void getPointer(wl_client*, wl_resource*, std::uint32_t) {}
void getKeyboard(wl_client*, wl_resource*, std::uint32_t) {}
void getTouch(wl_client*, wl_resource*, std::uint32_t) {}
void releaseSeat(wl_client*, wl_resource* resource) { wl_resource_destroy(resource); }
const struct wl_seat_interface seatRequests {
    .get_pointer = getPointer, .get_keyboard = getKeyboard, .get_touch = getTouch, .release = releaseSeat
};

void bindSeat(wl_client* client, void*, std::uint32_t version, std::uint32_t id) {
    wl_resource* resource = wl_resource_create(client, &wl_seat_interface, static_cast<int>(version), id);
    // The seat has no user data, so its handlers must not look up the server through the resource.
    wl_resource_set_implementation(resource, &seatRequests, nullptr, nullptr);
}

} // namespace

ForeignToplevelCompositor::ForeignToplevelCompositor(std::uint32_t managerVersion)
    : server_(std::make_unique<Server>()) {
    Server& server = *server_;
    server.managerVersion = managerVersion;
    server.display = wl_display_create();
    const char* socket = wl_display_add_socket_auto(server.display);
    // Without a socket no thread starts and the wake descriptor stays -1: socketName is empty, and
    // the destructor skips the steps for both.
    if (!socket) return;
    server.socket = socket;
    server.loop = wl_display_get_event_loop(server.display);
    server.wake = eventfd(0, EFD_CLOEXEC);
    server.wakeSource = wl_event_loop_add_fd(server.loop, server.wake, WL_EVENT_READABLE, Server::woken, &server);
    wl_global_create(server.display, &wl_output_interface, 4, &server, bindOutput);
    wl_global_create(server.display, &wl_seat_interface, 1, &server, bindSeat);
    wl_global_create(server.display, &zwlr_foreign_toplevel_manager_v1_interface, static_cast<int>(managerVersion),
                     &server, bindManager);
    // Started last, once the globals and the wake source are in place. The dispatch blocks without
    // a limit, so stopping takes a wake: the destructor's task sets the flag inside the dispatch,
    // on this same thread, and the loop sees it right after.
    server.thread = std::thread([&server] {
        while (!server.stopping) {
            wl_event_loop_dispatch(server.loop, -1);
            wl_display_flush_clients(server.display);
        }
    });
}

ForeignToplevelCompositor::~ForeignToplevelCompositor() {
    Server& server = *server_;
    if (server.thread.joinable()) {
        server.run([&server] { server.stopping = true; });
        server.thread.join();
    }
    if (server.wakeSource) wl_event_source_remove(server.wakeSource);
    if (server.wake >= 0) ::close(server.wake);
    // The thread has been joined by now, so this one may touch the display. Destroying the clients
    // runs handleGone, outputGone and managerGone, which use the server and its windows, so both
    // must still exist.
    wl_display_destroy_clients(server.display);
    wl_display_destroy(server.display);
}

const std::string& ForeignToplevelCompositor::socketName() const { return server_->socket; }

// The version the client chose, which can be lower than the one offered; 0 while no list is bound.
std::uint32_t ForeignToplevelCompositor::boundVersion() {
    std::uint32_t version = 0;
    server_->run([&] {
        if (server_->manager) version = static_cast<std::uint32_t>(wl_resource_get_version(server_->manager));
    });
    return version;
}

int ForeignToplevelCompositor::open(const std::string& appId, const std::string& title,
                                    const std::vector<std::uint32_t>& states) {
    int number = 0;
    server_->run([&] {
        Server& server = *server_;
        if (!server.manager) return;
        number = ++server.lastWindow;
        Window& window = server.windows[number];
        window.server = &server;
        window.number = number;
        window.states = states;
        // Id 0 lets the library pick an id on the server's side, as no client request asked for
        // this object. The toplevel event must then introduce the handle before other events use
        // it.
        window.handle = wl_resource_create(wl_resource_get_client(server.manager),
                                           &zwlr_foreign_toplevel_handle_v1_interface,
                                           wl_resource_get_version(server.manager), 0);
        wl_resource_set_implementation(window.handle, &handleRequests, &window, handleGone);
        zwlr_foreign_toplevel_manager_v1_send_toplevel(server.manager, window.handle);
        zwlr_foreign_toplevel_handle_v1_send_title(window.handle, title.c_str());
        zwlr_foreign_toplevel_handle_v1_send_app_id(window.handle, appId.c_str());
        // Covers the outputs bound so far; one bound later is not announced for this window.
        for (wl_resource* output : server.outputs)
            zwlr_foreign_toplevel_handle_v1_send_output_enter(window.handle, output);
        server.sendStates(window);
        zwlr_foreign_toplevel_handle_v1_send_done(window.handle);
    });
    return number;
}

void ForeignToplevelCompositor::sendTitle(int window, const std::string& title, bool done) {
    server_->run([&] {
        // An unknown number gets an empty entry here, whose null handle ends the call without an
        // event.
        Window& known = server_->windows[window];
        if (!known.handle) return;
        zwlr_foreign_toplevel_handle_v1_send_title(known.handle, title.c_str());
        if (done) zwlr_foreign_toplevel_handle_v1_send_done(known.handle);
    });
}

// Sends the bytes as given, so the length need not be a multiple of a state's four bytes. The
// window's own states are left alone, and the next restate starts from those.
void ForeignToplevelCompositor::sendStateBytes(int window, const std::string& bytes, bool done) {
    server_->run([&] {
        Window& known = server_->windows[window];
        if (!known.handle) return;
        wl_array array;
        wl_array_init(&array);
        std::memcpy(wl_array_add(&array, bytes.size()), bytes.data(), bytes.size());
        zwlr_foreign_toplevel_handle_v1_send_state(known.handle, &array);
        wl_array_release(&array);
        if (done) zwlr_foreign_toplevel_handle_v1_send_done(known.handle);
    });
}

void ForeignToplevelCompositor::sendStates(int window, const std::vector<std::uint32_t>& states, bool done) {
    server_->run([&] {
        Window& known = server_->windows[window];
        if (!known.handle) return;
        // Kept, so that later requests such as set_minimized build on these states.
        known.states = states;
        server_->sendStates(known);
        if (done) zwlr_foreign_toplevel_handle_v1_send_done(known.handle);
    });
}

void ForeignToplevelCompositor::sendDone(int window) {
    server_->run([&] {
        Window& known = server_->windows[window];
        if (known.handle) zwlr_foreign_toplevel_handle_v1_send_done(known.handle);
    });
}

void ForeignToplevelCompositor::sendClosed(int window) {
    server_->run([&] {
        Window& known = server_->windows[window];
        if (known.handle) zwlr_foreign_toplevel_handle_v1_send_closed(known.handle);
    });
}

void ForeignToplevelCompositor::finish() {
    server_->run([&] {
        // The compositor destroys the list's object itself after saying so.
        if (!server_->manager) return;
        // Sent first, as a destroyed resource can carry no event. The destroy runs managerGone,
        // which clears the pointer, so open returns 0 until a client binds again.
        zwlr_foreign_toplevel_manager_v1_send_finished(server_->manager);
        wl_resource_destroy(server_->manager);
    });
}

// Copies the list without going through run, so it does not wait for requests that are still on
// their way.
std::vector<std::string> ForeignToplevelCompositor::requests() {
    std::lock_guard lock(server_->mutex);
    return server_->requests;
}

} // namespace corvane::test
