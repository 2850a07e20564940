#include "Quillmont/windows/Hotkeys.h"
#include "Quillmont/windows/LentoraIntegration.h"
#include "Quillmont/windows/LentoraWindow.h"
#include "Quillmont/windows/WindowManager.h"
#include "platform/sim/SimulatedDesktop.h"

#include <gtest/gtest.h>

namespace corvane {

using Sim = platform::sim::SimulatedDesktop;

namespace {

class LentoraIntegrationTest : public testing::Test {
protected:
    void TearDown() override { LentoraIntegration::setActive(false); }
    void refresh(bool enabled) {
        LentoraIntegration::refresh(enabled, tiling, desktop.accessibility(), desktop.workspace(), manager, hotkeys);
    }

    Sim desktop;
    WindowManager manager{desktop.services()};
    Hotkeys hotkeys{desktop.services(), manager};
    const AutoTilingOptions tiling{.primary = true, .primaryLimit = 3};
};

} // namespace

TEST_F(LentoraIntegrationTest, ActiveOnlyWhenEnabledTrustedAndAlone) {
    refresh(true);
    EXPECT_TRUE(LentoraIntegration::active());
    EXPECT_EQ(manager.autoTiling(), tiling);

    auto& standalone = desktop.addApplication({LentoraIntegration::bundleIdentifier, "Lentora"});
    refresh(true);
    EXPECT_FALSE(LentoraIntegration::active());
    EXPECT_EQ(manager.autoTiling(), LentoraIntegration::offOptions());
    EXPECT_FALSE(manager.autoTiling().isOn());

    standalone.terminate();
    refresh(true);
    EXPECT_TRUE(LentoraIntegration::active());
    desktop.setTrusted(false);
    refresh(true);
    EXPECT_FALSE(LentoraIntegration::active());
    desktop.setTrusted(true);
    refresh(false);
    EXPECT_FALSE(LentoraIntegration::active());
    EXPECT_EQ(manager.autoTiling(), LentoraIntegration::offOptions());
    // Nothing of this asks the user for trust.
    EXPECT_EQ(desktop.trustPromptCount(), 0);
}

TEST(LentoraWindowTest, ScreenShowingMostOfTheWindowElseTheMainScreen) {
    Sim desktop;
    auto& notes = desktop.addApplication({"com.apple.Notes", "Notes"});
    auto& window = notes.addWindow(Rect(1500, 100, 600, 400));
    LentoraWindow lentoraWindow{window.elementHandle()};
    EXPECT_EQ(lentoraWindow.screen(desktop.accessibility(), desktop.screens()), std::nullopt);

    desktop.addScreen(Sim::ScreenSpec(Rect(0, 0, 1440, 900)).named("Built-in"));
    desktop.addScreen(Sim::ScreenSpec(Rect(1440, 0, 1920, 1080)).named("External"));
    EXPECT_EQ(lentoraWindow.frame(desktop.accessibility()), Rect(1500, 100, 600, 400));
    EXPECT_EQ(lentoraWindow.screen(desktop.accessibility(), desktop.screens())->name, "External");

    window.setFrame(Rect(5000, 5000, 100, 100));
    EXPECT_EQ(lentoraWindow.screen(desktop.accessibility(), desktop.screens())->name, "Built-in");
    desktop.setMainScreen(1);
    EXPECT_EQ(lentoraWindow.screen(desktop.accessibility(), desktop.screens())->name, "External");

    window.setFrame(Rect(10, 10, 100, 100));
    desktop.refuseAttribute(window.elementHandle(), "AXSize", platform::AXError::cannotComplete);
    EXPECT_EQ(lentoraWindow.frame(desktop.accessibility()), std::nullopt);
    EXPECT_EQ(lentoraWindow.screen(desktop.accessibility(), desktop.screens())->name, "External");
}

} // namespace corvane
