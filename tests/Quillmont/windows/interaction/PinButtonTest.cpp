#include "FrozenWindowScene.h"

#include "Quillmont/model/SettingsTable.h"
#include "Quillmont/windows/WindowManager.h"
#include "Quillmont/windows/interaction/PinButton.h"
#include "Quillmont/windows/interaction/PinOnTop.h"
#include "platform/Defaults.h"
#include "platform/Preferences.h"
#include "platform/sim/SimulatedDesktop.h"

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

} // namespace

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
