/*
 * Checks that simulated windows, title bar buttons, hot keys and workspace requests behave as they
 * do on a desktop where applications have their own limits. The window tests set an attribute or
 * perform an action through accessibility and then read back the frame or the attribute, because a
 * success status does not say that the request was met in full. Changes to full screen finish only
 * after the scheduler has advanced by the transition time. Hot keys see a key press before the
 * taps do, and workspace requests are compared as a list of effect lines.
 */
#include "platform/Accessibility.h"
#include "platform/sim/SimulatedDesktop.h"

#include <gtest/gtest.h>

namespace corvane {

using platform::AXElement;
using platform::AXError;
using platform::AXValue;
using platform::sim::SimulatedDesktop;
using platform::sim::SimulatedWindow;

namespace {

// One 1440 × 900 screen (visible frame y 25 to 900 in window coordinates) and a smaller one to
// its right, 1280 × 800, whose top is level with the first one's.
class SimulatedWindowBehaviourTest : public testing::Test {
protected:
    SimulatedWindowBehaviourTest() {
        desktop.addScreen(Rect(0, 0, 1440, 900));
        // Screens are given with y growing upwards, windows with y growing downwards from the top
        // of the first screen. This one spans 100 to 900 upwards, which is 0 to 800 for windows.
        // Its visible part ends at 875 upwards, so for windows it begins at 900 - 875 = 25.
        desktop.addScreen(SimulatedDesktop::ScreenSpec(Rect(1440, 100, 1280, 800)).visible(Rect(1440, 100, 1280, 775)));
    }

    // Success is expected even when the window takes another size, so the frame it really has is
    // returned for comparison.
    Rect setSize(SimulatedWindow& window, Size size) {
        EXPECT_EQ(ax.setAttributeValue(window.elementHandle(), "AXSize", size), AXError::success);
        return window.frame();
    }

    // Drops the error and gives an empty optional when there is no value. Tests that care about
    // the reason call copyAttributeValue themselves.
    std::optional<AXValue> read(AXElement element, std::string_view attribute) {
        return ax.copyAttributeValue(element, attribute).value;
    }
    // The attribute's element; the default handle when it is none.
    AXElement elementOf(AXElement element, std::string_view attribute) {
        auto value = read(element, attribute);
        return value && value->element() ? *value->element() : AXElement{};
    }

    // Must come before ax and app, which are references obtained from it during initialisation.
    SimulatedDesktop desktop;
    platform::Accessibility& ax = desktop.accessibility();
    platform::sim::SimulatedApplication& app = desktop.addApplication({"com.example.Terminal", "Terminal"});
};

} // namespace

TEST_F(SimulatedWindowBehaviourTest, ResizesAsTheApplicationAllows) {
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas in the table cannot capture anything.
        void (*setUp)(SimulatedWindow&);
        Size requested;
        Size accepted;
    };
    const std::vector<Case> cases = {
        {"any size", [](SimulatedWindow&) {}, {708, 859}, {708, 859}},
        {"minimum",
         [](SimulatedWindow& w) {
             // Both requested sides are below the minimum, 708 under 800 and 200 under 300, so
             // both are raised.
             w.setMinimumSize(Size{800, 300});
         },
         {708, 200},
         {800, 300}},
        {"maximum",
         [](SimulatedWindow& w) {
             w.setMaximumSize(Size{600, 500});
         },
         {708, 859},
         {600, 500}},
        {"fixed", [](SimulatedWindow& w) { w.setResizable(false); }, {708, 859}, {500, 400}},
        // A terminal: 7 × 14 point cells beside a 4 × 22 point border.
        {"character cells",
         [](SimulatedWindow& w) {
             // The border is taken off, whole cells are kept and the border is added again. Width:
             // 704 / 7 gives 100 cells, 100 × 7 + 4 = 704. Height: 837 / 14 gives 59 cells, 59 ×
             // 14 + 22 = 848.
             w.setSizeStep(Size{7, 14}, Size{4, 22});
         },
         {708, 859},
         {704, 848}},
        {"clamped to its screen", [](SimulatedWindow& w) { w.setClampedToScreen(true); }, {2000, 1200}, {1440, 875}},
    };
    for (const auto& c : cases) {
        // A new window for each case keeps one case's limits from affecting the next.
        auto& window = app.addWindow(Rect(100, 100, 500, 400), c.name);
        c.setUp(window);
        EXPECT_EQ(setSize(window, c.requested).size, c.accepted) << c.name;
        // A resize leaves the origin alone. Even the clamped window stays at (100, 100), where its
        // 1440 × 875 size reaches past the screen's edges: the clamp limits the size, not the
        // position.
        EXPECT_EQ(window.frame().origin, (Point{100, 100})) << c.name;
    }
}

