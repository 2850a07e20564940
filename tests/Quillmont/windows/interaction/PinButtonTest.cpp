#include "FrozenWindowScene.h"

#include "Quillmont/model/SettingsTable.h"
#include "Quillmont/windows/WindowManager.h"
#include "Quillmont/windows/interaction/PinButton.h"
#include "Quillmont/windows/interaction/PinOnTop.h"
#include "platform/Defaults.h"
#include "platform/Preferences.h"
#include "platform/sim/SimulatedDesktop.h"
#include "support/TellingWindowServer.h"

#include <gtest/gtest.h>

namespace corvane {

using platform::sim::SimulatedApplication;
using platform::sim::SimulatedWindow;

namespace {

// Notes is in front with its window "Groceries"; the dot sits at its top right: (676, 780, 14,
// 14) in screen coordinates. The button runs.
struct PinButtonScene : FrozenWindowScene {
    PinButtonScene() {
        desktop.makeFrontmost(notes);
        pins.startButton();
        tick();
    }

    PinButton& button() { return pins.pinButton(); }
    HeadlessPinButtonPanel& panel() { return static_cast<HeadlessPinButtonPanel&>(button().view()); }
    platform::Defaults defaults() {
        return platform::Defaults(desktop.preferences(), std::string(platform::Preferences::standardDomain));
    }
};

class PinButtonTest : public testing::Test, protected PinButtonScene {};

// Notes in front with "Groceries" (its dot at (676, 780, 14, 14)), Safari with "Start Page"
// behind; the window server tells of changes. The button runs.
struct FollowingScene {
    FollowingScene() {
        desktop.addScreen(Rect(0, 0, 1440, 900));
        desktop.makeFrontmost(notes);
        pins.startButton();
        tick();
    }
    static platform::Services over(platform::Services services, platform::WindowServer& windowServer) {
        services.windowServer = &windowServer;
        return services;
    }
    void tick(int ticks = 1) {
        for (int i = 0; i < ticks; ++i) desktop.scheduler().advance(PinButton::updateInterval);
    }
    PinButton& button() { return pins.pinButton(); }
    PinButtonView& panel() { return button().view(); }

