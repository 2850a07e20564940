// The host services on a wlroots compositor that lists its windows but offers no way to post keys
// (the tests' own compositor): the window list alone keeps the program's Wayland connection, and
// the event loop reads its news.
#include "platform/host/wayland/ForeignToplevelCompositor.h"

#include "platform/host/HostServices.h"
#include "platform/sim/TemporaryFolder.h"
#include "support/QtApplication.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

namespace corvane {

namespace {

using platform::host::EventPostingRoute;
using platform::host::HostServices;

// Whether the window server lists a window of that title.
bool listsWindow(platform::WindowServer& server, const std::string& title) {
    auto windows = server.allWindows();
    if (!windows) return false;
    for (const auto& window : *windows) {
        if (window.name == title) return true;
    }
    return false;
}

} // namespace

TEST(ForeignToplevelHostServices, TheWindowListKeepsTheConnectionThatPostingDoesNotNeedAndItsNewsAreRead) {
    if (!std::getenv("XDG_RUNTIME_DIR")) GTEST_SKIP() << "no XDG_RUNTIME_DIR for the compositor's socket";
    ensureQtApplication();
    test::ForeignToplevelCompositor compositor(3);
    ASSERT_FALSE(compositor.socketName().empty());
    const std::string socket = compositor.socketName();
    platform::sim::TemporaryFolder home;
    // A Wayland session of a wlroots compositor other than sway, without X.
    auto host = std::make_unique<HostServices>(home.path(), [&socket](const char* name) -> const char* {
        if (std::strcmp(name, "WAYLAND_DISPLAY") == 0) return socket.c_str();
        if (std::strcmp(name, "XDG_SESSION_TYPE") == 0) return "wayland";
        if (std::strcmp(name, "XDG_CURRENT_DESKTOP") == 0) return "labwc:wlroots";
        if (std::strcmp(name, "DISPLAY") == 0 || std::strcmp(name, "SWAYSOCK") == 0 ||
            std::strcmp(name, "CORVANE_TOUCHPAD_RECORDING") == 0)
            return nullptr;
        return std::getenv(name);
    });
    EXPECT_EQ(host->postingRoute(), EventPostingRoute::none);
    EXPECT_EQ(compositor.boundVersion(), 3u);
    auto* server = host->services().windowServer;
    ASSERT_NE(server, nullptr);

    // A window that opens once the program runs reaches it through the event loop.
    compositor.open("org.example.Notes", "Notes", {test::ForeignToplevelCompositor::activated});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!listsWindow(*server, "Notes") && std::chrono::steady_clock::now() < deadline) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    EXPECT_TRUE(listsWindow(*server, "Notes"));
    host.reset();
}

} // namespace corvane