TEST_F(SimulatedWindowBehaviourTest, AClampedWindowFitsTheScreenItIsOnAndStaysBelowTheMenuBar) {
    auto& window = app.addWindow(Rect(1500, 200, 500, 400));
    window.setClampedToScreen(true);
    // On the smaller screen (visible 1280 × 775) the size is cut to it; moved to the larger one,
    // the same request is met.
    EXPECT_EQ(setSize(window, Size{1400, 860}).size, (Size{1280, 775}));
    // The move puts the window wholly on the first screen, whose visible 1440 × 875 has room for
    // 1400 × 860.
    EXPECT_EQ(ax.setAttributeValue(window.elementHandle(), "AXPosition", Point{0, 25}), AXError::success);
    EXPECT_EQ(setSize(window, Size{1400, 860}).size, (Size{1400, 860}));
    // The title bar cannot go under the menu bar.
    EXPECT_EQ(ax.setAttributeValue(window.elementHandle(), "AXPosition", Point{10, 5}), AXError::success);
    // Just y is corrected, from 5 to 25; x stays as requested and the call still reports success.
    EXPECT_EQ(window.frame().origin, (Point{10, 25}));
}

TEST_F(SimulatedWindowBehaviourTest, FullScreenTakesItsTransition) {
    auto& window = app.addWindow(Rect(100, 100, 500, 400));
    auto element = window.elementHandle();
    // Setting the attribute starts the transition; reading it gives the old value until the
    // transition is over.
    EXPECT_EQ(ax.setAttributeValue(element, "AXFullScreen", true), AXError::success);
    EXPECT_TRUE(window.isInFullScreenTransition());
    EXPECT_EQ(read(element, "AXFullScreen"), AXValue(false));
    // A request during the transition is answered but changes nothing.
    EXPECT_EQ(ax.setAttributeValue(element, "AXFullScreen", false), AXError::success);
    desktop.scheduler().advance(SimulatedWindow::fullScreenTransition);
    // Still true, so the request made during the transition was dropped and not kept for later.
    EXPECT_EQ(read(element, "AXFullScreen"), AXValue(true));
    // Full screen covers the whole screen, including the 25 points above the visible frame.
    EXPECT_EQ(window.frame(), Rect(0, 0, 1440, 900));

    EXPECT_EQ(ax.setAttributeValue(element, "AXFullScreen", false), AXError::success);
    desktop.scheduler().advance(SimulatedWindow::fullScreenTransition);
    EXPECT_EQ(read(element, "AXFullScreen"), AXValue(false));
    // Leaving full screen brings back the frame the window had before entering it.
    EXPECT_EQ(window.frame(), Rect(100, 100, 500, 400));

    // A window without full screen has no such attribute.
    auto& panel = app.addWindow(Rect(100, 100, 300, 200));
    panel.setFullScreenSupported(false);
    EXPECT_EQ(ax.copyAttributeValue(panel.elementHandle(), "AXFullScreen").error, AXError::attributeUnsupported);
    EXPECT_EQ(ax.setAttributeValue(panel.elementHandle(), "AXFullScreen", true), AXError::attributeUnsupported);
}

