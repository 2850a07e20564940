/*
 * Puts up real X windows with chosen properties and checks what the window manager and the server
 * make of them. Opening a window connects either directly or through a forked relay process, sets
 * the properties, maps the window and hands its Connection to the object; the waits then read
 * events and root properties until a condition holds. Keys and close requests met on the way are
 * stored in the Connection, so no wait loses them for a later call. The same binary can also run
 * as a separate window program or as a churn of windows, chosen by a command line switch before
 * main starts.
 */
#include "TestXWindow.h"

#include "TestXClient.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#undef Status
#undef Bool
#undef None

namespace corvane {

namespace {

// A process of its own between a pretend application's X connections and the server. The
// server asks a connection's socket which process opened it, so it takes the relay for the
// application's process, as it takes a real program's own: each pretend application is a
// process the server knows. It listens as display :NUMBER (an abstract socket, which Xlib tries
// first) and carries the bytes both ways until it is killed or the test program ends.
struct Relay {
    // The process the server sees behind the connection, and the child that relayFor checks and
    // reaps.
    pid_t pid = 0;
    std::string display;
};

// Carries the connections that arrive at `listening` to the server's socket. No allocation:
// this runs in a child forked from a program with threads.
[[noreturn]] void relay(int listening, const sockaddr_un& server, socklen_t serverLength) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // Only its own socket: a copy of the test's other connections would keep them open on the
    // server after the test closed them.
    if (::dup2(listening, 3) < 0) std::_Exit(4);
    // Descriptor 3 now holds the listening socket, so everything from 4 up can be closed in one
    // call.
    listening = 3;
    ::close_range(4, ~0u, 0);
    // Fixed arrays take the place of containers because nothing here may allocate. A connection
    // beyond 64 pairs is accepted and closed at once.
    constexpr int most = 64;
    // For each pair, end 0 is the application's connection and end 1 the one to the server.
    int ends[most][2];
    int count = 0;
    static char buffer[1 << 16];
    // Slot 0 is the listening socket and pair i has slots 1 + 2i and 2 + 2i, so pair 2 is watched
    // in slots 5 and 6.
    pollfd watched[1 + 2 * most];
    for (;;) {
        watched[0] = {listening, POLLIN, 0};
        for (int i = 0; i < count; ++i) {
            watched[1 + 2 * i] = {ends[i][0], POLLIN, 0};
            watched[2 + 2 * i] = {ends[i][1], POLLIN, 0};
        }
        if (::poll(watched, static_cast<nfds_t>(1 + 2 * count), -1) < 0) continue;
        // Pairs are only marked during the sweep and removed after it; removing one at once would
        // shift `ends` against the slots of `watched`.
        bool closed[most] = {};
        for (int i = 0; i < count; ++i) {
            for (int side = 0; side < 2 && !closed[i]; ++side) {
                // A hangup or an error is read as well: the read then gives the remaining bytes
                // first, and 0 or an error once nothing is left, which ends the pair.
                if (!(watched[1 + 2 * i + side].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                ssize_t got = ::read(ends[i][side], buffer, sizeof buffer);
                if (got <= 0) {
                    closed[i] = true;
                    break;
                }
                // send may take just a part of the bytes, so it is repeated until all have gone.
                // MSG_NOSIGNAL turns a vanished peer into an error for this pair instead of a
                // SIGPIPE that would end the whole relay.
                for (ssize_t sent = 0; sent < got && !closed[i];) {
                    ssize_t wrote = ::send(ends[i][1 - side], buffer + sent, static_cast<std::size_t>(got - sent),
                                           MSG_NOSIGNAL);
                    if (wrote <= 0) closed[i] = true;
                    sent += wrote > 0 ? wrote : 0;
                }
            }
        }
        // Going backwards, the last pair fills the gap and has already been checked. With three
        // pairs and 0 and 2 closed, pair 2 is dropped, pair 1 stays, then pair 1 moves to place 0
        // and the count is 1.
        for (int i = count - 1; i >= 0; --i) {
            if (!closed[i]) continue;
            ::close(ends[i][0]);
            ::close(ends[i][1]);
            ends[i][0] = ends[--count][0];
            ends[i][1] = ends[count][1];
        }
        // New connections come last, since a pair added earlier would have had no slot in this
        // round's `watched`.
        if (watched[0].revents & POLLIN) {
            int client = ::accept4(listening, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) continue;
            int toServer = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            // Each accepted client needs a server connection of its own; without one it is closed,
            // and the application sees its display fail.
            if (count == most || toServer < 0 ||
                ::connect(toServer, reinterpret_cast<const sockaddr*>(&server), serverLength) != 0) {
                ::close(client);
                if (toServer >= 0) ::close(toServer);
                continue;
            }
            ends[count][0] = client;
            ends[count][1] = toServer;
            ++count;
        }
    }
}

// An abstract socket address "\0NAME".
socklen_t abstractAddress(sockaddr_un& address, const std::string& name) {
    address = sockaddr_un{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path + 1, name.data(), std::min(name.size(), sizeof address.sun_path - 1));
    // The length marks where an abstract name ends, as no terminator does. "/tmp/.X11-unix/X1000"
    // has 20 characters, so with the 2 bytes of the family and the leading null it gives 23.
    return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
}

std::optional<Relay> startRelay(std::string& why) {
    const char* display = std::getenv("DISPLAY");
    // A display with a host name in front is refused, because the relay reaches the server through
    // a local socket.
    if (!display || display[0] != ':') {
        why = "no local X display to relay to (DISPLAY is not \":NUMBER\")";
        return std::nullopt;
    }
    std::string number(display + 1);
    // The screen part is cut off, so ":1.0" leads to the socket of display 1.
    number = number.substr(0, number.find('.'));
    sockaddr_un server{};
    socklen_t serverLength = abstractAddress(server, "/tmp/.X11-unix/X" + number);
    int listening = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listening < 0) {
        why = "no socket for an X relay";
        return std::nullopt;
    }
    // A number already taken makes bind fail and the next one is tried, so test programs running
    // side by side get different displays from 1000 to 1199.
    for (int own = 1000; own < 1200; ++own) {
        sockaddr_un address{};
        socklen_t length = abstractAddress(address, "/tmp/.X11-unix/X" + std::to_string(own));
        if (::bind(listening, reinterpret_cast<const sockaddr*>(&address), length) != 0) continue;
        // Listening starts before the fork, so an application can connect as soon as this function
        // returns; the connection waits in the queue until the child accepts it.
        if (::listen(listening, 16) != 0) break;
        pid_t pid = ::fork();
        // The child stays in relay for good and never runs the code below.
        if (pid == 0) relay(listening, server, serverLength);
        ::close(listening);
        if (pid < 0) break;
        return Relay{pid, ":" + std::to_string(own)};
    }
    ::close(listening);
    why = "no X relay could be started";
    return std::nullopt;
}

// The relay that stands for a pretend application's process, started on first use (and again
// after that process was killed).
std::optional<Relay> relayFor(std::int32_t application, std::string& why) {
    // Kept for the life of the test program, so windows opened with the same application number
    // share one relay and thus one process. The number is just a key, not a process ID.
    static std::map<std::int32_t, Relay> relays;
    if (auto found = relays.find(application); found != relays.end()) {
        // waitpid gives 0 while the child still runs. Otherwise it has reaped the child, and the
        // stale entry must go before a new relay is started.
        if (::waitpid(found->second.pid, nullptr, WNOHANG) == 0) return found->second;
        relays.erase(found);
    }
    auto started = startRelay(why);
    // A failed start is not remembered, so the next call tries again.
    if (started) relays[application] = *started;
    return started;
}

} // namespace

struct TestXWindow::Connection {
    Display* display = nullptr;
    // The process the server sees behind this connection: the test program itself for application
    // 0, else the relay.
    std::int32_t process = 0;
    // Zero before creation and after destroy(), which keeps the destructor from destroying it
    // twice.
    Window window = 0;
    Atom deleteWindow = 0;
    // Remembered because the window manager does not list such a window, so waiting for it to be
    // listed would fail.
    bool overrideRedirect = false;
    bool closeRequested = false;
    // Lines of the key events read by any wait, kept until takeKeys hands them out.
    std::vector<std::string> keys;

