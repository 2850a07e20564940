/*
 * Checks what the settings search finds: the text built for a gesture, the gestures and pages a
 * query matches, and the captions shown with them. The tests write actions into the fixture's
 * store, run SearchResults::of on it and compare gesture names, labels or headers. The store is
 * read anew for each query, so an assignment made between two queries shows in the second. The
 * last test passes Linux conventions to see the searchable words change, while the others use the
 * default ones.
 */
#include "Quillmont/settings/SearchResults.h"

#include "Quillmont/settings/GestureCatalog.h"
#include "support/SettingsFixture.h"

#include <gtest/gtest.h>

using namespace corvane;

namespace {

class SearchResultsTest : public SettingsFixture {
protected:
    // The names of the gestures a query finds, in the order listed.
    std::vector<std::string> found(std::string_view query) {
        std::vector<std::string> names;
        for (const auto& match : SearchResults::of(*store, query).gestures) names.push_back(match.gesture.name());
        return names;
    }

    // Adds up the catalog for one to five fingers, with or without edge gestures, so the
    // expectations below are differences from the catalog and need no fixed total.
    static std::size_t catalogSize(bool edges) {
        std::size_t count = 0;
        for (std::int64_t fingers = 1; fingers <= 5; ++fingers) count += allGestures(fingers, edges).size();
        return count;
    }
};

using Names = std::vector<std::string>;

} // namespace

TEST_F(SearchResultsTest, AGestureIsFoundByEveryPartOfItsGlobalAssignment) {
    store->set(Action{.keys = "ctrl+opt+left"}, "3-swipe-left");
    store->set(Action{.shell = "say Caf\u00E9 ouvert"}, "2-tap");
    store->set(Action{.app = "/Applications/Google Chrome.app"}, "4-tap");
    // Both fields matter here: the preset makes the action a loop and the keys are what it
    // repeats, so "loop cmd" needs a word from each.
    store->set(Action{.keys = "cmd+z", .preset = ActionKind::shortcutLoop}, "1-hold");
    // The parts are joined by single blanks and an empty part keeps its blank. Two empty parts
    // after the symbols leave two trailing blanks, and the four after "No Action" below leave
    // four.
    EXPECT_EQ(gestureSearchText(*store, *Gesture::fromName("3-swipe-left")),
              "3-Finger Swipe Left Keyboard Shortcut ctrl+opt+left \u2303\u2325\u2190  ");
    EXPECT_EQ(gestureSearchText(*store, *Gesture::fromName("3-tap")), "3-Finger Tap No Action    ");

    struct Case {
        const char* query;
        Names expected;
    };
    const Case cases[] = {
        {"left SWIPE 3-finger", {"3-swipe-left"}}, // title words in any order, any case
        {"ctrl", {"3-swipe-left"}},                // a modifier word of the shortcut
        {"\u2303\u2325", {"3-swipe-left"}},        // its symbols
        {"cafe OUVERT", {"2-tap"}},                // the shell command, diacritics ignored
        {"chrome", {"4-tap"}},                     // the name of the application it opens
        {"loop cmd", {"1-hold"}},                  // the kind's label and the loop's shortcut
        {"swipe left nowhere", {}},                // one word that occurs nowhere
    };
    for (const auto& c : cases) EXPECT_EQ(found(c.query), c.expected) << c.query;
}

TEST_F(SearchResultsTest, NoActionFindsEveryUnassignedGestureOfTheVisibleCatalog) {
    store->set(Action{.keys = "cmd+["}, "3-swipe-left");
    // This one is still labelled "No Action", so the query has to find it. The 3 subtracted below
    // are the four- and five-finger pinch-ins and 3-swipe-left.
    store->set(Action{.preset = ActionKind::none}, "3-swipe-right"); // explicitly nothing
    // The app launcher's pinch-ins and the one assignment are not unassigned.
    EXPECT_EQ(found("no action").size(), catalogSize(false) - 3);
    // Edge gestures take part only while edge detection is on.
    EXPECT_EQ(found("edge").size(), 0u);
    store->setEdgeDetection(true);
    // Edge detection adds the same unassigned edge gestures to both sides, so the difference stays
    // 3.
    EXPECT_EQ(found("no action").size(), catalogSize(true) - 3);
    EXPECT_EQ(found("4-finger from bottom edge"), (Names{"4-edge-swipe-up"}));
}

