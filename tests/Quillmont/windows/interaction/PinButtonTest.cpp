#include "FrozenWindowScene.h"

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

TEST_F(PinButtonTest, TheSwitchHidesTheDotWithinOneTick) {
    defaults().set(PinButton::showKey, false);
    tick();
    EXPECT_FALSE(panel().isVisible());
    EXPECT_EQ(button().targetID(), 0u);
    defaults().set(PinButton::showKey, true);
    tick();
    EXPECT_TRUE(panel().isVisible());
    defaults().set(PinButton::showKey, false);
    tick();
    defaults().remove(PinButton::showKey);
    tick();
    EXPECT_TRUE(panel().isVisible());
    // Only a stored false switches it off.
    defaults().set(PinButton::showKey, 0);
    tick();
    EXPECT_TRUE(panel().isVisible());
}

TEST_F(PinButtonTest, NoDotWhileThisProgramIsInFrontOrWithoutTrust) {
    desktop.makeFrontmost(desktop.thisApplication());
    tick();
    EXPECT_FALSE(panel().isVisible());
    desktop.makeFrontmost(notes);
    tick();
    EXPECT_TRUE(panel().isVisible());
    desktop.setTrusted(false);
    tick();
    EXPECT_FALSE(panel().isVisible());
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
