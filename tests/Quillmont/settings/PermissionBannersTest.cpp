/*
 * These tests check two banners, one for Accessibility access and one for trackpad gestures the
 * system still handles, on a simulated desktop whose clock moves only when a test advances it. A
 * banner starts from the state passed to its constructor and, between shown() and hidden(), reads
 * the state again at intervals of 1.5 seconds. Observers are told when something on screen
 * changes, and the tests count those calls to see that nothing is announced twice. The buttons act
 * through the simulated desktop and the gesture fake, which record prompts, opened addresses and
 * switch-off calls.
 */
#include "Quillmont/settings/PermissionBanners.h"

#include "support/SettingsFixture.h"

#include <gtest/gtest.h>

using namespace corvane;

namespace {

class PermissionBannersTest : public SettingsFixture {
protected:
    // GoogleTest builds a new fixture for each test, so this starts at zero every time.
    int changes = 0;
    // Gives the addresses in the order they were opened, as recorded by the simulated desktop.
    std::vector<std::string> openedURLs() {
        std::vector<std::string> urls;
        for (const auto& opened : desktop.effects().of<platform::sim::OpenedURLEffect>()) urls.push_back(opened.url);
        return urls;
    }
};

} // namespace

TEST_F(PermissionBannersTest, AnAccessibilityBannerWithAccessTakesNoSpaceAndWatchesOnlyWhileShown) {
    // The last argument is the access as known when the banner is made. The banner goes by it
    // until shown() reads the state afresh.
    AccessibilityBanner banner(desktop.scheduler(), desktop.accessibility(), desktop.workspace(), true);
    EXPECT_FALSE(banner.visible());
    EXPECT_FALSE(banner.watching());
    // Without watching, a change of access goes unnoticed.
    desktop.setTrusted(false);
    desktop.scheduler().advance(5);
    EXPECT_FALSE(banner.visible());
    // Coming on screen reads the state at once.
    banner.shown();
    EXPECT_TRUE(banner.visible());
    EXPECT_TRUE(banner.watching());
    // Granting access hides it within 1.5 s.
    auto connection = banner.observe([this] { ++changes; });
    desktop.setTrusted(true);
    // 1.4 and then 0.1 make exactly 1.5 seconds since shown(), so the pair fails for a longer
    // interval and for one that ends by 1.4 seconds.
    desktop.scheduler().advance(1.4);
    EXPECT_TRUE(banner.visible());
    desktop.scheduler().advance(0.1);
    EXPECT_FALSE(banner.visible());
    EXPECT_EQ(changes, 1);
    // Off screen the watching stops.
    banner.hidden();
    EXPECT_FALSE(banner.watching());
    desktop.setTrusted(false);
    // Twice the interval, so a timer left running would have fired and raised the count.
    desktop.scheduler().advance(3);
    EXPECT_FALSE(banner.visible());
    EXPECT_EQ(changes, 1);
}

TEST_F(PermissionBannersTest, GrantAccessAsksTheSystemAndOpensThePrivacyList) {
    desktop.setTrusted(false);
    AccessibilityBanner banner(desktop.scheduler(), desktop.accessibility(), desktop.workspace(), false);
    // One press does two things: it asks for the system's own prompt and opens the privacy list.
    banner.grantAccess();
    EXPECT_EQ(desktop.trustPromptCount(), 1);
    EXPECT_EQ(openedURLs(), std::vector<std::string>{
                                "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility"});
}

TEST_F(PermissionBannersTest, WhereAWindowManagerIsWhatIsMissingTheBannerSaysSoAndGrantsNothing) {
    desktop.setTrusted(false);
    AccessibilityBanner permission(desktop.scheduler(), desktop.accessibility(), desktop.workspace(), false);
    // With the desktop's usual trust source the missing thing is a permission, so there is
    // something to grant. This banner is the counterpart to the one made after the source changes.
    EXPECT_EQ(std::string(permission.title()), "Allow Corvane to send shortcuts");
    EXPECT_TRUE(permission.offersGrant());

    desktop.setTrustSource(platform::Accessibility::TrustSource::windowManager);
    AccessibilityBanner banner(desktop.scheduler(), desktop.accessibility(), desktop.workspace(), false);
    EXPECT_TRUE(banner.visible());
    EXPECT_EQ(std::string(banner.title()), "Start a window manager to arrange windows");
    // EWMH is the window manager convention of X11 desktops. There is no permission to give there,
    // so the grant button must not be offered.
    EXPECT_NE(std::string(banner.message()).find("EWMH window manager"), std::string::npos);
    EXPECT_FALSE(banner.offersGrant());
}

TEST_F(PermissionBannersTest, WhereTheDesktopSaysWhatIsMissingTheBannerShowsThatLine) {
    desktop.setTrusted(false);
    desktop.setTrustSource(platform::Accessibility::TrustSource::windowManager);
    desktop.setUntrustedReason("Turn on the Corvane extension: gnome-extensions enable corvane@example");
    AccessibilityBanner banner(desktop.scheduler(), desktop.accessibility(), desktop.workspace(), false);
    // The trust source is still the window manager, so a reason given by the desktop takes
    // precedence over the banner's own window manager text.
    EXPECT_EQ(std::string(banner.title()), AccessibilityBanner::desktopTitle);
    EXPECT_EQ(banner.message(), "Turn on the Corvane extension: gnome-extensions enable corvane@example");
    EXPECT_FALSE(banner.offersGrant());
    // A new line while it shows reaches the view.
    banner.shown();
    auto connection = banner.observe([this] { ++changes; });
    desktop.setUntrustedReason("Allow the Corvane script in System Settings");
    // The banner stays visible throughout and only its text changes. Comparing visibility alone
    // would miss this, and the view would keep the old line.
    desktop.scheduler().advance(1.5);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(banner.message(), "Allow the Corvane script in System Settings");
    // Nothing more to say: the window manager's text.
    desktop.setUntrustedReason("");
    desktop.scheduler().advance(1.5);
    EXPECT_EQ(std::string(banner.title()), AccessibilityBanner::windowManagerTitle);
    banner.hidden();
}