    ~Connection() {
        if (!display) return;
        if (window) XDestroyWindow(display, window);
        // Every event read before closing: Xlib leaks one it has taken from the connection
        // but not handed over yet.
        XSync(display, 0);
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
        }
        XCloseDisplay(display);
    }

    // The last argument 0 creates the atom when the server does not know it yet.
    Atom atom(const char* name) const { return XInternAtom(display, name, 0); }

    // Reads what arrived, waiting at most `milliseconds` for the first event.
    bool pump(int milliseconds) {
        // Events Xlib has already read no longer wake poll, so they are looked for before waiting.
        if (XPending(display) == 0) {
            pollfd wait{ConnectionNumber(display), POLLIN, 0};
            if (::poll(&wait, 1, milliseconds) <= 0) return false;
        }
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == KeyPress || event.type == KeyRelease) {
                keys.push_back(xKeyEventLine(display, event));
            } else if (event.type == ClientMessage && static_cast<Atom>(event.xclient.data.l[0]) == deleteWindow) {
                // Stays set from then on, so a request that arrives during another wait is still
                // found later.
                closeRequested = true;
            }
        }
        return true;
    }

    // Reads what arrives until `done` holds, 5 s at most; whether it held.
    bool waitFor(const std::function<bool()>& done) {
        // The condition is tested before the first wait and at least about every 100 ms after it,
        // so a change that sends this connection no event is noticed too. The last pump may
        // overrun the 5 s slightly.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done()) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            pump(100);
        }
        return true;
    }

    // Asks the server anew at each call, so the answer follows the window manager's current list.
    bool listed() const {
        auto clients = rootWindows("_NET_CLIENT_LIST");
        return std::find(clients.begin(), clients.end(), window) != clients.end();
    }

    // Reads a list of windows from the root window. The result is empty when the property is
    // missing or of another type, and holds at most 4096 entries.
    std::vector<unsigned long> rootWindows(const char* property) const {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        std::vector<unsigned long> result;
        if (XGetWindowProperty(display, DefaultRootWindow(display), atom(property), 0, 4096, 0, XA_WINDOW, &type,
                               &format, &count, &after, &data) == Success &&
            data && format == 32) {
            // Xlib hands out 32-bit items as longs, 8 bytes each on a 64-bit system, so reading
            // them as 32-bit integers would split every value.
            auto* values = reinterpret_cast<unsigned long*>(data);
            result.assign(values, values + count);
        }
        if (data) XFree(data);
        return result;
    }
};