TEST_F(SearchResultsTest, ProfilesAreNotSearched) {
    // The prefix and bundle identifier in the key store this for one application only. The global
    // 3-tap stays unassigned, which is why its result reads "No Action" below.
    store->set(Action{.keys = "cmd+w"}, "app-gesture:com.apple.Safari:3-tap");
    EXPECT_EQ(found("cmd+w"), Names{});
    auto results = SearchResults::of(*store, "3-finger tap");
    ASSERT_EQ(results.gestures.size(), 1u);
    EXPECT_EQ(results.gestures[0].actionLabel, "No Action");
    EXPECT_EQ(results.gestures[0].fingers, 3);
}

TEST_F(SearchResultsTest, SettingsPagesComeFirstAndTheHeaderCountsTheGestures) {
    auto general = SearchResults::of(*store, "gen");
    ASSERT_EQ(general.settings.size(), 1u);
    EXPECT_EQ(general.settings[0].title, "General");
    EXPECT_EQ(general.settings[0].page, Page::of(Page::Kind::general));

    auto nothing = SearchResults::of(*store, " zq  ");
    EXPECT_TRUE(nothing.settings.empty());
    EXPECT_TRUE(nothing.gestures.empty());
    EXPECT_EQ(nothing.gesturesHeader, "No gestures match \u201C zq  \u201D"); // the query as typed

    store->set(Action{.shell = "open -a Lentora"}, "3-tap");
    auto one = SearchResults::of(*store, "lentora");
    EXPECT_EQ(one.settings.size(), 1u);
    // Only gestures are counted: the settings page found by the same query does not make this "2
    // Gestures".
    EXPECT_EQ(one.gesturesHeader, "1 Gesture");
    store->set(Action{.shell = "open -a Lentora"}, "2-tap");
    EXPECT_EQ(SearchResults::of(*store, "lentora").gesturesHeader, "2 Gestures");
    EXPECT_EQ(SearchResults::header(12, "x"), "12 Gestures");

    // Finger counts run from 1 to 5, each in its page's order.
    EXPECT_EQ(found("lentora"), (Names{"2-tap", "3-tap"}));
    EXPECT_EQ(SearchResults::openHelp(2), "Open in 2-Finger Gestures");
    EXPECT_EQ(SearchResults::fingersCaption(2), "2-Finger");
}

TEST_F(SearchResultsTest, ALinuxHostFindsShortcutsAndKindsByItsOwnWords) {
    const DesktopConventions linuxDesktop(platform::DesktopFamily::linuxDesktop);
    store->set(Action{.keys = "ctrl+opt+left"}, "3-swipe-left");
    store->set(Action{.preset = ActionKind::openFinder}, "4-tap");
    EXPECT_EQ(gestureSearchText(*store, *Gesture::fromName("3-swipe-left"), linuxDesktop),
              "3-Finger Swipe Left Keyboard Shortcut ctrl+opt+left Ctrl+Alt+Left  ");
    // The stored spelling is "ctrl+opt+left", so "alt+left" can match only the Linux display form
    // "Ctrl+Alt+Left".
    auto results = SearchResults::of(*store, "alt+left", linuxDesktop);
    ASSERT_EQ(results.gestures.size(), 1u);
    EXPECT_EQ(results.gestures[0].gesture.name(), "3-swipe-left");
    results = SearchResults::of(*store, "home folder", linuxDesktop);
    ASSERT_EQ(results.gestures.size(), 1u);
    EXPECT_EQ(results.gestures[0].actionLabel, "Open Home Folder");
    EXPECT_TRUE(SearchResults::of(*store, "force", linuxDesktop).gestures.empty()) << "no force clicks here";
    // The same word finds gestures under the default conventions, so the empty list above comes
    // from the Linux catalog and not from the query.
    EXPECT_FALSE(SearchResults::of(*store, "force").gestures.empty());
}