TEST_F(SimulatedWindowBehaviourTest, TitleBarButtonsFollowTheWindowAndAct) {
    auto& window = app.addWindow(Rect(100, 100, 500, 400));
    auto element = window.elementHandle();
    // Until the title bar buttons are turned on, the window does not have the attribute at all.
    EXPECT_EQ(ax.copyAttributeValue(element, "AXZoomButton").error, AXError::attributeUnsupported);

    window.setTitleBarButtons(true);
    AXElement zoom = elementOf(element, "AXZoomButton");
    ASSERT_TRUE(zoom);
    // Both attributes give the same button. Its subrole depends on whether the window supports
    // full screen.
    EXPECT_EQ(elementOf(element, "AXFullScreenButton"), zoom);
    EXPECT_EQ(read(zoom, "AXSubrole"), AXValue("AXFullScreenButton"));
    // The button sits 48 points right of and 6 below the window's origin: (100 + 48, 100 + 6). In
    // full screen the origin is (0, 0), so the same element later answers (48, 6).
    EXPECT_EQ(read(zoom, "AXPosition"), AXValue(Point{148, 106}));
    EXPECT_EQ(read(zoom, "AXSize"), AXValue(SimulatedWindow::buttonSize));
    auto children = read(element, "AXChildren");
    ASSERT_TRUE(children && children->elements());
    EXPECT_EQ(children->elements()->size(), 3u);
    EXPECT_EQ(children->elements()->back(), zoom);

    // The green button enters full screen through the transition.
    EXPECT_EQ(ax.performAction(zoom, "AXPress"), AXError::success);
    desktop.scheduler().advance(SimulatedWindow::fullScreenTransition);
    EXPECT_TRUE(window.isFullScreen());
    EXPECT_EQ(read(zoom, "AXPosition"), AXValue(Point{48, 6}));

    // Without full screen it zooms to the visible frame and back.
    auto& other = app.addWindow(Rect(1500, 200, 500, 400));
    other.setTitleBarButtons(true).setFullScreenSupported(false);
    // Here the attribute exists but has no value, unlike the window without buttons above, which
    // answers attributeUnsupported.
    EXPECT_EQ(ax.copyAttributeValue(other.elementHandle(), "AXFullScreenButton").error, AXError::noValue);
    AXElement otherZoom = elementOf(other.elementHandle(), "AXZoomButton");
    EXPECT_EQ(read(otherZoom, "AXSubrole"), AXValue("AXZoomButton"));
    EXPECT_EQ(ax.performAction(otherZoom, "AXPress"), AXError::success);
    // The visible frame of the screen the window is on, in window coordinates. The first press
    // must remember the old frame for the second one to restore.
    EXPECT_EQ(other.frame(), Rect(1440, 25, 1280, 775));
    EXPECT_EQ(ax.performAction(otherZoom, "AXPress"), AXError::success);
    EXPECT_EQ(other.frame(), Rect(1500, 200, 500, 400));

    // The close button closes; the buttons then answer as gone.
    AXElement close = elementOf(other.elementHandle(), "AXCloseButton");
    // The handle is fetched while the window is open, to show what a handle kept past the closing
    // answers.
    EXPECT_EQ(ax.performAction(close, "AXPress"), AXError::success);
    EXPECT_FALSE(other.isOpen());
    EXPECT_EQ(ax.copyAttributeValue(close, "AXPosition").error, AXError::invalidUIElement);
}