std::unique_ptr<TestXWindow> TestXWindow::open(const std::string& instance, const std::string& className,
                                               std::int32_t application, std::string& why) {
    return open(instance, className, application, why, Look{});
}

// All properties are set before the window is mapped, as the window manager reads them when it
// takes the window over. On failure `why` is filled and the Connection's destructor cleans up.
std::unique_ptr<TestXWindow> TestXWindow::open(const std::string& instance, const std::string& className,
                                               std::int32_t application, std::string& why, const Look& look) {
    auto connection = std::make_unique<Connection>();
    // Application 0 is the test program itself and needs no relay.
    if (application == 0) {
        connection->display = openTestDisplay(why);
        connection->process = static_cast<std::int32_t>(::getpid());
    } else {
        auto relay = relayFor(application, why);
        if (!relay) return nullptr;
        connection->display = XOpenDisplay(relay->display.c_str());
        if (!connection->display) why = "the X relay " + relay->display + " cannot be reached";
        connection->process = relay->pid;
    }
    if (!connection->display) return nullptr;
    Display* display = connection->display;
    connection->window = XCreateSimpleWindow(display, DefaultRootWindow(display), look.x, look.y,
                                             static_cast<unsigned>(look.width), static_cast<unsigned>(look.height), 0,
                                             0, look.colour);
    // The hint's fields are not const, but XSetClassHint just reads them, so the casts change
    // nothing.
    XClassHint hint{const_cast<char*>(instance.c_str()), const_cast<char*>(className.c_str())};
    XSetClassHint(display, connection->window, &hint);
    std::string title = look.title.empty() ? className + " window" : look.title;
    XStoreName(display, connection->window, title.c_str());
    // The title goes out twice, as the older WM_NAME above and as UTF-8 here; setTitle keeps the
    // two in step.
    XChangeProperty(display, connection->window, connection->atom("_NET_WM_NAME"), connection->atom("UTF8_STRING"), 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(title.data()),
                    static_cast<int>(title.size()));
    XSizeHints* hints = XAllocSizeHints();
    // The place asked for is the user's, so that the window manager keeps to it.
    hints->flags = USPosition | USSize;
    hints->x = look.x;
    hints->y = look.y;
    hints->width = look.width;
    hints->height = look.height;
    // A limit counts only when its flag is set, so a size left out of `look` puts no bound on the
    // window.
    if (look.minimum) {
        hints->flags |= PMinSize;
        hints->min_width = look.minimum->first;
        hints->min_height = look.minimum->second;
    }
    if (look.maximum) {
        hints->flags |= PMaxSize;
        hints->max_width = look.maximum->first;
        hints->max_height = look.maximum->second;
    }
    if (look.increment) {
        // With a base of 0 the sizes are whole multiples of the increment: for a step of 10, a
        // width of 105 comes down to 100. Without a base the minimum size would be counted from
        // instead.
        hints->flags |= PResizeInc | PBaseSize;
        hints->width_inc = look.increment->first;
        hints->height_inc = look.increment->second;
        hints->base_width = 0;
        hints->base_height = 0;
    }
    XSetWMNormalHints(display, connection->window, hints);
    XFree(hints);
    if (!look.type.empty()) {
        Atom type = connection->atom(look.type.c_str());
        // Items of format 32 are passed as longs, which an Atom matches in size; the same holds
        // for the strut, the desktop and the process ID below.
        XChangeProperty(display, connection->window, connection->atom("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32,
                        PropModeReplace, reinterpret_cast<unsigned char*>(&type), 1);
    }
    if (!look.strut.empty()) {
        std::vector<long> strut = look.strut;
        // The property has twelve values. A shorter list is filled up with zeros, so {0, 0, 30}
        // becomes 0, 0, 30 and nine zeros, and a longer one is cut.
        strut.resize(12, 0);
        XChangeProperty(display, connection->window, connection->atom("_NET_WM_STRUT_PARTIAL"), XA_CARDINAL, 32,
                        PropModeReplace, reinterpret_cast<unsigned char*>(strut.data()), 12);
    }
    if (look.desktop) {
        long desktop = *look.desktop;
        XChangeProperty(display, connection->window, connection->atom("_NET_WM_DESKTOP"), XA_CARDINAL, 32,
                        PropModeReplace, reinterpret_cast<unsigned char*>(&desktop), 1);
    }
    // A claimed ID may differ from the real process, which pid() goes on reporting. A claim of 0
    // leaves the property out altogether.
    if (auto claimed = look.claimedPid.value_or(connection->process); claimed != 0) {
        unsigned long processID = static_cast<unsigned long>(claimed);
        XChangeProperty(display, connection->window, connection->atom("_NET_WM_PID"), XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&processID), 1);
    }
    // Stored because pump compares incoming client messages with it to recognise a close request.
    connection->deleteWindow = connection->atom("WM_DELETE_WINDOW");
    XSetWMProtocols(display, connection->window, &connection->deleteWindow, 1);
    // Has to come before mapping, since the server decides at the map request whether to pass it
    // to the window manager.
    if (look.overrideRedirect) {
        XSetWindowAttributes attributes{};
        attributes.override_redirect = 1;
        XChangeWindowAttributes(display, connection->window, CWOverrideRedirect, &attributes);
        connection->overrideRedirect = true;
    }
    XSelectInput(display, connection->window, KeyPressMask | KeyReleaseMask | StructureNotifyMask);
    XMapWindow(display, connection->window);
    // The server has handled the requests by now, but the window manager may still be busy;
    // waitUntilManaged or waitUntilShown covers that.
    XSync(display, 0);
    return std::unique_ptr<TestXWindow>(new TestXWindow(std::move(connection)));
}

