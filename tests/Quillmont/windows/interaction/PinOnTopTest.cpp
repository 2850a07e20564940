/*
 * Checks when the copy of a frozen window appears and how the set of frozen windows behaves over
 * time. Freezing a window starts a shared tick, which judges the windows by overlap, desktop,
 * minimized state and front application and then shows or hides their copies. Unfreezing the last
 * window stops the tick. Tests arrange the simulated windows first and tick afterwards, since the
 * copies follow a change on a tick.
 */
#include "FrozenWindowScene.h"

#include "Quillmont/windows/WindowManager.h"
#include "Quillmont/windows/interaction/PinButton.h"
#include "Quillmont/windows/interaction/PinMirror.h"
#include "Quillmont/windows/interaction/PinOnTop.h"
#include "platform/sim/SimulatedDesktop.h"
#include "support/WindowManagerLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvane {

using platform::sim::SimulatedApplication;
using platform::sim::SimulatedWindow;

namespace {

// Safari is in front; tests freeze Notes' "Groceries".
struct PinOnTopScene : FrozenWindowScene {
    PinOnTopScene() {
        manager.setFrozenWindows(pins);
        desktop.makeFrontmost(safari);
        desktop.scheduler().runPending();
    }

    void freeze(SimulatedWindow& window) { pins.toggle(window.elementHandle()); }
    // Also false when the window has no mirror at all, so a false result alone doesn't show that
    // the window is frozen.
    bool mirrored(SimulatedWindow& window) {
        auto* mirror = pins.mirror(window.number());
        return mirror && mirror->panel().isVisible();
    }
};

class PinOnTopTest : public testing::Test, protected PinOnTopScene {};

} // namespace

TEST_F(PinOnTopTest, FreezingWithoutAFocusedWindowBeeps) {
    auto& empty = desktop.addApplication({"com.example.Empty", "Empty"});
    desktop.makeFrontmost(empty);
    // An empty optional means there was nothing to toggle; true and false tell whether the window
    // is frozen afterwards.
    EXPECT_EQ(pins.toggleFocused(), std::nullopt);
    EXPECT_EQ(desktop.sound().beepCount(), 1);
    EXPECT_TRUE(pins.pinned().empty());
    EXPECT_FALSE(pins.isTicking());
}

TEST_F(PinOnTopTest, FreezingTwiceLeavesNothingFrozenAndTheTickStopped) {
    desktop.makeFrontmost(notes);
    EXPECT_EQ(pins.toggleFocused(), true);
    EXPECT_TRUE(pins.isFocusedPinned());
    EXPECT_TRUE(pins.isTicking());
    tick(3);
    EXPECT_EQ(pins.tickCount(), 3);
    ASSERT_NE(pins.mirror(groceries.number()), nullptr);

    EXPECT_EQ(pins.toggleFocused(), false);
    EXPECT_FALSE(pins.isFocusedPinned());
    EXPECT_TRUE(pins.pinned().empty());
    EXPECT_EQ(pins.mirror(groceries.number()), nullptr);
    EXPECT_FALSE(pins.isTicking());
    // Were the tick still running, the count would reach 13.
    tick(10);
    EXPECT_EQ(pins.tickCount(), 3);
}

TEST_F(PinOnTopTest, FreezingAsksForScreenRecordingOnlyWhenMissing) {
    freeze(groceries);
    EXPECT_EQ(desktop.screenRecordingAccess().requestCount(), 0);
    pins.unpin(groceries.number());
    desktop.screenRecordingAccess().setGranted(false);
    freeze(groceries);
    EXPECT_EQ(desktop.screenRecordingAccess().requestCount(), 1);
    // Frozen all the same; its mirror stays hidden until the permission is there.
    EXPECT_TRUE(pins.isPinned(groceries.number()));
    groceries.setOnOtherDesktop(true);
    tick();
    EXPECT_FALSE(mirrored(groceries));
    // No second freeze is needed: a later tick looks at the permission again.
    desktop.screenRecordingAccess().setGranted(true);
    tick();
    EXPECT_TRUE(mirrored(groceries));
}

