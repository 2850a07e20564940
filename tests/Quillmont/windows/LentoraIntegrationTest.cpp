/*
 * Exercises the switch that turns window management on and off inside the program. Each refresh
 * weighs the setting, the accessibility trust and whether the stand-alone application runs, then
 * brings the manager, the tiling options, the hot keys and the drag monitor into line. The tests
 * change one condition, refresh again and read the result, since the changes take effect through a
 * refresh. The last test is separate and covers which screen a window is counted to.
 */
#include "Quillmont/input/GesturePipeline.h"
#include "Quillmont/input/Multitouch.h"
#include "Quillmont/windows/Hotkeys.h"
#include "Quillmont/windows/LentoraIntegration.h"
#include "Quillmont/windows/LentoraWindow.h"
#include "Quillmont/windows/WindowManager.h"
#include "Quillmont/windows/interaction/DragSnapper.h"
#include "platform/sim/SimulatedDesktop.h"

#include <gtest/gtest.h>

#include <vector>

namespace corvane {

using Sim = platform::sim::SimulatedDesktop;

namespace {

// The bare switch: no screen is added, and the manager is neither started nor given the hot keys.
class LentoraIntegrationTest : public testing::Test {
protected:
    void refresh(bool enabled) {
        LentoraIntegration::refresh(enabled, tiling, desktop.accessibility(), desktop.workspace(), manager, hotkeys);
    }

    Sim desktop;
    WindowManager manager{desktop.services()};
    Hotkeys hotkeys{desktop.services(), manager};
    // Differs from the off options, so comparing the manager's options tells which of the two sets
    // was handed over.
    const AutoTilingOptions tiling{.primary = true, .primaryLimit = 3};
};

} // namespace

TEST_F(LentoraIntegrationTest, ActiveOnlyWhenEnabledTrustedAndAlone) {
    // The simulated desktop trusts the program from the start, so the setting alone is enough
    // here.
    refresh(true);
    EXPECT_TRUE(manager.isActive());
    EXPECT_EQ(manager.autoTiling(), tiling);

    auto& standalone = desktop.addApplication({LentoraIntegration::bundleIdentifier, "Lentora"});
    refresh(true);
    EXPECT_FALSE(manager.isActive());
    // Going off replaces the user's options with the off set and does not leave the last ones in
    // force.
    EXPECT_EQ(manager.autoTiling(), LentoraIntegration::offOptions());
    EXPECT_FALSE(manager.autoTiling().isOn());

    standalone.terminate();
    refresh(true);
    EXPECT_TRUE(manager.isActive());
    // From here on the stand-alone application is gone, so the loss of trust is the only reason to
    // go off.
    desktop.setTrusted(false);
    refresh(true);
    EXPECT_FALSE(manager.isActive());
    desktop.setTrusted(true);
    refresh(false);
    EXPECT_FALSE(manager.isActive());
    EXPECT_EQ(manager.autoTiling(), LentoraIntegration::offOptions());
    // Nothing of this asks the user for trust.
    EXPECT_EQ(desktop.trustPromptCount(), 0);
}

namespace {

// Counts the options every refresh hands over, and can be put in focus mode.
class IntegrationWindowManager : public WindowManager {
public:
    using WindowManager::WindowManager;

    // Records first and then forwards, so the real manager still gets the options and behaves as
    // usual.
    void configureAutoTiling(const AutoTilingOptions& options) override {
        handedOver.push_back(options);
        WindowManager::configureAutoTiling(options);
    }
    // Only sets the state; it hides nothing itself. The caller passes an application that is
    // already hidden, as it would be in focus mode.
    void enterFocusMode(const platform::RunningApplication& hidden, const LentoraWindow& window) {
        focusMode_ = FocusMode{.hiddenApps = {hidden}, .minimized = {}, .window = window};
    }

