/*
 * Drives the window manager's actions through a simulated desktop and reads the outcome from
 * window frames, recorded attribute writes, the beep count and log lines. A scene with one screen
 * and one application window is built afresh for a test; an action goes in through perform, or
 * through snap where the test names the window itself. The manager works out a target from the
 * visible area and the gap, writes size and position to the simulated window, and remembers the
 * earlier frame for going back. Application changes reach the manager through the scheduler, so
 * pending work is run after switching applications.
 */
#include "Quillmont/windows/AXReader.h"
#include "Quillmont/windows/Geo.h"
#include "Quillmont/windows/LentoraIntegration.h"
#include "Quillmont/windows/LentoraWindow.h"
#include "Quillmont/windows/SnapGeometry.h"
#include "Quillmont/windows/WindowManager.h"
#include "Quillmont/windows/interaction/PinOnTop.h"
#include "platform/Accessibility.h"
#include "platform/sim/SimulatedDesktop.h"
#include "support/WindowManagerLog.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace corvane {

using platform::AXError;
using Sim = platform::sim::SimulatedDesktop;
using platform::sim::SimulatedWindow;

namespace {

// One 1440 × 900 screen with a 25-point menu bar: the area windows are placed on is
// (0, 25, 1440, 875) in Accessibility coordinates. The gap is the default 8. Notes is in front
// with one window.
struct Scene {
    // The order matters: the manager must be started before Notes comes to the front, because it
    // remembers the last active application only from changes it sees after starting. Running the
    // pending work delivers that change, which is why the log lines below can say lastApp=Notes.
    Scene() {
        desktop.addScreen(Sim::ScreenSpec(Rect(0, 0, 1440, 900)).named("Built-in"));
        manager.setFrozenWindows(pins);
        manager.start();
        desktop.makeFrontmost(notes);
        desktop.scheduler().runPending();
    }

    // The log lives in the desktop's simulated files, so lines of any manager built on the same
    // desktop end up here, without time stamps.
    std::vector<std::string> logLines() { return windowManagerLogLines(desktop); }

    // The writes of one attribute, in order.
    std::vector<platform::AXValue> writes(std::string_view attribute) {
        std::vector<platform::AXValue> values;
        for (const auto& write : desktop.attributeWrites()) {
            if (write.attribute == attribute) values.push_back(write.value);
        }
        return values;
    }

    // Members are initialized in declaration order: the manager takes its services from the
    // desktop, the pin controller takes the manager, and the Lentora window wraps the element of
    // the simulated one. Moving a line up past what it uses would read an object that is not built
    // yet.
    Sim desktop;
    WindowManager manager{desktop.services()};
    PinOnTop pins{desktop.accessibility(), manager};
    platform::sim::SimulatedApplication& notes = desktop.addApplication({"com.apple.Notes", "Notes"});
    SimulatedWindow& window = notes.addWindow(Rect(100, 100, 600, 400), "Groceries");
    LentoraWindow lentoraWindow{window.elementHandle()};
    // What remains below the menu bar: 900 - 25 = 875 points high, starting at y = 25 because
    // Accessibility coordinates grow downwards.
    const Rect area{0, 25, 1440, 875};
};

// Scene is a base class so that tests reach its members directly, and a struct of its own so that
// a table test can build a separate one for each case.
class WindowActionsTest : public testing::Test, protected Scene {};

} // namespace

TEST_F(WindowActionsTest, FreezeWindowTogglesTheControllerTheManagerWasGivenAndBeepsWithoutOne) {
    manager.perform(LentoraAction::pinOnTop);
    EXPECT_TRUE(pins.isFocusedPinned());
    manager.perform(LentoraAction::pinOnTop);
    EXPECT_FALSE(pins.isFocusedPinned());
    EXPECT_EQ(desktop.sound().beepCount(), 0);

    // This manager shares the desktop but was not given a pin controller, so its beep lands in the
    // same count while the pins of the first manager stay as they were.
    WindowManager bare{desktop.services()};
    bare.perform(LentoraAction::pinOnTop);
    EXPECT_EQ(desktop.sound().beepCount(), 1);
    EXPECT_FALSE(pins.isFocusedPinned());
}