TEST_F(PinOnTopTest, AWindowIsCoveredWhenAnotherAppOverlapsItByMoreThan400SquarePoints) {
    freeze(groceries);
    // A third application's small window in front, away from the others: whatever happens to
    // Safari's window, Notes never owns the front window.
    auto& clock = desktop.addApplication({"com.example.Clock", "Clock"});
    clock.addWindow(Rect(1300, 800, 50, 50), "Clock");
    desktop.makeFrontmost(clock);
    // At the corner, 700 − 680 = 20 and 500 − 480 = 20 give exactly 400, which isn't enough; a top
    // edge at 479.95 gives 20 × 20.05 = 401. Alpha 0.1 and layers 8 and −1 don't count as cover,
    // while alpha 0.11 and layer 7 do.
    struct Case {
        const char* name;
        std::function<void()> arrange;
        bool mirrored;
    };
    // Groceries spans (100, 100) to (700, 500).
    const std::vector<Case> cases = {
        {"uncovered", [&] { page.setFrame(Rect(900, 500, 300, 300)); }, false},
        {"20 x 20 = 400", [&] { page.setFrame(Rect(680, 480, 100, 100)); }, false},
        {"20 x 20.05 = 401", [&] { page.setFrame(Rect(680, 479.95, 100, 100)); }, true},
        {"transparent", [&] { page.setFrame(Rect(100, 100, 600, 400)).setAlpha(0.1); }, false},
        {"translucent", [&] { page.setAlpha(0.11); }, true},
        {"above the ordinary layers", [&] { page.setAlpha(1).setLayer(8); }, false},
        {"below them", [&] { page.setLayer(-1); }, false},
        {"ordinary", [&] { page.setLayer(7); }, true},
    };
    // The cases change one shared window and build on each other, so their order matters:
    // "translucent" keeps the full-size frame set by "transparent", and "ordinary" keeps the alpha
    // of 1 set two cases earlier.
    for (const auto& c : cases) {
        c.arrange();
        tick();
        EXPECT_EQ(mirrored(groceries), c.mirrored) << c.name;
    }
}

TEST_F(PinOnTopTest, OnlyOtherApplicationsCoverAWindow) {
    freeze(groceries);
    // A second Notes window on top, then Safari in front of everything but out of the way.
    notes.addWindow(Rect(100, 100, 600, 400), "Shopping");
    // Shopping would otherwise be the front window. Notes owning that one hides the copy by a
    // different rule, and the test would pass whatever the cover rule said.
    page.bringToFront();
    tick();
    EXPECT_FALSE(mirrored(groceries));
}

TEST_F(PinOnTopTest, AWindowWhoseApplicationIsInFrontIsNeverMirrored) {
    freeze(groceries);
    page.setFrame(Rect(100, 100, 600, 400));
    tick();
    EXPECT_TRUE(mirrored(groceries));
    desktop.makeFrontmost(notes);
    page.bringToFront(); // covered again, but Notes is the frontmost application
    tick();
    EXPECT_FALSE(mirrored(groceries));

    // Nor while its application owns the frontmost window, whoever is active.
    auto& other = desktop.addApplication({"com.example.Other", "Other"});
    // Other has no window, so it can be active while the front window belongs to Notes.
    desktop.makeFrontmost(other);
    groceries.bringToFront();
    tick();
    EXPECT_FALSE(mirrored(groceries));
}

TEST_F(PinOnTopTest, AWindowOnAnotherDesktopIsMirroredUnlessMinimizedOrHidden) {
    freeze(groceries);
    groceries.setOnOtherDesktop(true);
    tick();
    EXPECT_TRUE(mirrored(groceries));

    groceries.setOnOtherDesktop(false).setMinimized(true);
    // The minimized state is cached between readings, so a whole interval must pass to be sure of
    // a new one.
    tick(PinOnTop::minimizedInterval);
    EXPECT_FALSE(mirrored(groceries));

    groceries.setMinimized(false);
    notes.setHidden(true);
    // After this wait the old minimized answer has been replaced, so the hidden application alone
    // accounts for the absent copy.
    tick(PinOnTop::minimizedInterval);
    EXPECT_FALSE(mirrored(groceries));
}

TEST_F(PinOnTopTest, MinimizedIsReadAgainOnlyEveryTwentyTicks) {
    freeze(groceries);
    groceries.setOnOtherDesktop(true);
    tick(); // tick 1 reads it
    groceries.setMinimized(true);
    tick(18); // ticks 2 to 19 use the cached answer
    EXPECT_TRUE(mirrored(groceries));
    tick(); // tick 20 reads it again
    EXPECT_FALSE(mirrored(groceries));
}