    std::vector<AutoTilingOptions> handedOver;
};

// The whole switch on the simulated desktop: the hot keys and the auto-tiler follow the switch,
// the trust and the stand-alone application, refresh after refresh as the maintenance tick makes
// them.
class IntegrationSwitchScenario : public testing::Test {
protected:
    // The manager gets the hot keys before it starts, and the screen is there before both.
    IntegrationSwitchScenario() {
        desktop.addScreen(Rect(0, 0, 1440, 900));
        manager.setHotkeys(hotkeys);
        manager.start();
    }

    void refresh(bool enabled) {
        LentoraIntegration::refresh(enabled, tiling, desktop.accessibility(), desktop.workspace(), manager, hotkeys);
    }
    // Asks both sides: what the hot keys believe and what the desktop has registered. All 18 must
    // be there, so a partial registration counts as off.
    bool hotKeysOn() { return hotkeys.isRegistered() && desktop.hotKeys().registered().size() == 18u; }

    Sim desktop;
    IntegrationWindowManager manager{desktop.services()};
    Hotkeys hotkeys{desktop.services(), manager};
    const AutoTilingOptions tiling{.primary = true, .secondary = true};
};

} // namespace

TEST_F(IntegrationSwitchScenario, SwitchesWithTrustAndTheStandaloneApplication) {
    const auto off = LentoraIntegration::offOptions();
    refresh(true);
    EXPECT_TRUE(manager.isActive());
    EXPECT_TRUE(hotKeysOn());
    // Staying on: no second registration, and the options go over on every refresh.
    refresh(true);
    EXPECT_EQ(desktop.hotKeys().handlerCount(), 1u);
    // Two refreshes, two identical entries: the options are passed on even if nothing changed, so
    // an edited setting gets through without switching off and on.
    EXPECT_EQ(manager.handedOver, (std::vector<AutoTilingOptions>{tiling, tiling}));

    // Trust withdrawn: off at the next refresh, with the off values; granted again: on.
    desktop.setTrusted(false);
    refresh(true);
    EXPECT_FALSE(manager.isActive());
    EXPECT_FALSE(hotKeysOn());
    EXPECT_TRUE(desktop.hotKeys().registered().empty());
    EXPECT_EQ(manager.handedOver.back(), off);
    desktop.setTrusted(true);
    refresh(true);
    EXPECT_TRUE(hotKeysOn());

    // The stand-alone application starts while focus mode hides an application: the switch
    // leaves focus mode as it goes off.
    auto& notes = desktop.addApplication(Sim::ApplicationSpec("com.apple.Notes", "Notes").isHidden(true));
    // A visible window of another application serves as the one that focus mode is centred on.
    auto& window = desktop.addApplication({"com.apple.Mail", "Mail"}).addWindow(Rect(10, 40, 500, 400));
    manager.enterFocusMode(notes.info(), LentoraWindow{window.elementHandle()});
    auto& standalone = desktop.addApplication({LentoraIntegration::bundleIdentifier, "Lentora"});
    refresh(true);
    EXPECT_FALSE(manager.isActive());
    EXPECT_FALSE(hotKeysOn());
    // Had the switch gone off without leaving focus mode, Notes would stay hidden with nothing
    // left to bring it back.
    EXPECT_FALSE(notes.isHidden());
    EXPECT_EQ(manager.handedOver.back(), off);
    // Staying off only hands the off values over again.
    auto registrations = desktop.hotKeys().registered();
    refresh(true);
    EXPECT_EQ(desktop.hotKeys().registered(), registrations);
    // One entry for each refresh so far: two while on, one without trust, one with trust again and
    // two beside the stand-alone application.
    EXPECT_EQ(manager.handedOver.size(), 6u);
    EXPECT_EQ(manager.handedOver.back(), off);

    standalone.terminate();
    refresh(true);
    EXPECT_TRUE(manager.isActive());
    EXPECT_TRUE(hotKeysOn());
    EXPECT_EQ(manager.handedOver.back(), tiling);
    // At termination the shell switches it off.
    refresh(false);
    EXPECT_FALSE(manager.isActive());
    EXPECT_FALSE(hotKeysOn());
    EXPECT_EQ(manager.handedOver.back(), off);
    EXPECT_EQ(desktop.trustPromptCount(), 0);
}

TEST_F(LentoraIntegrationTest, RunsOneDragMonitorWhileActive) {
    GesturePipeline pipeline;
    Multitouch multitouch{desktop.multitouch()};
    // A local object, while the manager is a member of the fixture and lives longer.
    DragSnapper snapper{desktop.services(), manager, pipeline, multitouch};
    manager.setDragSnapper(&snapper);
    auto& monitoring = desktop.inputMonitoring();

    refresh(true);
    // The second refresh has to find the monitor already running and not add another, which would
    // handle every mouse event twice.
    refresh(true);
    EXPECT_EQ(monitoring.mouseMonitorCount(), 1u);
    desktop.setTrusted(false);
    refresh(true);
    EXPECT_EQ(monitoring.mouseMonitorCount(), 0u);

    // A monitor the system refuses is asked for again at the next refresh.
    desktop.setTrusted(true);
    monitoring.failMouseMonitors(true);
    refresh(true);
    // A refused monitor costs only the dragging; the rest of the window management stays on.
    EXPECT_TRUE(manager.isActive());
    EXPECT_FALSE(snapper.isMonitoring());
    monitoring.failMouseMonitors(false);
    refresh(true);
    EXPECT_EQ(monitoring.mouseMonitorCount(), 1u);
    refresh(false);
    EXPECT_EQ(monitoring.mouseMonitorCount(), 0u);
    // Takes the pointer back before the snapper is destroyed at the end of this body, as the
    // manager would otherwise keep a dangling one.
    manager.setDragSnapper(nullptr);
}

TEST(LentoraWindowTest, ScreenShowingMostOfTheWindowElseTheMainScreen) {
    Sim desktop;
    auto& notes = desktop.addApplication({"com.apple.Notes", "Notes"});
    auto& window = notes.addWindow(Rect(1500, 100, 600, 400));
    LentoraWindow lentoraWindow{window.elementHandle()};
    // With no screens there is no main screen to fall back on either, so the result is empty.
    EXPECT_EQ(lentoraWindow.screen(desktop.accessibility(), desktop.screens()), std::nullopt);

    desktop.addScreen(Sim::ScreenSpec(Rect(0, 0, 1440, 900)).named("Built-in"));
    desktop.addScreen(Sim::ScreenSpec(Rect(1440, 0, 1920, 1080)).named("External"));
    EXPECT_EQ(lentoraWindow.frame(desktop.accessibility()), Rect(1500, 100, 600, 400));
    // The window spans 1500 to 2100, wholly within the second screen's 1440 to 3360.
    EXPECT_EQ(lentoraWindow.screen(desktop.accessibility(), desktop.screens())->name, "External");

    // Overlaps neither screen, so the main one is chosen, at first the one added first.
    window.setFrame(Rect(5000, 5000, 100, 100));
    EXPECT_EQ(lentoraWindow.screen(desktop.accessibility(), desktop.screens())->name, "Built-in");
    // The index counts from 0, so this makes the second screen the main one. The window hasn't
    // moved, which shows that the fallback follows the main screen.
    desktop.setMainScreen(1);
    EXPECT_EQ(lentoraWindow.screen(desktop.accessibility(), desktop.screens())->name, "External");

    // This position lies on the built-in screen while the external one is main. Once the size
    // can't be read there is no frame to measure, and the answer "External" can only come from the
    // fallback.
    window.setFrame(Rect(10, 10, 100, 100));
    desktop.refuseAttribute(window.elementHandle(), "AXSize", platform::AXError::cannotComplete);
    EXPECT_EQ(lentoraWindow.frame(desktop.accessibility()), std::nullopt);
    EXPECT_EQ(lentoraWindow.screen(desktop.accessibility(), desktop.screens())->name, "External");
}

} // namespace corvane