TEST_F(WindowActionsTest, TargetsOnTheVisibleArea) {
    struct Case {
        LentoraAction action;
        // The window's present frame. Halves and quarters do not need it; centring takes its size
        // from it and falls back to two thirds of the area without it.
        std::optional<Rect> current;
        double gap;
        std::optional<Rect> target;
    };
    // Halves leave three gaps: (1440 - 3 × 8) / 2 = 708 wide, so the right one starts at 8 + 708 +
    // 8 = 724. Results are rounded outwards to whole points. Centring 800 × 600 gives y = 25 +
    // 137.5 = 162.5 and a bottom edge of 762.5, which become 162 and 763, hence 601 high. Without
    // a frame, two thirds of 875 is 583.33, running from 170.83 to 754.17, so 170 and 585 high. An
    // oversized window is cut to the area, and maximizing ignores the gap.
    const std::vector<Case> cases = {
        {LentoraAction::left, std::nullopt, 8, Rect(8, 33, 708, 859)},
        {LentoraAction::right, std::nullopt, 8, Rect(724, 33, 708, 859)},
        {LentoraAction::top, std::nullopt, 8, Rect(8, 33, 1424, 426)},
        {LentoraAction::bottom, std::nullopt, 8, Rect(8, 466, 1424, 426)},
        {LentoraAction::topLeft, std::nullopt, 8, Rect(8, 33, 708, 426)},
        {LentoraAction::topRight, std::nullopt, 8, Rect(724, 33, 708, 426)},
        {LentoraAction::bottomLeft, std::nullopt, 8, Rect(8, 466, 708, 426)},
        {LentoraAction::bottomRight, std::nullopt, 8, Rect(724, 466, 708, 426)},
        {LentoraAction::maximize, Rect(5, 5, 10, 10), 8, Rect(0, 25, 1440, 875)},
        // Drag snapping passes no gap.
        {LentoraAction::left, std::nullopt, 0, Rect(0, 25, 720, 875)},
        {LentoraAction::center, Rect(50, 50, 2000, 1200), 8, Rect(0, 25, 1440, 875)},
        {LentoraAction::center, Rect(50, 50, 800, 600), 8, Rect(320, 162, 800, 601)},
        {LentoraAction::center, std::nullopt, 8, Rect(240, 170, 960, 585)},
        {LentoraAction::split, std::nullopt, 8, std::nullopt},
        {LentoraAction::fullscreen, std::nullopt, 8, std::nullopt},
        {LentoraAction::restore, Rect(5, 5, 10, 10), 8, std::nullopt},
    };
    for (const auto& c : cases) {
        // The free function and the manager's method must agree; the gap passed here overrides the
        // stored setting.
        EXPECT_EQ(corvane::snapTarget(c.action, area, c.current, c.gap), c.target)
            << c.action.rawValue() << " gap " << c.gap;
        EXPECT_EQ(manager.target(c.action, area, c.current, c.gap), c.target) << c.action.rawValue();
    }
    // Without an override the gap setting counts.
    desktop.preferences().setValue(LentoraIntegration::bundleIdentifier, "gap", 0);
    EXPECT_EQ(manager.target(LentoraAction::left, area, std::nullopt, std::nullopt), Rect(0, 25, 720, 875));
}

TEST_F(WindowActionsTest, PlacementsMoveTheFocusedWindowAndLogWhereItEnded) {
    for (LentoraAction action : {LentoraAction::left, LentoraAction::right, LentoraAction::top, LentoraAction::bottom,
                                 LentoraAction::topLeft, LentoraAction::topRight, LentoraAction::bottomLeft,
                                 LentoraAction::bottomRight, LentoraAction::maximize, LentoraAction::center}) {
        // Starting from the same frame each time keeps the expected value valid for centring,
        // which depends on the size, and keeps maximize from finding a window that already fills
        // the area and sending it back.
        window.setFrame(Rect(100, 100, 600, 400));
        manager.perform(action);
        EXPECT_EQ(window.frame(), manager.target(action, area, Rect(100, 100, 600, 400), std::nullopt))
            << action.rawValue();
    }
    auto lines = logLines();
    // Stops the test before the two indexed reads. Both lines come from `left`, the first action
    // of the loop.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "action=left trusted=true frontmost=Notes lastApp=Notes");
    EXPECT_EQ(lines[1], "apply (8.0, 33.0, 708.0, 859.0) target=(8.0, 33.0, 708.0, 859.0)");
    EXPECT_EQ(desktop.sound().beepCount(), 0);
}