TEST_F(SimulatedWindowBehaviourTest, KeyPressesReachHotKeysBeforeTheKeyboardMonitors) {
    auto& hotKeys = desktop.hotKeys();
    std::vector<std::uint32_t> pressed;
    auto handler = hotKeys.installHandler([&](const platform::HotKeyID& hotKey) {
        pressed.push_back(hotKey.id);
        return platform::HotKeyService::noErr;
    });
    ASSERT_TRUE(handler);
    // Registration uses the hot key service's own modifier bits, while pressKey takes event flags,
    // where control and option are 0xC0000. The two sets of numbers are not interchangeable.
    constexpr std::uint32_t controlOption = platform::HotKeyService::controlKey | platform::HotKeyService::optionKey;
    auto left = hotKeys.registerHotKey(123, controlOption, {0x4C4E5452, 1});
    EXPECT_EQ(left.status, platform::HotKeyService::noErr);
    // A combination can be registered once; a refused one answers its status.
    EXPECT_EQ(hotKeys.registerHotKey(123, controlOption, {0x4C4E5452, 2}).status,
              platform::HotKeyService::eventHotKeyExistsErr);
    // Makes this one combination answer a chosen status, so a test can produce a refusal other
    // than a duplicate.
    hotKeys.refuse(36, controlOption, -9868);
    EXPECT_EQ(hotKeys.registerHotKey(36, controlOption, {0x4C4E5452, 13}).status, -9868);

    int typed = 0;
    auto tap = desktop.inputMonitoring().createKeyDownListenTap(
        [&](platform::TapEventType, const platform::KeyboardEvent&) { ++typed; });
    // Arrow keys carry the numeric-pad and function flags; hot keys look at the four modifiers.
    EXPECT_TRUE(desktop.pressKey(123, 0xC0000 | 0x200000 | 0x800000));
    // Control alone does not match control with option, so no hot key takes the press and it goes
    // on to the tap. pressKey answers whether a hot key took it.
    EXPECT_FALSE(desktop.pressKey(123, 0x40000));
    desktop.scheduler().runPending();
    // One press went to each side: the hot key's press is not heard by the tap, and the refused
    // registration with id 2 received nothing.
    EXPECT_EQ(pressed, std::vector<std::uint32_t>{1});
    EXPECT_EQ(typed, 1);

    EXPECT_EQ(hotKeys.unregisterHotKey(*left.ref), platform::HotKeyService::noErr);
    // Once unregistered, the same combination is an ordinary key press again.
    EXPECT_FALSE(desktop.pressKey(123, 0xC0000));
    hotKeys.failHandlerInstallation(true);
    EXPECT_EQ(hotKeys.installHandler([](const platform::HotKeyID&) { return 0; }), std::nullopt);
}

TEST_F(SimulatedWindowBehaviourTest, BeepsAndApplicationRequestsAreEffects) {
    desktop.sound().beep();
    // Hiding the application directly is test setup and adds no effect line; the unhide request
    // below does.
    app.setHidden(true);
    EXPECT_TRUE(desktop.workspace().unhide(app.processIdentifier()));
    EXPECT_FALSE(app.isHidden());
    EXPECT_TRUE(desktop.workspace().activate(app.processIdentifier(), true));
    EXPECT_EQ(desktop.frontmost(), &app);
    // The application will now ignore a polite quit: terminate answers true because the request
    // was delivered, yet the application runs on until it is forced.
    desktop.workspace().keepRunningWhenAsked(app.processIdentifier());
    EXPECT_TRUE(desktop.workspace().terminate(app.processIdentifier()));
    EXPECT_TRUE(app.isRunning());
    EXPECT_TRUE(desktop.workspace().forceTerminate(app.processIdentifier()));
    EXPECT_FALSE(app.isRunning());
    // The process is already gone, so the request is refused. It is still recorded, without a
    // bundle identifier.
    EXPECT_FALSE(desktop.workspace().forceTerminate(app.processIdentifier()));

    auto lines = desktop.effects().lines();
    std::string pid = std::to_string(app.processIdentifier());
    // Comparing the whole list fixes the order as well and would show an effect too many.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "effect: beep",
                         "effect: unhide com.example.Terminal (pid " + pid + ")",
                         "effect: activate com.example.Terminal (pid " + pid + ") ignoring other apps",
                         "effect: quit com.example.Terminal (pid " + pid + ")",
                         "effect: force quit com.example.Terminal (pid " + pid + ")",
                         "effect: force quit (pid " + pid + ") refused",
                     }));
}

} // namespace corvane
