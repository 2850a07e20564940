/*
 * Checks what the probes conclude from a simulated desktop's window list, screens and
 * accessibility elements: which application a gesture belongs to, whether the search panel is
 * showing, and whether windows have been pushed aside. The tests change the desktop between calls
 * and expect the next answer to follow, so a probe must read the current state each time. The last
 * test goes through the store, where a gesture's action and the pushed-aside windows together
 * decide whether a pinch restores the desktop.
 */
#include "Quillmont/actions/SystemProbes.h"
#include "support/StoreFixture.h"

#include <gtest/gtest.h>

namespace corvane {

using platform::AXError;
using platform::sim::SimulatedApplication;

namespace {

class SystemProbesTest : public StoreFixture {
protected:
    // The frames in the tests are worked out against this single screen of 1440 by 900 points.
    void SetUp() override { desktop.addScreen(Rect(0, 0, 1440, 900)); }

    std::optional<std::string> profileOf(SimulatedApplication& application) {
        return probes.gestureProfileID(application.info());
    }

    SimulatedApplication& app(std::string bundleID) { return desktop.addApplication({bundleID, bundleID}); }

    // Built from the inherited desktop, which as a base class member already exists at this point.
    SystemProbes probes{desktop.services()};
};

} // namespace

TEST_F(SystemProbesTest, AnApplicationCountsWhenEnoughOfAWindowShowsOnOneScreen) {
    struct Case {
        std::string what;
        Rect frame; // window-list coordinates
        std::int64_t layer;
        bool counts;
    };
    // A window must show 48 points in each direction, or its full size if it is smaller. At x
    // 1392, 1440 - 1392 = 48 points show and it counts; at 1393 just 47 do. A 30-point window at
    // 1420 shows 20 of its 30 points and fails. The last two cases are fully visible but sit above
    // layer 0.
    const std::vector<Case> cases = {
        {"small window fully on screen", Rect(100, 100, 30, 30), 0, true},
        {"small window with 20 points off screen", Rect(1420, 100, 30, 30), 0, false},
        {"48 by 48 points of a large window show", Rect(1392, 852, 800, 600), 0, true},
        {"47 points of a large window show", Rect(1393, 100, 800, 600), 0, false},
        {"entirely off screen", Rect(2000, 100, 400, 300), 0, false},
        {"a floating panel", Rect(100, 100, 400, 300), 3, false},
        {"a menu-bar extra", Rect(100, 0, 30, 22), 25, false},
    };
    for (const auto& c : cases) {
        // The case's index gives it an application of its own, so windows left open by earlier
        // cases have no influence. This needs c to be a reference into the vector; a copy would
        // have an unrelated address.
        auto& application = app("com.example." + std::to_string(&c - cases.data()));
        application.addWindow(c.frame).setLayer(c.layer);
        EXPECT_EQ(profileOf(application), c.counts ? application.bundleIdentifier() : std::nullopt) << c.what;
    }
}

// The parts on different screens are not added up. From 1400 to 1480 leaves 40 points on each
// side, too few on either although 80 show in total; 8 more points bring the second screen to 48.
TEST_F(SystemProbesTest, AWindowSplitAcrossTwoScreensCountsOnlyByOneOfThem) {
    desktop.addScreen(Rect(1440, 0, 1440, 900));
    auto& straddling = app("com.example.split");
    straddling.addWindow(Rect(1400, 100, 80, 300)); // 40 points wide on each screen
    auto& wider = app("com.example.wider");
    wider.addWindow(Rect(1400, 100, 88, 300)); // 48 points wide on the second screen
    EXPECT_EQ(profileOf(straddling), std::nullopt);
    EXPECT_EQ(profileOf(wider), "com.example.wider");
}

TEST_F(SystemProbesTest, WithoutWindowsToJudgeTheApplicationCounts) {
    auto& windowless = app("com.example.windowless");
    EXPECT_EQ(profileOf(windowless), std::nullopt);
    // An unreadable list differs from an empty one: with nothing to judge by, the application gets
    // the benefit of the doubt. The same holds once no screen is left.
    desktop.setWindowListReadable(false);
    EXPECT_EQ(profileOf(windowless), "com.example.windowless");
    desktop.setWindowListReadable(true);
    desktop.removeScreen(0);
    EXPECT_EQ(profileOf(windowless), "com.example.windowless");

    EXPECT_EQ(probes.gestureProfileID(std::nullopt), std::nullopt);
    auto& unnamed = desktop.addApplication(platform::sim::SimulatedDesktop::ApplicationSpec{});
    // With no screen left the window check cannot rule this application out, so the missing bundle
    // identifier is what leaves it without a profile.
    unnamed.addWindow(Rect(100, 100, 400, 300));
    EXPECT_EQ(probes.gestureProfileID(unnamed.info()), std::nullopt);
}

TEST_F(SystemProbesTest, TheFinderWithoutAFocusedWindowIsTheDesktop) {
    auto& finder = app("com.apple.finder");
    finder.addWindow(Rect(100, 100, 400, 300));
    auto& other = app("com.apple.TextEdit");
    other.addWindow(Rect(100, 100, 600, 500));
    desktop.makeFrontmost(finder);

    EXPECT_EQ(profileOf(finder), "com.apple.finder");
    EXPECT_EQ(finder.element().messagingTimeout(), 0.15);

    // The noValue answer means that no window has focus. The Finder then has no profile, although
    // its window is still large enough to count.
    desktop.refuseAttribute(finder.element().handle(), "AXFocusedWindow", AXError::noValue);
    EXPECT_EQ(profileOf(finder), std::nullopt);

    // Any other answer leaves the judgement to its windows, and so does missing trust.
    desktop.clearAccessibilityFailures();
    desktop.refuseAttribute(finder.element().handle(), "AXFocusedWindow", AXError::cannotComplete);
    EXPECT_EQ(profileOf(finder), "com.apple.finder");
    desktop.clearAccessibilityFailures();
    // The same refusal that gave no profile above is set again, so the lack of trust is the one
    // thing that changes the result.
    desktop.refuseAttribute(finder.element().handle(), "AXFocusedWindow", AXError::noValue);
    desktop.setTrusted(false);
    EXPECT_EQ(profileOf(finder), "com.apple.finder");
}

TEST_F(SystemProbesTest, TheSearchPanelIsFoundByItsControls) {
    EXPECT_EQ(probes.visibleSpotlightPanelPID(false), std::nullopt); // not running

    auto& campo = app("com.apple.campo");
    auto& panel = campo.addWindow(Rect(400, 200, 640, 60));
    EXPECT_EQ(probes.visibleSpotlightPanelPID(false), std::nullopt); // not at the panel's layer
    panel.setLayer(23);
    EXPECT_EQ(probes.visibleSpotlightPanelPID(false), std::nullopt); // no control

    // Two levels below the panel, which puts the child added later at the third and last level
    // searched.
    auto& field = panel.element().addChild().addChild();
    field.set("AXIdentifier", "SpotlightSearchField");
    EXPECT_EQ(probes.visibleSpotlightPanelPID(false), campo.processIdentifier());
    // The search field satisfies the plain question but not the stricter one, which asks for the
    // filter bar.
    EXPECT_EQ(probes.visibleSpotlightPanelPID(true), std::nullopt);
    EXPECT_EQ(campo.element().messagingTimeout(), 0.1);

    // The filter bar counts for both, down to three levels below the panel.
    auto& deepest = field.addChild();
    deepest.set("AXIdentifier", "QueryFilterBar");
    EXPECT_EQ(probes.visibleSpotlightPanelPID(true), campo.processIdentifier());
    // Moves the filter bar's identifier from the third level to the fourth, where it must no
    // longer be found.
    deepest.remove("AXIdentifier");
    deepest.addChild().set("AXIdentifier", "QueryFilterBar");
    EXPECT_EQ(probes.visibleSpotlightPanelPID(true), std::nullopt);

    // Here an unreadable list means no panel, the opposite of the profile probe's choice in the
    // same situation.
    desktop.setWindowListReadable(false);
    EXPECT_EQ(probes.visibleSpotlightPanelPID(false), std::nullopt);
    desktop.setWindowListReadable(true);
    desktop.refuseAttribute(campo.element().handle(), "AXWindows", AXError::cannotComplete);
    EXPECT_EQ(probes.visibleSpotlightPanelPID(false), std::nullopt);
}

TEST_F(SystemProbesTest, ShowDesktopLeavesOnlyStripsOfWindows) {
    struct Case {
        std::string what;
        Rect frame;
        bool displaced;
    };
    // A window counts as displaced when a thin, long strip of a large window remains. At x 1430,
    // 10 points show over a height of 700; at 1380 and 1410 the 60 and 30 points are too many. At
    // y 860 the strip is just 40 points high, and the 100 by 100 window is too small to count.
    const std::vector<Case> cases = {
        {"a 10-point strip of full height", Rect(1430, 100, 1000, 700), true},
        {"a 10-point strip along the bottom", Rect(200, 890, 1000, 700), true},
        {"60 points showing", Rect(1380, 100, 1000, 700), false},
        {"a 100 by 100 window", Rect(1430, 100, 100, 100), false},
        {"a 30-point strip", Rect(1410, 100, 1000, 700), false},
        {"a strip only 40 points high", Rect(1430, 860, 1000, 700), false},
        {"entirely off screen", Rect(1500, 100, 1000, 700), false},
        {"on screen", Rect(100, 100, 1000, 700), false},
    };
    auto& application = app("com.example.app");
    for (const auto& c : cases) {
        auto& window = application.addWindow(c.frame);
        EXPECT_EQ(probes.desktopHasDisplacedWindows(), c.displaced) << c.what;
        // The probe looks at the whole desktop, so a strip left open would make the later cases
        // true as well.
        window.close();
    }

    auto& pushed = application.addWindow(Rect(1430, 100, 1000, 700));
    EXPECT_TRUE(probes.desktopHasDisplacedWindows());
    pushed.setLayer(3);
    EXPECT_FALSE(probes.desktopHasDisplacedWindows());
    pushed.setLayer(0);
    desktop.setWindowListReadable(false);
    EXPECT_FALSE(probes.desktopHasDisplacedWindows());
}

TEST_F(SystemProbesTest, APinchRestoresThePushedAsideDesktop) {
    desktop.installApplication("/System/Applications/Apps.app", "com.apple.apps.launcher");
    auto s = launch();
    s->reload();
    auto& application = app("com.example.app");
    // Leaves a 10-point strip, so the desktop counts as pushed aside until the frame changes at
    // the end. The refusals before that come from the gesture, the application or the action.
    auto& window = application.addWindow(Rect(1430, 100, 1000, 700));

    EXPECT_TRUE(s->restoresDesktop("5-pinch-in", std::nullopt));
    EXPECT_FALSE(s->restoresDesktop("5-pinch-in", "com.example.app"));
    EXPECT_FALSE(s->restoresDesktop("4-pinch-in", std::nullopt));

    // A key shortcut on the gesture does not prevent restoring, whereas the Mission Control preset
    // below does.
    s->set(Action{.keys = "cmd+space"}, "5-pinch-in");
    EXPECT_TRUE(s->restoresDesktop("5-pinch-in", std::nullopt));
    s->set(Action{.preset = ActionKind::missionControl}, "5-pinch-in");
    EXPECT_FALSE(s->restoresDesktop("5-pinch-in", std::nullopt));

    s->set(std::nullopt, "5-pinch-in"); // cleared: keeps an empty record
    EXPECT_FALSE(s->restoresDesktop("5-pinch-in", std::nullopt));
    s->set(Action{.preset = ActionKind::showApps}, "5-pinch-in");
    // Back in full view, the window leaves no strip, so there is nothing to restore whatever the
    // action.
    window.setFrame(Rect(100, 100, 1000, 700));
    EXPECT_FALSE(s->restoresDesktop("5-pinch-in", std::nullopt));
}

} // namespace corvane