// The ID is copied out of connection_, as the parameter has been moved from. The copy outlives
// destroy(), so a test can still name the window that is gone.
TestXWindow::TestXWindow(std::unique_ptr<Connection> connection)
    : connection_(std::move(connection)), id_(static_cast<std::uint32_t>(connection_->window)) {}

TestXWindow::~TestXWindow() = default;

std::uint32_t TestXWindow::id() const { return id_; }

std::int32_t TestXWindow::pid() const { return connection_->process; }

TestXWindow::Geometry TestXWindow::geometry() const {
    Display* display = connection_->display;
    Window root = 0, child = 0;
    int x = 0, y = 0, rootX = 0, rootY = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    XGetGeometry(display, connection_->window, &root, &x, &y, &width, &height, &border, &depth);
    // XGetGeometry gives a position within the parent, which is the frame once the window manager
    // has added one. Translating the corner 0,0 gives the place on the screen: at 4,24 in a frame
    // at 100,100 it is 104,124.
    XTranslateCoordinates(display, connection_->window, root, 0, 0, &rootX, &rootY, &child);
    return Geometry{rootX, rootY, static_cast<int>(width), static_cast<int>(height)};
}

// Sends a request to the window manager through the root window and does not wait for it;
// waitUntilManaged(true) tells whether it was followed.
void TestXWindow::activate() {
    Display* display = connection_->display;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = connection_->window;
    event.xclient.message_type = connection_->atom("_NET_ACTIVE_WINDOW");
    event.xclient.format = 32;
    // Source 2 marks the request as coming from a pager, which window managers tend to follow more
    // readily than one from an ordinary application.
    event.xclient.data.l[0] = 2;
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, DefaultRootWindow(display), 0, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(display);
}