TEST_F(WindowActionsTest, MaximizeTwiceGoesBackAndForgetsBothFrames) {
    manager.perform(LentoraAction::maximize);
    EXPECT_EQ(window.frame(), area);
    // The frame to go back to is stored under the window's number, and it is the frame from before
    // the snap.
    EXPECT_EQ(manager.restoreFrames().at(window.number()), Rect(100, 100, 600, 400));
    manager.perform(LentoraAction::maximize);
    EXPECT_EQ(window.frame(), Rect(100, 100, 600, 400));
    EXPECT_TRUE(manager.restoreFrames().empty());
    EXPECT_TRUE(manager.snappedFrames().empty());
    // A window that fills the area only nearly (within 6 points) counts as maximized too; one
    // that was never snapped has nothing to go back to and is maximized again.
    window.setFrame(Rect(3, 28, 1434, 869));
    manager.perform(LentoraAction::maximize);
    EXPECT_EQ(window.frame(), area);
}

TEST_F(WindowActionsTest, RestoreGoesBackToTheFrameBeforeARunOfSnaps) {
    manager.perform(LentoraAction::left);
    // The window still sits where `left` put it, so this snap continues the run and the stored
    // frame stays the one from before `left`.
    manager.perform(LentoraAction::right);
    manager.perform(LentoraAction::restore);
    EXPECT_EQ(window.frame(), Rect(100, 100, 600, 400));

    // Moved by the user after a snap: the next snap starts a new run.
    manager.perform(LentoraAction::left);
    // The window no longer matches its last snapped frame, so the next snap stores this frame in
    // place of the old one.
    window.setFrame(Rect(300, 300, 500, 500));
    manager.perform(LentoraAction::right);
    manager.perform(LentoraAction::restore);
    EXPECT_EQ(window.frame(), Rect(300, 300, 500, 500));

    // Centring remembers nothing.
    manager.perform(LentoraAction::center);
    manager.perform(LentoraAction::restore);
    // The one beep belongs to the last restore: the one before used up the stored frame and
    // centring stored none. It also shows that the two earlier restores were silent.
    EXPECT_EQ(desktop.sound().beepCount(), 1);
}

TEST_F(WindowActionsTest, AWindowKeepingItsOwnSizeIsAnchoredInItsCell) {
    // A terminal keeps whole character cells: after `right` its right edge meets the cell's.
    window.setSizeStep(Size{7, 14}, Size{4, 22});
    manager.perform(LentoraAction::right);
    EXPECT_EQ(window.frame().maxX(), 724 + 708);
    EXPECT_EQ(window.frame().minY(), 33);
    // The frame the window really took is recorded, not the cell it was offered, so later
    // comparisons are made with where it actually stands.
    EXPECT_EQ(manager.snappedFrames().at(window.number()), window.frame());

    // A window that refuses any size goes to the bottom-right corner of the bottom-right cell.
    auto& fixed = notes.addWindow(Rect(100, 100, 500, 400));
    fixed.setResizable(false);
    manager.perform(LentoraAction::bottomRight);
    // Right edge 724 + 708 = 1432 less 500 gives x = 932; bottom edge 466 + 426 = 892 less 400
    // gives y = 492.
    EXPECT_EQ(fixed.frame(), Rect(724 + 708 - 500, 466 + 426 - 400, 500, 400));
    // Centred: the cell is made integral (one point taller than the window), and the window is
    // centred in it.
    manager.perform(LentoraAction::center);
    // The cell runs from 262 to 663, 401 points high, which leaves half a point above and below
    // the 400-point window.
    EXPECT_EQ(fixed.frame(), Rect(470, 262.5, 500, 400));
}

TEST_F(WindowActionsTest, AMoveToAScreenOfAnotherSizeSetsTheSizeTwice) {
    // A smaller screen to the right; the window sits there and cannot grow beyond it.
    desktop.addScreen(Sim::ScreenSpec(Rect(1440, 100, 1280, 800)).named("Small"));
    // Clamping makes the first size write fall short, since 1440 points do not fit a 1280-point
    // screen. Only after the move can the second write reach the full size.
    window.setFrame(Rect(1500, 150, 600, 400)).setClampedToScreen(true);
    auto main = desktop.screenList()[0];
    desktop.clearRecords();
    // The main screen is named explicitly because the window itself lies on the small one.
    manager.snap(lentoraWindow, LentoraAction::maximize, main, std::nullopt);
    EXPECT_EQ(window.frame(), area);
    EXPECT_EQ(writes("AXSize"), (std::vector<platform::AXValue>{Size{1440, 875}, Size{1440, 875}}));
    EXPECT_EQ(writes("AXPosition"), (std::vector<platform::AXValue>{Point{0, 25}}));

    // Within one screen the size is set once; a frame already in place sets nothing.
    desktop.clearRecords();
    lentoraWindow.setFrame(Rect(10, 30, 700, 500), desktop.accessibility(), desktop.screens());
    // One size and one position.
    EXPECT_EQ(desktop.attributeWrites().size(), 2u);
    desktop.clearRecords();
    lentoraWindow.setFrame(Rect(10, 30, 700, 500), desktop.accessibility(), desktop.screens());
    EXPECT_TRUE(desktop.attributeWrites().empty());
}

