/*
 * Checks the state behind the settings window: the chosen page, profile, query and focused
 * gesture, what the detail area shows for them, and the badge for each finger count. The fixture
 * observes the model from the start and appends each change to a list, so the tests can compare
 * which changes were announced and in what order. They clear that list after their setup to see
 * only the call in question. Badges follow the store, so the tests change an action and ask again
 * at once.
 */
#include "Quillmont/settings/SettingsWindowModel.h"

#include "support/SettingsFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace corvane;

namespace {

// The order of the members matters. They are destroyed in reverse, so the connection goes before
// the model it observes and before the list its callback writes to.
class SettingsWindowModelTest : public SettingsFixture {
protected:
    std::vector<SettingsWindowModel::Change> changes;
    SettingsWindowModel model{*store};
    Connection connection = model.observe([this](SettingsWindowModel::Change change) { changes.push_back(change); });
};

using Detail = SettingsWindowModel::Detail;

} // namespace

TEST_F(SettingsWindowModelTest, OpensOnTheThreeFingerPageWithoutProfileQueryOrMessage) {
    EXPECT_EQ(model.page(), Page::fingerCount(3));
    EXPECT_EQ(model.profile(), std::nullopt);
    EXPECT_EQ(model.query(), "");
    EXPECT_EQ(model.profileMessage(), std::nullopt);
    EXPECT_EQ(model.detail(), (Detail{Detail::Kind::page, Page::fingerCount(3)}));
    // The identity is the finger count, a colon and the profile, which is empty here. It depends
    // on the count passed in and not on the page shown: below, 2 is asked for while the
    // three-finger page is open.
    EXPECT_EQ(model.fingerPageIdentity(3), "3:");
    model.setProfile("com.apple.Safari");
    EXPECT_EQ(model.fingerPageIdentity(2), "2:com.apple.Safari");
}

TEST_F(SettingsWindowModelTest, OnlyAQueryWithMoreThanBlanksShowsTheResults) {
    // The last string is a no-break space and an ideographic space, so blanks are more than the
    // ASCII space and tab.
    for (const char* blank : {" ", "  \t ", "\u00A0\u3000"}) {
        model.setQuery(blank);
        EXPECT_FALSE(model.searching()) << blank;
        EXPECT_EQ(model.detail(), (Detail{Detail::Kind::page, Page::fingerCount(3)}));
    }
    model.setQuery("  swipe ");
    EXPECT_TRUE(model.searching());
    EXPECT_EQ(model.detail().kind, Detail::Kind::searchResults);
    // The results receive the query as typed.
    EXPECT_EQ(model.query(), "  swipe ");
    // Only the ends are trimmed, here a space, a tab and an em space, while the blank between the
    // letters stays. Line breaks do not count as blanks, so the next string comes back unchanged.
    EXPECT_EQ(trimmedBlanks(" \t a b\u2003"), "a b");
    EXPECT_EQ(trimmedBlanks("\nx\n"), "\nx\n");
}

TEST_F(SettingsWindowModelTest, ChangingThePageClearsTheQuery) {
    model.setQuery("tap");
    // Drops the change announced by setQuery, so the exact comparison below sees only what setPage
    // announces: the page first, then the query.
    changes.clear();
    model.setPage(Page::of(Page::Kind::snaps));
    EXPECT_EQ(model.query(), "");
    EXPECT_EQ(changes, (std::vector{SettingsWindowModel::Change::page, SettingsWindowModel::Change::query}));
    // No selection shows the General page.
    model.setPage(std::nullopt);
    EXPECT_EQ(model.detail(), (Detail{Detail::Kind::page, Page::of(Page::Kind::general)}));
}

TEST_F(SettingsWindowModelTest, OpeningAResultSelectsItsPageFocusesTheGestureAndClearsTheQuery) {
    model.setProfile("com.apple.Safari");
    model.setQuery("circle");
    changes.clear();
    model.open(Page::fingerCount(1), "1-circle-clockwise");
    EXPECT_EQ(model.page(), Page::fingerCount(1));
    // The page changes before the focus is announced, so the page shown then is the one opened.
    auto page = std::find(changes.begin(), changes.end(), SettingsWindowModel::Change::page);
    auto focus = std::find(changes.begin(), changes.end(), SettingsWindowModel::Change::focus);
    // Without this check a missing focus change would pass the comparison below, because end()
    // lies behind any page change found. A missing page change needs no check of its own: it would
    // itself be end(), which is not before focus.
    ASSERT_NE(focus, changes.end());
    EXPECT_LT(page, focus);
    EXPECT_EQ(model.query(), "");
    EXPECT_EQ(model.focus(), "1-circle-clockwise");
    // The profile stays as it is.
    EXPECT_EQ(model.profile(), "com.apple.Safari");
    // The focus is served once.
    EXPECT_EQ(model.takeFocus(), "1-circle-clockwise");
    EXPECT_EQ(model.focus(), std::nullopt);
    // A result on the page already shown still closes the results.
    model.setQuery("circle");
    model.open(Page::fingerCount(1), "1-circle-counterclockwise");
    EXPECT_EQ(model.query(), "");
    EXPECT_EQ(model.focus(), "1-circle-counterclockwise");
}

