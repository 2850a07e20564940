// Show Desktop on X11: the window manager's showing-the-desktop mode (openbox beside Xvfb).
#include "TestXWindow.h"

#include "platform/host/x11/X11Dock.h"
#include "platform/host/x11/X11Windows.h"
#include "platform/host/x11/XConnection.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#undef Status
#undef Bool
#undef None

namespace corvane {

namespace {

// Whether the window manager says it shows the desktop, read through a connection of the
// test's own.
bool showingDesktop(Display* display) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool showing = false;
    if (XGetWindowProperty(display, DefaultRootWindow(display), XInternAtom(display, "_NET_SHOWING_DESKTOP", 0), 0, 1,
                           0, XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
        data && count == 1) {
        showing = *reinterpret_cast<unsigned long*>(data) != 0;
    }
    if (data) XFree(data);
    return showing;
}

} // namespace

TEST(X11Dock, ShowDesktopTogglesTheWindowManagersModeAndTheLauncherHasNoCounterpart) {
    std::string why;
    auto connection = platform::host::XConnection::open(why);
    if (!connection) GTEST_SKIP() << "no X display: " << why;
    if (!connection->windowManagerName()) GTEST_SKIP() << "no EWMH window manager runs on the X display";
    // The window manager shows the desktop only when there is a window to move aside.
    auto window = TestXWindow::open("shown", "Shown", 900301, why);
    ASSERT_TRUE(window) << why;
    ASSERT_TRUE(window->waitUntilManaged());
    Display* display = XOpenDisplay(nullptr);
    ASSERT_TRUE(display);
    std::vector<std::string> said;
    platform::host::X11Windows windows(connection);
    platform::host::X11Dock dock(
        connection, [&] { return windows.supports("_NET_SHOWING_DESKTOP"); },
        [&](std::string_view line) { said.emplace_back(line); });
    auto notify = dock.notificationFunction();
    ASSERT_TRUE(notify);

    auto waitFor = [&](bool wanted) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (showingDesktop(display) != wanted && std::chrono::steady_clock::now() < deadline) {
            connection->waitAndDispatch(0.05);
        }
        return showingDesktop(display) == wanted;
    };
    const bool before = showingDesktop(display);
    (*notify)("com.apple.showdesktop.awake");
    EXPECT_TRUE(waitFor(!before));
    (*notify)("com.apple.showdesktop.awake");
    EXPECT_TRUE(waitFor(before));
    EXPECT_TRUE(said.empty());

    (*notify)("com.apple.launchpad.toggle");
    EXPECT_EQ(said, std::vector<std::string>{
                        "Could not run Dock action com.apple.launchpad.toggle: this desktop has no counterpart."});
    XCloseDisplay(display);
}

// A window manager without a showing-the-desktop mode (fluxbox, i3) would ignore the request:
// Show Desktop says so once and asks nothing of it.
TEST(X11Dock, ShowDesktopSaysOnceThatTheWindowManagerHasNoShowDesktopMode) {
    std::string why;
    auto connection = platform::host::XConnection::open(why);
    if (!connection) GTEST_SKIP() << "no X display: " << why;
    Display* display = XOpenDisplay(nullptr);
    ASSERT_TRUE(display);
    const bool before = showingDesktop(display);
    std::vector<std::string> said;
    int asked = 0;
    platform::host::X11Dock dock(
        connection,
        [&] {
            ++asked;
            return false;
        },
        [&](std::string_view line) { said.emplace_back(line); });
    auto notify = dock.notificationFunction();
    ASSERT_TRUE(notify);

    for (int i = 0; i < 3; ++i) (*notify)("com.apple.showdesktop.awake");
    EXPECT_EQ(asked, 3);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_TRUE(said[0].starts_with("X11: Show Desktop does nothing: the window manager")) << said[0];
    EXPECT_TRUE(said[0].ends_with(" has no show-desktop mode (_NET_SHOWING_DESKTOP)")) << said[0];
    // Nothing was asked of the window manager.
    connection->waitAndDispatch(0.2);
    EXPECT_EQ(showingDesktop(display), before);
    XCloseDisplay(display);
}

} // namespace corvane