TEST_F(PermissionBannersTest, ABannerWhoseSettingsDoNotOpenSaysSoUntilTheyDo) {
    desktop.setTrusted(false);
    macGestures.active = {"Apps"};
    AccessibilityBanner access(desktop.scheduler(), desktop.accessibility(), desktop.workspace(), false);
    MacGestureBanner gestures(desktop.scheduler(), macGestures, desktop.workspace(), macGestures.active);
    // Both banners count into the same variable, so the 2 expected below is one change from each.
    auto accessChanges = access.observe([this] { ++changes; });
    auto gestureChanges = gestures.observe([this] { ++changes; });

    desktop.workspace().refuseURLScheme("x-apple.systempreferences");
    access.grantAccess();
    EXPECT_EQ(access.openFailure(), "Couldn\u2019t open the Accessibility settings on this desktop.");
    // The system's own prompt is still asked for.
    EXPECT_EQ(desktop.trustPromptCount(), 1);
    gestures.openTrackpadSettings();
    EXPECT_EQ(gestures.openFailure(), "Couldn\u2019t open the Trackpad settings on this desktop.");
    EXPECT_EQ(changes, 2);
    // Failing again changes nothing on screen.
    gestures.openTrackpadSettings();
    EXPECT_EQ(changes, 2);

    // Where the settings open, nothing is said.
    platform::sim::SimulatedDesktop other;
    // A second desktop is needed because the fixture's one now refuses the scheme. It is declared
    // before the banner that uses its services, so it is destroyed after it.
    other.installApplication("/System/Applications/System Settings.app", "com.apple.systempreferences");
    AccessibilityBanner opening(other.scheduler(), other.accessibility(), other.workspace(), false);
    opening.grantAccess();
    EXPECT_EQ(opening.openFailure(), std::nullopt);
}

TEST_F(PermissionBannersTest, TheMacGestureBannerListsTheGesturesStillOn) {
    macGestures.active = {"Swipe between pages (two fingers)", "Apps", "Show Desktop"};
    MacGestureBanner banner(desktop.scheduler(), macGestures, desktop.workspace(), macGestures.active);
    EXPECT_TRUE(banner.visible());
    // The names are joined with commas in the order given, without sorting, and a full stop ends
    // the list.
    EXPECT_EQ(banner.message(),
              "Still on in Trackpad \u2192 More Gestures: Swipe between pages (two fingers), Apps, Show Desktop.");
    banner.shown();
    // Switching some off in the system's settings shortens the list within 1.5 s.
    macGestures.active = {"Apps"};
    desktop.scheduler().advance(1.5);
    EXPECT_EQ(banner.message(), "Still on in Trackpad \u2192 More Gestures: Apps.");
    macGestures.active.clear();
    desktop.scheduler().advance(1.5);
    EXPECT_FALSE(banner.visible());
}

TEST_F(PermissionBannersTest, TurnOffHidesTheBannerAtOnceUnlessAGestureStaysOn) {
    macGestures.active = {"Apps", "Show Desktop"};
    MacGestureBanner banner(desktop.scheduler(), macGestures, desktop.workspace(), macGestures.active);
    auto connection = banner.observe([this] { ++changes; });
    // The banner was never shown, so no timer runs. It can only hide because turnOff itself reads
    // the gestures again.
    banner.turnOff();
    EXPECT_EQ(macGestures.turnOffCount, 1);
    EXPECT_FALSE(banner.visible());
    EXPECT_EQ(changes, 1);

    macGestures.active = {"Apps", "Show Desktop"};
    // A stuck gesture stays on when the fake is told to turn everything off.
    macGestures.stuck = {"Show Desktop"};
    MacGestureBanner second(desktop.scheduler(), macGestures, desktop.workspace(), macGestures.active);
    second.turnOff();
    // "Apps" is gone and "Show Desktop" remains, so the banner reports what is really still on
    // rather than assuming that the request worked.
    EXPECT_EQ(second.active(), std::vector<std::string>{"Show Desktop"});
    // An empty banner takes no space.
    MacGestureBanner none(desktop.scheduler(), macGestures, desktop.workspace(), {});
    EXPECT_FALSE(none.visible());
}

TEST_F(PermissionBannersTest, OpenTrackpadSettingsOpensTheTrackpadPane) {
    // The list is passed in directly and the fake is left alone: opening the settings does not
    // depend on which gestures are on.
    MacGestureBanner banner(desktop.scheduler(), macGestures, desktop.workspace(), {"Apps"});
    banner.openTrackpadSettings();
    EXPECT_EQ(openedURLs(),
              std::vector<std::string>{"x-apple.systempreferences:com.apple.Trackpad-Settings.extension"});
}