TEST_F(PinOnTopTest, AClosedWindowIsUnfrozenAndTheOthersWaitForTheNextTick) {
    auto& list = notes.addWindow(Rect(200, 200, 300, 300), "List");
    freeze(groceries);
    freeze(list);
    list.setOnOtherDesktop(true);
    tick();
    ASSERT_TRUE(mirrored(list));
    auto* listMirror = pins.mirror(list.number());
    EXPECT_EQ(listMirror->panel().frame(), Rect(200, 400, 300, 300));

    // Groceries (the lower number) goes first in the next tick, and ends it.
    groceries.close();
    list.setFrame(Rect(250, 200, 300, 300));
    tick();
    EXPECT_FALSE(pins.isPinned(groceries.number()));
    EXPECT_EQ(pins.mirror(groceries.number()), nullptr);
    // The old place is expected: List has moved, but the tick that dropped Groceries ended before
    // reaching it. One more tick brings the copy to x 250.
    EXPECT_EQ(listMirror->panel().frame(), Rect(200, 400, 300, 300));
    tick();
    EXPECT_EQ(listMirror->panel().frame(), Rect(250, 400, 300, 300));
    EXPECT_TRUE(pins.isTicking());
}

TEST_F(PinOnTopTest, WindowsAreListedByNumberWithTheirApplicationsName) {
    auto& untitled = safari.addWindow(Rect(0, 30, 200, 200), "");
    freeze(untitled);
    freeze(groceries);
    // Ordered by window number, not by time of freezing: the untitled window was frozen first but
    // created later. An empty title leaves the application's name without a dash.
    EXPECT_EQ(pins.windows(), (std::vector<PinOnTop::FrozenWindow>{{groceries.number(), "Notes — Groceries"},
                                                                   {untitled.number(), "Safari"}}));
    notes.terminate();
    // Still listed, since no tick has run since the application ended. Its name can no longer be
    // looked up, so "App" stands in.
    EXPECT_EQ(pins.windows().front().title, "App");
    pins.unpinAll();
    EXPECT_TRUE(pins.windows().empty());
    EXPECT_FALSE(pins.isTicking());
}

TEST_F(PinOnTopTest, EveryThirtiethTickLogsTheDecision) {
    freeze(groceries);
    page.setFrame(Rect(100, 100, 600, 400));
    tick(29);
    EXPECT_TRUE(windowManagerLogLines(desktop).empty());
    tick();
    auto lines = windowManagerLogLines(desktop);
    ASSERT_EQ(lines.size(), 1u);
    // The whole line is compared, so a change to the format of one field fails here. The frame is
    // in screen coordinates (900 − 100 − 400 = 400), streamSize is in points rather than pixels,
    // and level 8 is the first layer above those that count as cover.
    EXPECT_EQ(lines[0],
              "freeze id=" + std::to_string(groceries.number()) + " pid=" + std::to_string(notes.processIdentifier()) +
                  " covered=true otherSpace=false hidden=false frontApp=" + std::to_string(safari.processIdentifier()) +
                  " topOwner=" + std::to_string(safari.processIdentifier()) +
                  " onScreen=true screenRec=true -> visible=true panelVisible=true"
                  " frame=(100.0, 400.0, 600.0, 400.0) level=8 stream=true streamSize=(600.0, 400.0)");
}

TEST_F(PinOnTopTest, TheButtonStartsOnce) {
    desktop.makeFrontmost(notes);
    pins.startButton();
    // A second running timer would bring the count to 120.
    pins.startButton();
    EXPECT_TRUE(pins.pinButton().isStarted());
    tick(60);
    EXPECT_EQ(pins.pinButton().ticks(), 60);
}

TEST_F(PinOnTopTest, ServerFramesAreInScreenCoordinates) {
    auto frame = PinOnTop::serverFrame(desktop.windowServer(), desktop.screens(), groceries.number());
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->frame, Rect(100, 400, 600, 400));
    EXPECT_TRUE(frame->onScreen);
    // A window on another desktop still has a frame and only loses onScreen; a closed one has no
    // frame at all.
    groceries.setOnOtherDesktop(true);
    EXPECT_FALSE(PinOnTop::serverFrame(desktop.windowServer(), desktop.screens(), groceries.number())->onScreen);
    groceries.close();
    EXPECT_FALSE(PinOnTop::serverFrame(desktop.windowServer(), desktop.screens(), groceries.number()));
}

} // namespace corvane