void TestXWindow::setTitle(const std::string& title) {
    Display* display = connection_->display;
    XChangeProperty(display, connection_->window, connection_->atom("_NET_WM_NAME"), connection_->atom("UTF8_STRING"),
                    8, PropModeReplace, reinterpret_cast<const unsigned char*>(title.data()),
                    static_cast<int>(title.size()));
    XStoreName(display, connection_->window, title.c_str());
    XFlush(display);
}

void TestXWindow::iconify() {
    XIconifyWindow(connection_->display, connection_->window, DefaultScreen(connection_->display));
    XFlush(connection_->display);
}

bool TestXWindow::waitUntilManaged(bool active) {
    // Changes of root properties then wake the wait early. The selection belongs to this
    // connection and leaves the window manager's own untouched.
    XSelectInput(connection_->display, DefaultRootWindow(connection_->display), PropertyChangeMask);
    return connection_->waitFor([&] {
        auto focused = connection_->rootWindows("_NET_ACTIVE_WINDOW");
        bool isActive = !focused.empty() && focused.front() == connection_->window;
        // Without `active`, being listed is enough; with it, the window must also be the active
        // one.
        return connection_->listed() && (!active || isActive);
    });
}

bool TestXWindow::waitUntilShown() {
    Display* display = connection_->display;
    XSelectInput(display, DefaultRootWindow(display), PropertyChangeMask);
    bool shown = connection_->waitFor([&] {
        XWindowAttributes attributes{};
        return (connection_->overrideRedirect || connection_->listed()) &&
               XGetWindowAttributes(display, connection_->window, &attributes) != 0 &&
               attributes.map_state == IsViewable;
    });
    // What the window manager did before it showed the window is done once it answered a
    // round trip of its own.
    XSync(display, 0);
    return shown;
}

void TestXWindow::raise() {
    XRaiseWindow(connection_->display, connection_->window);
    XSync(connection_->display, 0);
}

std::uint32_t TestXWindow::topLevel() const { return topLevelOf(static_cast<std::uint32_t>(connection_->window)); }

// Climbs from parent to parent until the next one is the root. A framed window gives its frame, an
// unframed one itself.
std::uint32_t TestXWindow::topLevelOf(std::uint32_t id) const {
    Display* display = connection_->display;
    Window window = id;
    // Sixteen levels bound the climb. The root has no parent, so asking for the root, or for 0,
    // ends with 0.
    for (int level = 0; level < 16 && window; ++level) {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, window, &root, &parent, &children, &count)) return 0;
        if (children) XFree(children);
        if (parent == root) return static_cast<std::uint32_t>(window);
        window = parent;
    }
    return 0;
}

// XQueryTree lists the children from the bottom to the top, so the last entry is the topmost.
// Frames appear here in place of the windows inside them, and unmapped windows are included.
std::vector<std::uint32_t> TestXWindow::rootStacking() const {
    Display* display = connection_->display;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    std::vector<std::uint32_t> order;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) && children) {
        for (unsigned i = 0; i < count; ++i) order.push_back(static_cast<std::uint32_t>(children[i]));
    }
    if (children) XFree(children);
    return order;
}

