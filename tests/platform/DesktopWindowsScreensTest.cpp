// The screens and the window list made from a desktop's own window list (a fake route).
#include "support/FakeDesktopWindows.h"

#include "platform/DesktopWindowsScreens.h"
#include "platform/DesktopWindowsServer.h"

#include <gtest/gtest.h>

namespace corvane {

namespace {

using platform::DesktopOutput;
using platform::DesktopWindow;
using platform::Screen;

// Whole outputs, as Qt reports them on Wayland.
class WholeOutputs final : public platform::Screens {
public:
    std::vector<Screen> list;
    std::vector<Screen> screens() override { return list; }
    std::optional<Screen> mainScreen() override {
        if (list.empty()) return std::nullopt;
        return list.front();
    }
};

Screen wholeScreen(Rect frame, std::string name) {
    return Screen{.frame = frame, .visibleFrame = frame, .displayID = std::nullopt, .name = std::move(name)};
}

DesktopWindow serverWindow(std::uint32_t id, std::int32_t pid, std::string output = {}) {
    DesktopWindow window;
    window.id = id;
    window.appId = "org.test.App";
    window.title = "Window " + std::to_string(id);
    window.pid = pid;
    window.frame = Rect(10, 20, 300, 200);
    window.output = std::move(output);
    return window;
}

class DesktopWindowsScreensTest : public testing::Test {
protected:
    void SetUp() override {
        // A 1920×1080 output, and to its right a 1280×1024 one whose top lines up with it: in
        // screen coordinates (y up from the first screen's bottom) it starts 56 up.
        inner.list = {wholeScreen(Rect(0, 0, 1920, 1080), "DP-1"), wholeScreen(Rect(1920, 56, 1280, 1024), "HDMI-1")};
        // A 32-pixel bar at the top of the first, a 24-pixel panel at the bottom of the second.
        desktop.outputList = {
            DesktopOutput{.name = "HDMI-1", .frame = Rect(1920, 0, 1280, 1024), .usable = Rect(1920, 0, 1280, 1000)},
            DesktopOutput{.name = "DP-1", .frame = Rect(0, 0, 1920, 1080), .usable = Rect(0, 32, 1920, 1048)},
        };
    }

    WholeOutputs inner;
    FakeDesktopWindows desktop;
    platform::DesktopWindowsScreens screens{inner, desktop};
};

} // namespace

TEST_F(DesktopWindowsScreensTest, EachScreensVisibleFrameIsTheUsableAreaOfItsOutputInScreenCoordinates) {
    auto all = screens.screens();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].frame, Rect(0, 0, 1920, 1080));
    EXPECT_EQ(all[0].visibleFrame, Rect(0, 0, 1920, 1048));
    EXPECT_EQ(all[1].frame, Rect(1920, 56, 1280, 1024));
    EXPECT_EQ(all[1].visibleFrame, Rect(1920, 80, 1280, 1000));

    // An output the route does not tell, or a route without work areas: the whole screen.
    desktop.outputList.pop_back();
    EXPECT_EQ(screens.screens()[0].visibleFrame, Rect(0, 0, 1920, 1080));
    desktop.abilityBits &= ~FakeDesktopWindows::Ability::workArea;
    EXPECT_EQ(screens.screens()[1].visibleFrame, Rect(1920, 56, 1280, 1024));
}

TEST_F(DesktopWindowsScreensTest, TheMainScreenIsTheFocusedWindowsOutput) {
    EXPECT_EQ(screens.mainScreen()->name, "DP-1");
    EXPECT_EQ(screens.mainScreen()->visibleFrame, Rect(0, 0, 1920, 1048));
    auto focused = serverWindow(1, 10, "HDMI-1");
    focused.focused = true;
    desktop.list = {serverWindow(2, 10, "DP-1"), focused};
    EXPECT_EQ(screens.mainScreen()->name, "HDMI-1");
    EXPECT_EQ(screens.mainScreen()->visibleFrame, Rect(1920, 80, 1280, 1000));
}

TEST(DesktopWindowsServerTest, TheListsAreTheRoutesNormalWindowsFrontToBack) {
    FakeDesktopWindows desktop;
    auto minimized = serverWindow(4, 11);
    minimized.minimized = true;
    auto panel = serverWindow(6, 12);
    panel.normal = false;
    desktop.list = {serverWindow(9, 10), minimized, panel, serverWindow(2, 0)};
    platform::DesktopWindowsServer server(desktop, [](std::uint32_t id) -> std::optional<std::string> {
        if (id == 9) return "Test App";
        return std::nullopt;
    });
    auto numbers = [](const std::optional<std::vector<platform::WindowInfo>>& list) {
        std::vector<std::uint32_t> result;
        for (const auto& info : list.value_or(std::vector<platform::WindowInfo>{})) result.push_back(*info.number);
        return result;
    };
    EXPECT_EQ(numbers(server.onScreenWindows()), (std::vector<std::uint32_t>{9, 2}));
    EXPECT_EQ(numbers(server.allWindows()), (std::vector<std::uint32_t>{9, 4, 2}));
    auto info = server.windowInfo(9);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->bounds, Rect(10, 20, 300, 200));
    EXPECT_EQ(info->ownerPID, 10);
    EXPECT_EQ(info->ownerName, "Test App");
    EXPECT_EQ(info->name, "Window 9");
    EXPECT_EQ(info->layer, 0);
    EXPECT_EQ(server.windowInfo(4)->isOnScreen, false);
    EXPECT_FALSE(server.windowInfo(6));
    EXPECT_FALSE(server.windowInfo(77));

    int changes = 0;
    auto subscription = server.observeWindowChanges([&] { ++changes; });
    desktop.tell();
    EXPECT_EQ(changes, 1);
    // A route that does not answer keeps no list.
    desktop.answers = false;
    EXPECT_FALSE(server.onScreenWindows());
    EXPECT_FALSE(server.allWindows());
}

} // namespace corvane