TEST_F(SettingsWindowModelTest, BadgesCountGlobalAssignmentsOtherThanNoAction) {
    // Without a profile a count of zero gives no badge at all. With a profile chosen the badge
    // reads "0" instead.
    EXPECT_EQ(model.assignmentBadge(3), std::nullopt);
    store->set(Action{.keys = "cmd+["}, "3-swipe-left");
    EXPECT_EQ(model.assignmentBadge(3), "1");
    // An explicit "No Action" and an empty record do not count.
    store->set(Action{.preset = ActionKind::none}, "3-swipe-left");
    EXPECT_EQ(model.assignmentBadge(3), std::nullopt);
    store->set(Action{}, "3-tap");
    EXPECT_EQ(model.assignmentBadge(3), std::nullopt);
    // The built-in pinch defaults count while the system has an app launcher.
    EXPECT_EQ(model.assignmentBadge(4), "1");
    EXPECT_EQ(model.assignmentBadge(5), "1");
    EXPECT_EQ(model.assignmentBadge(2), std::nullopt);
}

// The fixture's desktop has an app launcher, so this test builds a second store on a bare
// simulated desktop. Each object takes the ones declared above it, which fixes their order.
TEST_F(SettingsWindowModelTest, WithoutAnAppLauncherThePinchDefaultsGiveNoBadge) {
    platform::sim::SimulatedDesktop bare;
    GesturePipeline barePipeline;
    RecordingWindowManager bareWindows{bare.services()};
    RecordingPinOnTop barePin{bare.accessibility(), bareWindows};
    Store bareStore(bare.services(), barePipeline, bareWindows, barePin);
    SettingsWindowModel bareModel(bareStore);
    EXPECT_EQ(bareModel.assignmentBadge(4), std::nullopt);
    EXPECT_EQ(bareModel.assignmentBadge(5), std::nullopt);
}

TEST_F(SettingsWindowModelTest, EdgeGesturesCountOnlyWhileEdgeDetectionIsOn) {
    store->set(Action{.keys = "cmd+a"}, "3-edge-swipe-left");
    EXPECT_EQ(model.assignmentBadge(3), std::nullopt);
    // The assignment was in the store all along. Turning detection on changes only whether it is
    // counted, from no badge to "1".
    store->setEdgeDetection(true);
    EXPECT_EQ(model.assignmentBadge(3), "1");
}

TEST_F(SettingsWindowModelTest, WithAProfileEveryEntryOfTheProfileCountsZeroIncluded) {
    store->set(Action{.keys = "cmd+["}, "3-swipe-left");
    model.setProfile("com.apple.Safari");
    // Neither the global 3-swipe-left nor the built-in pinch defaults for four and five fingers
    // may leak into a profile's count.
    for (std::int64_t fingers = 1; fingers <= 5; ++fingers) EXPECT_EQ(model.assignmentBadge(fingers), "0");
    // A link to the global action and an empty record count.
    store->set(Action{.inheritDefault = true}, "app-gesture:com.apple.Safari:3-swipe-left");
    store->set(Action{}, "app-gesture:com.apple.Safari:3-tap");
    // This entry belongs to another application. Three-finger gestures now have three profile
    // entries in the store, but only Safari's two are counted.
    store->set(Action{.keys = "cmd+w"}, "app-gesture:com.google.Chrome:3-swipe-right");
    EXPECT_EQ(model.assignmentBadge(3), "2");
    EXPECT_EQ(model.assignmentBadge(4), "0");
}

TEST_F(SettingsWindowModelTest, ALinuxHostsBadgesCountOnlyTheRowsItsPagesShow) {
    // The name is taken from the catalog, so the test does not depend on how force touches are
    // spelled.
    const auto forceTouch = Gesture::forceTouches(1).front().name();
    store->set(Action{.keys = "cmd+t"}, forceTouch);
    store->set(Action{.keys = "cmd+y"}, "1-tap");
    EXPECT_EQ(model.assignmentBadge(1), "2");
    // A second model on the same store differs only in its conventions. Both assignments are still
    // stored, but the force touch has no row on Linux, so the count falls from 2 to 1.
    SettingsWindowModel linuxModel(*store, DesktopConventions(platform::DesktopFamily::linuxDesktop));
    EXPECT_EQ(linuxModel.assignmentBadge(1), "1") << "no force clicks, no Force Touch rows";
}