void TestXWindow::paint(std::uint32_t colour) {
    XSetWindowBackground(connection_->display, connection_->window, colour);
    // A new background alone changes nothing on the screen; clearing the window fills it with the
    // colour.
    XClearWindow(connection_->display, connection_->window);
    XSync(connection_->display, 0);
}

void TestXWindow::destroy() {
    if (!connection_->window) return;
    XDestroyWindow(connection_->display, connection_->window);
    // Zero makes a second call, and the destructor, skip the window.
    connection_->window = 0;
    XSync(connection_->display, 0);
}

std::uint32_t TestXWindow::screenPixel(int x, int y) {
    Display* display = connection_->display;
    // Reading from the root gives what is visible at the point, including another window that
    // covers this one. The point must lie on the screen, or the server answers with an error.
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return 0;
    // The mask keeps the 24 colour bits and drops anything a deeper visual holds above them.
    auto pixel = static_cast<std::uint32_t>(XGetPixel(image, 0, 0) & 0xFFFFFF);
    XDestroyImage(image);
    return pixel;
}

std::vector<std::string> TestXWindow::takeKeys(std::size_t count) {
    // The 5 s start again after each batch of events, and a batch can bring more than `count`
    // lines; all of them are returned.
    while (connection_->keys.size() < count && connection_->pump(5000)) {
    }
    std::vector<std::string> taken = std::move(connection_->keys);
    // A moved-from vector has no promised content, so it is emptied before pump adds to it again.
    connection_->keys.clear();
    return taken;
}

bool TestXWindow::waitForCloseRequest() {
    return connection_->waitFor([&] { return connection_->closeRequested; });
}

bool TestXWindow::grabKey(const std::string& keyName, const std::string& modifiers) {
    Display* display = connection_->display;
    unsigned mask = 0;
    // Names are searched for anywhere in the text, so "Control+Shift" and "Shift+Control" give the
    // same mask.
    if (modifiers.find("Control") != std::string::npos) mask |= ControlMask;
    if (modifiers.find("Alt") != std::string::npos) mask |= Mod1Mask;
    if (modifiers.find("Shift") != std::string::npos) mask |= ShiftMask;
    if (modifiers.find("Super") != std::string::npos) mask |= Mod4Mask;
    KeyCode key = XKeysymToKeycode(display, XStringToKeysym(keyName.c_str()));
    // An unknown key name, or a symbol that no key of the layout types, ends up as key code 0.
    if (key == 0) return false;
    // The grab holds for exactly these modifiers, so Num Lock being on makes it another
    // combination. The events come to this connection, where takeKeys finds them.
    XGrabKey(display, key, mask, DefaultRootWindow(display), 1, GrabModeAsync, GrabModeAsync);
    XSync(display, 0);
    return true;
}

std::string TestXWindow::programSwitch(const std::string& instance, const std::string& className) {
    // TestWindowProgram splits the names at the first comma, so the instance must not contain one.
    return "--corvane-test-window=" + instance + "," + className;
}

std::unique_ptr<TestXWindowChurn> TestXWindowChurn::start() {
    // Runs the test binary once more; the switch makes the new process churn windows instead of
    // running tests.
    std::string program = "/proc/self/exe";
    std::string churn = programSwitch;
    char* arguments[] = {program.data(), churn.data(), nullptr};
    pid_t pid = 0;
    // Failure here means that no process was started. One that starts but finds no display exits
    // by itself, which running() then reports.
    if (::posix_spawn(&pid, program.c_str(), nullptr, nullptr, arguments, environ) != 0) return nullptr;
    return std::unique_ptr<TestXWindowChurn>(new TestXWindowChurn(pid));
}

TestXWindowChurn::~TestXWindowChurn() {
    // Once the child is reaped its number may belong to another process, which the kill must not
    // hit.
    if (ended_) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
}

bool TestXWindowChurn::running() {
    // waitpid reports the end just once, so it is kept in ended_ for later calls and for the
    // destructor.
    if (!ended_ && ::waitpid(pid_, nullptr, WNOHANG) == pid_) ended_ = true;
    return !ended_;
}

