// Other programs' windows under i3 on X11 through its IPC (scripts/with-xvfb --window-manager i3
// names its socket in I3SOCK): the pretend application's window is tiled when it opens, and a
// frame asked for floats it there, title bar included. Hot keys stay the X server's key grabs:
// i3 takes no bindsym at run time, and its own bindings' keys are grabbed already.
#include "TestXWindow.h"

#include "platform/host/i3/I3Connection.h"
#include "platform/host/i3/I3HotKeys.h"
#include "platform/host/i3/I3Windows.h"
#include "platform/host/x11/X11HotKeys.h"
#include "platform/host/x11/XConnection.h"

#include <gtest/gtest.h>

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
using platform::host::I3HotKeys;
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

    bool pump(const std::function<bool()>& done) { return connection->waitUntil(done, 5); }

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

TEST_F(I3OnX11, TheRootWindowNamesTheSocketForProgramsStartedWithoutIt) {
    std::string why;
    auto x = platform::host::XConnection::open(why);
    ASSERT_TRUE(x) << why;
    EXPECT_EQ(x->rootText("I3_SOCKET_PATH"), std::optional<std::string>(std::getenv("I3SOCK")));
}

TEST_F(I3OnX11, HotKeysStayKeyGrabsWhichFindI3sOwnBindingsTaken) {
    constexpr std::uint16_t f12Key = 111;
    // i3 refuses to bind at run time.
    I3HotKeys bound(connection, [this](std::string_view line) { said.emplace_back(line); });
    ASSERT_TRUE(connection->roundtrip(5));
    EXPECT_EQ(bound.registerHotKey(f12Key, platform::HotKeyService::cmdKey, {1, 1}).status,
              platform::HotKeyService::noErr);
    ASSERT_TRUE(connection->roundtrip(5));
    ASSERT_EQ(said.size(), 1u);
    EXPECT_TRUE(said[0].starts_with("Hot keys: Mod4+F12 could not be bound: ")) << said[0];

    // The key grabs: the configuration's Mod4+Shift+F12 is i3's, Mod4+F12 is free.
    std::string why;
    auto x = platform::host::XConnection::open(why);
    ASSERT_TRUE(x) << why;
    platform::host::X11HotKeys grabs(x);
    EXPECT_EQ(grabs.registerHotKey(f12Key, platform::HotKeyService::cmdKey | platform::HotKeyService::shiftKey, {1, 2})
                  .status,
              platform::HotKeyService::eventHotKeyExistsErr);
    EXPECT_EQ(grabs.registerHotKey(f12Key, platform::HotKeyService::cmdKey, {1, 3}).status,
              platform::HotKeyService::noErr);
}

} // namespace corvane
