/*
 * Puts one plain-coloured window on an X display over a client connection of its own, so tests can
 * look at real pixels and stacking. Opening it only asks for the window to be mapped; a test then
 * waits until the window manager lists it and the server reports it viewable. Painting and
 * destroying end with a round trip, so the server has handled them when the call returns. Place
 * and pixel are read in root window coordinates, whatever frame the window sits in.
 */
#include "TestPaintedWindow.h"

#include "TestXClient.h"

#include <poll.h>
#include <algorithm>
#include <chrono>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#undef Status
#undef Bool
#undef None

namespace corvane {

struct TestPaintedWindow::Connection {
    Display* display = nullptr;
    Window window = 0;

    // The window goes before the display that its id belongs to. A zero id means it was never made
    // or is already destroyed, and is skipped.
    ~Connection() {
        if (!display) return;
        if (window) XDestroyWindow(display, window);
        XCloseDisplay(display);
    }

    Atom atom(const char* name) const { return XInternAtom(display, name, 0); }

    // Xlib hands back format 32 items as an array of unsigned long, even where a long has 64 bits,
    // hence the cast. The request reads at most 4096 window ids.
    bool listed() const {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        bool found = false;
        if (XGetWindowProperty(display, DefaultRootWindow(display), atom("_NET_CLIENT_LIST"), 0, 4096, 0, XA_WINDOW,
                               &type, &format, &count, &after, &data) == Success &&
            data && format == 32) {
            auto* values = reinterpret_cast<unsigned long*>(data);
            found = std::find(values, values + count, window) != values + count;
        }
        if (data) XFree(data);
        return found;
    }

    bool viewable() const {
        XWindowAttributes attributes{};
        return XGetWindowAttributes(display, window, &attributes) != 0 && attributes.map_state == IsViewable;
    }
};

std::unique_ptr<TestPaintedWindow> TestPaintedWindow::open(const Place& place, std::uint32_t rgb,
                                                           const std::string& title, std::int32_t pid,
                                                           std::string& why) {
    auto connection = std::make_unique<Connection>();
    connection->display = openTestDisplay(why);
    if (!connection->display) return nullptr;
    Display* display = connection->display;
    connection->window = XCreateSimpleWindow(display, DefaultRootWindow(display), place.x, place.y,
                                             static_cast<unsigned>(place.width), static_cast<unsigned>(place.height), 0,
                                             0, rgb);
    // A place the user gave: window managers put such a window where it asks to be.
    XSizeHints hints{};
    hints.flags = USPosition | USSize;
    hints.x = place.x;
    hints.y = place.y;
    hints.width = place.width;
    hints.height = place.height;
    XSetWMNormalHints(display, connection->window, &hints);
    XStoreName(display, connection->window, title.c_str());
    // Format 32 data is read from memory as a long, so the pid is widened first; a pointer to the
    // 32-bit value would be read past its end on 64-bit systems.
    unsigned long processID = static_cast<unsigned long>(pid);
    XChangeProperty(display, connection->window, connection->atom("_NET_WM_PID"), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&processID), 1);
    // Both event masks are set before mapping, so the map and the changed client list wake the
    // poll in waitUntilShown.
    XSelectInput(display, connection->window, StructureNotifyMask);
    XSelectInput(display, DefaultRootWindow(display), PropertyChangeMask);
    XMapWindow(display, connection->window);
    XSync(display, 0);
    return std::unique_ptr<TestPaintedWindow>(new TestPaintedWindow(std::move(connection)));
}

TestPaintedWindow::TestPaintedWindow(std::unique_ptr<Connection> connection) : connection_(std::move(connection)) {}

TestPaintedWindow::~TestPaintedWindow() = default;

std::uint32_t TestPaintedWindow::id() const { return static_cast<std::uint32_t>(connection_->window); }

bool TestPaintedWindow::waitUntilShown() {
    Display* display = connection_->display;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
        if (connection_->listed() && connection_->viewable()) {
            // Whatever the window manager still does to it (placing, raising) is done once it
            // answered a round trip of its own.
            XSync(display, 0);
            return true;
        }
        // The events only serve as a wake-up and are dropped. Xlib's queue must be empty before
        // polling, because poll sees only the socket, not events already read from it.
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
        }
        pollfd wait{ConnectionNumber(display), POLLIN, 0};
        ::poll(&wait, 1, 100);
    }
    return false;
}

// A new background shows only once the window is cleared.
void TestPaintedWindow::paint(std::uint32_t rgb) {
    XSetWindowBackground(connection_->display, connection_->window, rgb);
    XClearWindow(connection_->display, connection_->window);
    XSync(connection_->display, 0);
}

void TestPaintedWindow::destroy() {
    if (!connection_->window) return;
    XDestroyWindow(connection_->display, connection_->window);
    connection_->window = 0;
    XSync(connection_->display, 0);
}

// The attributes' own x and y are relative to the parent, which may be a window manager's frame.
// Translating the window's origin gives root coordinates: at 2,20 inside a borderless frame at
// 100,100 it yields 102,120.
std::optional<TestPaintedWindow::Place> TestPaintedWindow::screenPlace() {
    Display* display = connection_->display;
    XWindowAttributes attributes{};
    if (!connection_->window || !XGetWindowAttributes(display, connection_->window, &attributes)) return std::nullopt;
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(display, connection_->window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    return Place{x, y, attributes.width, attributes.height};
}

// Reads the root window, so a window covering the point supplies the colour. A failed read gives
// 0, the same as black.
std::uint32_t TestPaintedWindow::screenPixel(int x, int y) {
    Display* display = connection_->display;
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return 0;
    auto pixel = static_cast<std::uint32_t>(XGetPixel(image, 0, 0) & 0xFFFFFF);
    XDestroyImage(image);
    return pixel;
}

} // namespace corvane