TEST_F(WindowActionsTest, EnhancedUserInterfaceIsOffWhileAWindowMoves) {
    notes.setEnhancedUserInterface(true);
    desktop.clearRecords();
    manager.perform(LentoraAction::left);
    std::vector<std::string> attributes;
    for (const auto& write : desktop.attributeWrites()) attributes.push_back(write.attribute);
    // The order is the point: the flag goes off before the first change of geometry and comes back
    // after the last one. The values themselves are checked next.
    EXPECT_EQ(attributes,
              (std::vector<std::string>{"AXEnhancedUserInterface", "AXSize", "AXPosition", "AXEnhancedUserInterface"}));
    EXPECT_EQ(writes("AXEnhancedUserInterface"), (std::vector<platform::AXValue>{false, true}));
    EXPECT_EQ(notes.enhancedUserInterface(), true);
}

TEST_F(WindowActionsTest, GridActionsLayOutTheFrontWindowsOfTheFocusedScreen) {
    std::vector<SimulatedWindow*> windows{&window};
    for (int i = 1; i < 5; ++i) {
        // One application per window makes the stacking order depend on the order of applications,
        // with Notes brought to the front at the end.
        auto& app = desktop.addApplication({"com.example.App" + std::to_string(i), "App " + std::to_string(i)});
        windows.push_back(&app.addWindow(Rect(200 + i * 10, 200, 400, 300)));
    }
    // Too small, and a window of this program: neither is laid out.
    notes.addWindow(Rect(5, 5, 79, 300));
    desktop.thisApplication().addWindow(Rect(300, 300, 500, 500));
    desktop.makeFrontmost(notes);
    // Front to back: Notes' window, then the others from the latest.
    std::vector<SimulatedWindow*> expectedOrder{&window, windows[4], windows[3], windows[2], windows[1]};
    // Sizes that move in steps may fall short of the cells, so the alignment inside a cell becomes
    // visible.
    for (auto* each : windows) each->setSizeStep(Size{7, 10});
    manager.perform(LentoraAction::grid2x3);

    // Columns come before rows here, while the action's name puts the rows first. Five windows
    // fill six cells, so the last cell stays empty.
    auto cells = Geo::grid(area, 3, 2, 8);
    for (std::size_t i = 0; i < expectedOrder.size(); ++i) {
        Rect frame = expectedOrder[i]->frame();
        Rect cell = cells[i];
        // The last column is aligned right, the bottom row to the bottom.
        EXPECT_EQ(frame.minX(), i % 3 == 2 ? cell.maxX() - frame.width() : cell.minX()) << i;
        EXPECT_EQ(frame.minY(), i >= 3 ? cell.maxY() - frame.height() : cell.minY()) << i;
    }
    EXPECT_EQ(logLines()[1], "tile 3x2: 5 windows on Built-in");
}

TEST_F(WindowActionsTest, FullScreenPressedTwiceWithinTheTransitionTogglesOnce) {
    manager.perform(LentoraAction::fullscreen);
    desktop.scheduler().advance(0.5);
    manager.perform(LentoraAction::fullscreen);
    // The second press came half a second after the first and wrote nothing. The third, at 0.95
    // seconds, finds the transition over and is taken as a new toggle.
    EXPECT_EQ(writes("AXFullScreen"), std::vector<platform::AXValue>{true});
    EXPECT_GT(manager.resumeTilingAt(), 0.85);
    desktop.scheduler().advance(0.45);
    EXPECT_TRUE(window.isFullScreen());
    manager.perform(LentoraAction::fullscreen);
    EXPECT_EQ(writes("AXFullScreen"), (std::vector<platform::AXValue>{true, false}));
    EXPECT_EQ(desktop.sound().beepCount(), 0);

    // A window that refuses the attribute is switched by its full-screen button.
    desktop.scheduler().advance(1);
    // The new window has the focus, and it needs title bar buttons for the fallback to have
    // something to press. Without one the action ends in a beep, as the table further down shows.
    auto& other = notes.addWindow(Rect(100, 100, 600, 400));
    other.setTitleBarButtons(true);
    desktop.refuseSetting(other.elementHandle(), "AXFullScreen", AXError::cannotComplete);
    manager.perform(LentoraAction::fullscreen);
    ASSERT_EQ(desktop.performedActions().size(), 1u);
    EXPECT_EQ(desktop.performedActions()[0].action, "AXPress");
    desktop.scheduler().advance(1);
    EXPECT_TRUE(other.isFullScreen());
}