    platform::sim::SimulatedDesktop desktop;
    TellingWindowServer server{desktop.windowServer()};
    platform::Services services = over(desktop.services(), server);
    WindowManager manager{services};
    PinOnTop pins{services, manager};
    platform::sim::SimulatedApplication& notes = desktop.addApplication({"com.apple.Notes", "Notes"});
    platform::sim::SimulatedWindow& groceries = notes.addWindow(Rect(100, 100, 600, 400), "Groceries");
    platform::sim::SimulatedApplication& safari = desktop.addApplication({"com.apple.Safari", "Safari"});
    platform::sim::SimulatedWindow& page = safari.addWindow(Rect(900, 500, 300, 300), "Start Page");
};

} // namespace

TEST(PinButtonFollowing, SleepsWhileNothingMovesAndFollowsAMovingWindow) {
    FollowingScene scene;
    PinButton& button = scene.button();
    ASSERT_TRUE(button.followsChanges());
    EXPECT_EQ(scene.panel().frame(), Rect(676, 780, 14, 14));
    // Placed and still: the updates stop, and nothing runs for the next ten seconds.
    scene.tick(PinButton::settleUpdates);
    EXPECT_FALSE(button.isTicking());
    EXPECT_EQ(scene.desktop.scheduler().pendingCount(), 0u);
    auto ticks = button.ticks();
    scene.tick(600);
    EXPECT_EQ(button.ticks(), ticks);
    EXPECT_TRUE(scene.panel().isVisible());

    // The window moves a step at each update; the dot keeps up with every step.
    for (int step = 1; step <= 10; ++step) {
        scene.groceries.setFrame(Rect(100 + 20 * step, 100, 600, 400));
        scene.server.tell();
        EXPECT_TRUE(button.isTicking());
        scene.tick();
        EXPECT_EQ(scene.panel().frame(), Rect(676 + 20 * step, 780, 14, 14)) << "step " << step;
    }
    scene.tick(PinButton::settleUpdates);
    EXPECT_FALSE(button.isTicking());

    // A change that leaves the dot where it is costs a few updates, then it sleeps again.
    scene.server.tell();
    scene.tick(PinButton::settleUpdates);
    EXPECT_FALSE(button.isTicking());
    EXPECT_EQ(scene.panel().frame(), Rect(876, 780, 14, 14));

    // Moved to another desktop, the window takes the dot with it.
    scene.groceries.setOnOtherDesktop(true);
    scene.server.tell();
    scene.tick();
    EXPECT_FALSE(scene.panel().isVisible());
    scene.tick(PinButton::settleUpdates);
    EXPECT_FALSE(button.isTicking());
}

TEST(PinButtonFollowing, AClickOnTheRestingDotShowsTheWindowFrozenAtTheNextUpdate) {
    FollowingScene scene;
    scene.tick(PinButton::settleUpdates);
    ASSERT_FALSE(scene.button().isTicking());
    auto& panel = static_cast<HeadlessPinButtonPanel&>(scene.panel());
    panel.click();
    scene.tick();
    EXPECT_TRUE(panel.pinned());
    scene.tick(PinButton::settleUpdates);
    EXPECT_FALSE(scene.button().isTicking());
    // Unfrozen elsewhere (the status menu), the dot follows too.
    scene.pins.unpin(scene.groceries.number());
    scene.tick();
    EXPECT_FALSE(panel.pinned());
}

TEST(PinButtonFollowing, AnotherApplicationInFrontGetsTheDotAtTheNextUpdate) {
    FollowingScene scene;
    scene.tick(PinButton::settleUpdates);
    ASSERT_FALSE(scene.button().isTicking());
    scene.desktop.makeFrontmost(scene.safari);
    scene.tick();
    EXPECT_EQ(scene.button().targetID(), scene.page.number());
    EXPECT_EQ(scene.panel().frame(), Rect(1176, 380, 14, 14));
    scene.tick(PinButton::settleUpdates);
    EXPECT_FALSE(scene.button().isTicking());
    // Switched off and on, the next check places the dot again.
    platform::Defaults(scene.desktop.preferences(), std::string(platform::Preferences::standardDomain))
        .set(settings::showPinButton.key, false);
    scene.pins.refreshButton();
    EXPECT_FALSE(scene.panel().isVisible());
    platform::Defaults(scene.desktop.preferences(), std::string(platform::Preferences::standardDomain))
        .remove(settings::showPinButton.key);
    scene.pins.refreshButton();
    scene.tick();
    EXPECT_TRUE(scene.panel().isVisible());
    EXPECT_EQ(scene.panel().frame(), Rect(1176, 380, 14, 14));
}

TEST_F(PinButtonTest, TheDotSitsOnTheFocusedWindowOfTheFrontmostApplication) {
    EXPECT_TRUE(panel().isVisible());
    EXPECT_EQ(panel().frame(), Rect(676, 780, 14, 14));
    EXPECT_EQ(button().targetID(), groceries.number());
    EXPECT_FALSE(panel().pinned());
    EXPECT_DOUBLE_EQ(notes.element().messagingTimeout(), 0.15);
}

TEST_F(PinButtonTest, TheSwitchHidesTheDotWithinOneTickAndTheNextCheckBringsItBack) {
    defaults().set(settings::showPinButton.key, false);
    tick();
    EXPECT_FALSE(panel().isVisible());
    EXPECT_EQ(button().targetID(), 0u);
    // Switched off, nothing follows the window until a check finds the switch on again.
    EXPECT_FALSE(button().isTicking());
    defaults().set(settings::showPinButton.key, true);
    tick(PinButton::spotInterval);
    EXPECT_FALSE(panel().isVisible());
    pins.refreshButton();
    tick();
    EXPECT_TRUE(panel().isVisible());

    // Only a stored false switches it off.
    defaults().set(settings::showPinButton.key, false);
    tick();
    defaults().remove(settings::showPinButton.key);
    pins.refreshButton();
    tick();
    EXPECT_TRUE(panel().isVisible());
    defaults().set(settings::showPinButton.key, 0);
    pins.refreshButton();
    tick();
    EXPECT_TRUE(panel().isVisible());
    EXPECT_TRUE(button().isTicking());
}

TEST_F(PinButtonTest, NoDotWhileThisProgramIsInFrontOrWithoutTrust) {
    // The activations tell the button who is in front: it stops while this program is, and
    // starts again when another application comes forward.
    desktop.makeFrontmost(desktop.thisApplication());
    tick();
    EXPECT_FALSE(panel().isVisible());
    EXPECT_FALSE(button().isTicking());
    desktop.makeFrontmost(notes);
    tick();
    EXPECT_TRUE(panel().isVisible());
    desktop.setTrusted(false);
    tick();
    EXPECT_FALSE(panel().isVisible());
    EXPECT_FALSE(button().isTicking());
    // Trust given again is noticed at the next check.
    desktop.setTrusted(true);
    tick(PinButton::spotInterval);
    EXPECT_FALSE(button().isTicking());
    pins.refreshButton();
    tick();
    EXPECT_TRUE(panel().isVisible());
}

TEST(PinButtonIdle, RunsOnlyWhileTheDotCanShow) {
    FrozenWindowScene scene;
    PinButton& button = scene.pins.pinButton();
    // Nobody in front: started, the button waits without a timer.
    scene.pins.startButton();
    EXPECT_TRUE(button.isStarted());
    // The simulated desktop does not tell of window changes: the button looks on its own.
    EXPECT_FALSE(button.followsChanges());
    EXPECT_FALSE(button.isTicking());
    EXPECT_EQ(scene.desktop.scheduler().pendingCount(), 0u);
    scene.tick(60);
    EXPECT_EQ(button.ticks(), 0);

    // An application coming forward starts it, without waiting for a check.
    scene.desktop.makeFrontmost(scene.notes);
    scene.tick();
    EXPECT_TRUE(button.isTicking());
    EXPECT_EQ(button.targetID(), scene.groceries.number());

    // An application in front that quits, with nobody coming forward, is noticed at the next check.
    scene.notes.terminate();
    scene.pins.refreshButton();
    EXPECT_FALSE(button.isTicking());
    EXPECT_EQ(scene.desktop.scheduler().pendingCount(), 0u);
}

TEST_F(PinButtonTest, ClickingTheDotFreezesAndUnfreezesTheWindow) {
    panel().click();
    EXPECT_TRUE(pins.isPinned(groceries.number()));
    EXPECT_FALSE(panel().pinned());
    tick();
    EXPECT_TRUE(panel().pinned());
    panel().click();
    EXPECT_FALSE(pins.isPinned(groceries.number()));
    tick();
    EXPECT_FALSE(panel().pinned());
}

TEST_F(PinButtonTest, TheDotFollowsItsWindow) {
    groceries.setFrame(Rect(200, 150, 600, 400));
    tick();
    EXPECT_EQ(panel().frame(), Rect(776, 730, 14, 14));
    groceries.setOnOtherDesktop(true);
    tick();
    EXPECT_FALSE(panel().isVisible());
}

TEST_F(PinButtonTest, AnotherApplicationInFrontGetsTheDotWithinTenTicks) {
    desktop.makeFrontmost(safari);
    tick(PinButton::targetInterval);
    EXPECT_EQ(button().targetID(), page.number());
    EXPECT_EQ(panel().frame(), Rect(1176, 380, 14, 14));
}

TEST_F(PinButtonTest, AWindowWithoutANumberHidesTheDot) {
    groceries.setNumberReadable(false);
    tick(PinButton::targetInterval);
    EXPECT_FALSE(panel().isVisible());
    EXPECT_FALSE(button().target());
}

} // namespace corvane