namespace {

// Opens, maps, unmaps and destroys windows until it is killed.
[[noreturn]] void churnWindows() {
    // Ends with the test that started it, however that ends.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    std::string why;
    Display* display = openTestDisplay(why);
    if (!display) std::_Exit(3);
    Window root = DefaultRootWindow(display);
    // Changes of the client list then wake the poll in the loop below.
    XSelectInput(display, root, PropertyChangeMask);
    Atom clientList = XInternAtom(display, "_NET_CLIENT_LIST", 0);
    auto listed = [&](Window window) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        bool found = false;
        if (XGetWindowProperty(display, root, clientList, 0, 4096, 0, XA_WINDOW, &type, &format, &count, &after,
                               &data) == Success &&
            data && format == 32) {
            auto* values = reinterpret_cast<unsigned long*>(data);
            found = std::find(values, values + count, window) != values + count;
        }
        if (data) XFree(data);
        return found;
    };
    // Oldest first, so the front is the window to remap or destroy next.
    std::vector<Window> open;
    XClassHint hint{const_cast<char*>("churn"), const_cast<char*>("Churn")};
    for (unsigned long round = 0;; ++round) {
        // Each window starts one pixel to the right of the one before, and after 400 rounds again
        // at 0.
        Window window = XCreateSimpleWindow(display, root, static_cast<int>(round % 400), 200, 200, 150, 0, 0,
                                            0xff00ff);
        XSetClassHint(display, window, &hint);
        XStoreName(display, window, "Churn window");
        XMapWindow(display, window);
        open.push_back(window);
        // Now and then at the window manager's pace (a window managed, listed, before the oldest
        // goes), so that the list keeps changing however busy the window manager is.
        for (int wait = 0; round % 4 == 0 && wait < 20 && !listed(window); ++wait) {
            // Up to 20 waits of 50 ms, so a window manager that never lists the window holds up
            // such a round for about 1 s.
            pollfd readable{ConnectionNumber(display), POLLIN, 0};
            (void)::poll(&readable, 1, 50);
            // Events left in the queue would pile up over an endless run, so they are read and
            // dropped.
            while (XPending(display) > 0) {
                XEvent event;
                XNextEvent(display, &event);
            }
        }
        // Taking the oldest window off the screen and back makes the window manager handle it
        // again while others come and go.
        if (round % 3 == 0) {
            XUnmapWindow(display, open.front());
            XMapWindow(display, open.front());
        }
        // Six windows stay open: the seventh, in round 6, is the first to push the oldest out.
        if (open.size() > 6) {
            XDestroyWindow(display, open.front());
            open.erase(open.begin());
        }
        XSync(display, 0);
    }
}

// A test binary started with one of the switches is that window's (or the churn's) program and
// nothing else: it never reaches the tests.
struct TestWindowProgram {
    // Runs while the static object below is built, before main, so a process started with a switch
    // never gets as far as the test runner.
    TestWindowProgram() {
        std::ifstream file("/proc/self/cmdline", std::ios::binary);
        std::string all((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        const std::string prefix = "--corvane-test-window=";
        // The arguments are separated by null bytes, and each step moves to just behind the next
        // one.
        for (std::size_t at = 0; at < all.size(); at = all.find('\0', at) + 1) {
            std::string argument = all.substr(at, all.find('\0', at) - at);
            if (argument == TestXWindowChurn::programSwitch) churnWindows();
            if (argument.rfind(prefix, 0) != 0) {
                // Without a closing null byte the search gives npos, and adding 1 would start
                // again at 0 without end.
                if (all.find('\0', at) == std::string::npos) break;
                continue;
            }
            std::string names = argument.substr(prefix.size());
            std::string why;
            // "app,App" becomes instance "app" and class "App". Application 0 makes the window
            // belong to this very process.
            auto window = TestXWindow::open(names.substr(0, names.find(',')), names.substr(names.find(',') + 1), 0,
                                            why);
            if (!window) std::_Exit(3);
            // Each wait lasts 5 s at most, so a window nobody asks to close goes away after about
            // 20 s.
            for (int i = 0; i < 4 && !window->waitForCloseRequest(); ++i) {
            }
            // _Exit runs no destructors, so the window is destroyed and its connection closed by
            // hand first.
            window.reset();
            std::_Exit(0);
        }
    }
} testWindowProgram;

} // namespace

} // namespace corvane