TEST_F(WindowActionsTest, WithThisProgramFrontmostTheActionsTakeTheApplicationBefore) {
    desktop.makeFrontmost(desktop.thisApplication());
    // Delivers the activation of this program, which must not replace Notes as the remembered
    // application.
    desktop.scheduler().runPending();
    manager.perform(LentoraAction::left);
    EXPECT_EQ(window.frame(), Rect(8, 33, 708, 859));
    EXPECT_EQ(logLines()[0], "action=left trusted=true frontmost=Corvane lastApp=Notes");
}

TEST_F(WindowActionsTest, WithoutTrustOnlyThePromptAppears) {
    desktop.setTrusted(false);
    manager.perform(LentoraAction::left);
    manager.perform(LentoraAction::fullscreen);
    EXPECT_EQ(desktop.trustPromptCount(), 2);
    EXPECT_EQ(desktop.sound().beepCount(), 0);
    EXPECT_EQ(window.frame(), Rect(100, 100, 600, 400));
    // One request line per action and nothing after it: the missing trust ends the action before a
    // window is looked up, moved or beeped about.
    EXPECT_EQ(logLines().size(), 2u);
}

TEST_F(WindowActionsTest, NothingToActOnSoundsTheBeep) {
    struct Case {
        const char* name;
        // Breaks one thing in a scene that is otherwise ready, so the beep can be put down to that
        // change.
        std::function<void(Scene&)> setUp;
        LentoraAction action;
    };
    const std::vector<Case> cases = {
        {"no focused window for a placement", [](Scene& t) { t.window.close(); }, LentoraAction::left},
        {"no application in front", [](Scene& t) { t.notes.terminate(); }, LentoraAction::maximize},
        {"nothing to restore", [](Scene&) {}, LentoraAction::restore},
        {"restore without a window number", [](Scene& t) { t.window.setNumberReadable(false); },
         LentoraAction::restore},
        {"no focused window for full screen", [](Scene& t) { t.window.setMinimized(true); }, LentoraAction::fullscreen},
        {"full screen refused without a button",
         [](Scene& t) { t.desktop.refuseSetting(t.window.elementHandle(), "AXFullScreen", AXError::cannotComplete); },
         LentoraAction::fullscreen},
        {"no window to lay out", [](Scene& t) { t.window.close(); }, LentoraAction::grid2},
    };
    for (const auto& c : cases) {
        // Hides the fixture's own scene. With a fresh one per case the count starts at zero, and a
        // closed window or ended application does not carry over.
        Scene t;
        c.setUp(t);
        t.manager.perform(c.action);
        EXPECT_EQ(t.desktop.sound().beepCount(), 1) << c.name;
        // The beep is the last effect recorded, so no other effect follows it.
        EXPECT_EQ(t.desktop.effects().lines().back(), "effect: beep") << c.name;
    }
}

TEST_F(WindowActionsTest, MaximizeTogglesBackTheWindowItWasGiven) {
    // A second window, not focused, is maximized (as drag snapping does) and then maximized
    // again: that window goes back, and the focused one stays where it is.
    auto& dragged = notes.addWindow(Rect(200, 200, 500, 300));
    // Adding the second window moved the focus to it; this gives it back.
    notes.focus(window);
    LentoraWindow draggedWindow{dragged.elementHandle()};
    // Gives the focused window a stored frame of its own. If going back looked at the focused
    // window instead of the one passed in, this window would jump to (100, 100, 600, 400) and the
    // checks below would fail.
    manager.perform(LentoraAction::left);
    manager.snap(draggedWindow, LentoraAction::maximize, std::nullopt, std::nullopt);
    EXPECT_EQ(dragged.frame(), area);
    manager.snap(draggedWindow, LentoraAction::maximize, std::nullopt, std::nullopt);
    EXPECT_EQ(dragged.frame(), Rect(200, 200, 500, 300));
    EXPECT_EQ(window.frame(), Rect(8, 33, 708, 859));
    EXPECT_TRUE(manager.restoreFrames().contains(window.number()));
}

} // namespace corvane
