/*
 * Opens an X connection for tests and turns the key and button events it receives into text lines
 * a test can compare. Connecting covers the screen with one window outside the window manager's
 * control, waits until it is mapped and gives it the focus; only then can events be taken or
 * cleared. One Connection object owns both the display and the window and releases them together.
 * The display opener and the key naming are free functions, so other X helpers of the tests share
 * the same wording.
 */
#include "TestXClient.h"

#include <poll.h>
#include <cstdlib>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#undef Status
#undef Bool
#undef None

namespace corvane {

namespace {

// The order is fixed, whatever order the keys went down in: ControlMask with ShiftMask gives
// "Control+Shift". Bits not listed here, such as Caps Lock, are left out.
std::string modifierNames(unsigned state) {
    std::string text;
    auto add = [&](unsigned mask, const char* name) {
        if ((state & mask) == 0) return;
        if (!text.empty()) text += "+";
        text += name;
    };
    add(ControlMask, "Control");
    add(Mod1Mask, "Alt");
    add(ShiftMask, "Shift");
    add(Mod4Mask, "Super");
    return text;
}

} // namespace

Display* openTestDisplay(std::string& why) {
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) {
        why = "no X display: DISPLAY is not set (scripts/test starts Xvfb and a window manager for these tests)";
        return nullptr;
    }
    Display* display = XOpenDisplay(name);
    if (!display) why = std::string("the X display ") + name + " cannot be reached";
    return display;
}

std::string xKeyEventLine(Display* display, const XEvent& event) {
    const XKeyEvent& key = event.xkey;
    KeySym symbol = XkbKeycodeToKeysym(display, static_cast<KeyCode>(key.keycode), 0, (key.state & ShiftMask) ? 1 : 0);
    // A key with no symbol at the shifted level is named by its unshifted one; if that has no name
    // either, the line says "?".
    if (symbol == NoSymbol) symbol = XkbKeycodeToKeysym(display, static_cast<KeyCode>(key.keycode), 0, 0);
    const char* name = XKeysymToString(symbol);
    std::string text = std::string(event.type == KeyPress ? "press " : "release ") + (name ? name : "?");
    // X reports the state from just before the event, so pressing Control_L alone reads "press
    // Control_L" and letting it go reads "release Control_L Control".
    if (const std::string held = modifierNames(key.state); !held.empty()) text += " " + held;
    return text;
}

struct TestXClient::Connection {
    Display* display = nullptr;
    Window window = 0;

    ~Connection() {
        if (!display) return;
        if (window) XDestroyWindow(display, window);
        XCloseDisplay(display);
    }

    std::string line(const XEvent& event) const {
        if (event.type == KeyPress || event.type == KeyRelease) return xKeyEventLine(display, event);
        const XButtonEvent& button = event.xbutton;
        return "button " + std::to_string(button.button) + (event.type == ButtonPress ? " down" : " up") + " at " +
               std::to_string(button.x_root) + "," + std::to_string(button.y_root);
    }
};

std::unique_ptr<TestXClient> TestXClient::connect(std::string& why) {
    auto connection = std::make_unique<Connection>();
    connection->display = openTestDisplay(why);
    if (!connection->display) return nullptr;
    Display* display = connection->display;
    const int screen = DefaultScreen(display);
    connection->window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0,
                                             static_cast<unsigned>(DisplayWidth(display, screen)),
                                             static_cast<unsigned>(DisplayHeight(display, screen)), 0, 0, 0);
    XSetWindowAttributes attributes{};
    // Set before mapping, or the window manager would take the window over and could frame or move
    // it.
    attributes.override_redirect = 1;
    XChangeWindowAttributes(display, connection->window, CWOverrideRedirect, &attributes);
    XSelectInput(display, connection->window,
                 KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | StructureNotifyMask);
    XMapRaised(display, connection->window);
    XEvent event;
    // X answers BadMatch when the focus is given to a window that is not viewable, so the mapping
    // has to be finished first.
    do {
        XWindowEvent(display, connection->window, StructureNotifyMask, &event);
    } while (event.type != MapNotify);
    XSetInputFocus(display, connection->window, RevertToPointerRoot, CurrentTime);
    XSync(display, 0);
    return std::unique_ptr<TestXClient>(new TestXClient(std::move(connection)));
}

TestXClient::TestXClient(std::unique_ptr<Connection> connection) : connection_(std::move(connection)) {}

TestXClient::~TestXClient() = default;

std::vector<std::string> TestXClient::take(std::size_t count) {
    Display* display = connection_->display;
    std::vector<std::string> lines;
    while (lines.size() < count) {
        // poll sees the socket, not the events Xlib has already queued, so the queue is asked
        // first.
        if (XPending(display) == 0) {
            pollfd wait{ConnectionNumber(display), POLLIN, 0};
            if (::poll(&wait, 1, 5000) <= 0) break;
        }
        XEvent event;
        XNextEvent(display, &event);
        // Other events, such as structure notices, are dropped and do not count towards `count`.
        if (event.type == KeyPress || event.type == KeyRelease || event.type == ButtonPress ||
            event.type == ButtonRelease) {
            lines.push_back(connection_->line(event));
        }
    }
    return lines;
}

void TestXClient::clear() {
    Display* display = connection_->display;
    // The round trip brings in what the server had already sent, so the loop below drops that too.
    XSync(display, 0);
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
    }
}

} // namespace corvane
