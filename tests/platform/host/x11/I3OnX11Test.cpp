// Other programs' windows under i3 on X11 through its IPC (scripts/with-xvfb --window-manager i3
// names its socket in I3SOCK): the pretend application's window is tiled when it opens, and a
// frame asked for floats it there, title bar included.
#include "TestXWindow.h"

#include "platform/host/i3/I3Connection.h"
#include "platform/host/i3/I3Windows.h"

#include <gtest/gtest.h>

#include <poll.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace corvane {

namespace {

using platform::DesktopWindow;
using platform::host::I3Connection;
using platform::host::I3Windows;

class I3OnX11 : public testing::Test {
protected:
    void SetUp() override {
        const char* socket = std::getenv("I3SOCK");
        if (!socket || !*socket) GTEST_SKIP() << "the window manager is not i3 (scripts/with-xvfb --window-manager i3)";
        std::string why;
        connection = I3Connection::open(why, socket);
        ASSERT_TRUE(connection) << why;
        windows = std::make_unique<I3Windows>(
            connection, [this](std::string_view line) { said.emplace_back(line); },
            [](std::uint32_t x11Window) {
                return I3Windows::Process{.pid = static_cast<std::int32_t>(x11Window), .confirmed = false};
            });
        ASSERT_TRUE(pump([this] { return windows->loaded(); }));
        EXPECT_EQ(windows->name(), "i3");
    }

    // Reads the connection until `done` holds, at most five seconds.
    bool pump(const std::function<bool()>& done) {
        using clock = std::chrono::steady_clock;
        const auto deadline = clock::now() + std::chrono::seconds(5);
        while (!done()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
            if (left <= 0) return false;
            connection->flush();
            pollfd watched{.fd = connection->fileDescriptor(), .events = POLLIN, .revents = 0};
            poll(&watched, 1, static_cast<int>(std::min<long long>(left, 100)));
            connection->dispatch();
        }
        return true;
    }

    std::optional<DesktopWindow> window(const std::string& className) {
        for (const auto& window : windows->windows()) {
            if (window.appId == className) return window;
        }
        return std::nullopt;
    }

    std::shared_ptr<I3Connection> connection;
    std::unique_ptr<I3Windows> windows;
    std::vector<std::string> said;
};

} // namespace

TEST_F(I3OnX11, ATiledWindowMovesToTheAskedFrameAsAFloatingWindow) {
    std::string why;
    auto opened = TestXWindow::open("tiledone", "CorvaneTiled", 0, why);
    ASSERT_TRUE(opened) << why;
    ASSERT_TRUE(pump([&] { return window("CorvaneTiled").has_value(); }));
    const auto tiled = *window("CorvaneTiled");
    EXPECT_EQ(tiled.instance, "tiledone");
    EXPECT_TRUE(tiled.tiled);
    // What the X server is asked of the window's process (here: its own id back).
    EXPECT_EQ(tiled.pid, static_cast<std::int32_t>(opened->id()));
    EXPECT_FALSE(tiled.processConfirmed);
    // The one tiled window fills the screen, title bar and all (no bar: the whole screen is usable).
    EXPECT_EQ(tiled.frame, std::optional<Rect>(Rect(0, 0, 1280, 800)));
    ASSERT_EQ(windows->outputs().size(), 1u);
    EXPECT_EQ(windows->outputs()[0].usable, Rect(0, 0, 1280, 800));

    const Rect asked{200, 150, 500, 350};
    EXPECT_TRUE(windows->setFrame(tiled.id, asked));
    EXPECT_TRUE(pump([&] { return window("CorvaneTiled")->frame == std::optional<Rect>(asked); }))
        << testing::PrintToString(window("CorvaneTiled")->frame.value_or(Rect{}));
    EXPECT_FALSE(window("CorvaneTiled")->tiled);
    // The client area lies inside the frame, below its title bar.
    const auto client = opened->geometry();
    EXPECT_GE(client.x, 200);
    EXPECT_GT(client.y, 150);
    EXPECT_LE(client.x + client.width, 700);
    EXPECT_LE(client.y + client.height, 500);
    EXPECT_TRUE(said.empty()) << testing::PrintToString(said);
}

} // namespace corvane
