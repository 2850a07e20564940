/*
 * Checks the catalog that lists the gestures for a finger count, and the page sections built from
 * it. allGestures puts the base gestures first, then the groups for that count, and edge swipes
 * last if asked for; gesturePageSections cuts the same sequence into headed groups. The tests
 * compare gesture names and hold the two against each other, so a gesture added to one and not the
 * other shows up. A desktop family can be passed to both, and Linux leaves some entries out.
 */
#include "Quillmont/settings/GestureCatalog.h"
#include "Quillmont/settings/GesturePage.h"

#include "support/GesturePrinting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace corvane;

namespace {

// Compares lists by name, so a failed check prints readable text and order still counts.
std::vector<std::string> names(const std::vector<Gesture>& list) {
    std::vector<std::string> result;
    for (const auto& gesture : list) result.push_back(gesture.name());
    return result;
}

} // namespace

TEST(GestureCatalogTest, EachFingerCountListsItsGesturesOnce) {
    struct Case {
        std::int64_t fingers;
        std::size_t without;
        std::size_t with;
    };
    // Edge detection adds eight gestures for one finger (42 to 50) and four for each other count,
    // such as 13 to 17 for three. A gesture added to the catalog changes these numbers.
    for (Case c : {Case{1, 42, 50}, Case{2, 22, 26}, Case{3, 13, 17}, Case{4, 11, 15}, Case{5, 11, 15}}) {
        SCOPED_TRACE(c.fingers);
        auto plain = allGestures(c.fingers, false);
        auto edges = allGestures(c.fingers, true);
        EXPECT_EQ(plain.size(), c.without);
        EXPECT_EQ(edges.size(), c.with);
        auto unique = names(edges);
        // A set drops duplicates, so equal sizes mean that no name occurs twice. Names are used in
        // assignment keys, so a repeated one would make two gestures share an assignment.
        EXPECT_EQ(std::set<std::string>(unique.begin(), unique.end()).size(), unique.size());
        for (const auto& gesture : edges) {
            // Every gesture of a page reads back from its name.
            EXPECT_EQ(Gesture::fromName(gesture.name()), gesture);
        }
    }
}

TEST(GestureCatalogTest, PagesListTheirGesturesInOrder) {
    EXPECT_EQ(names(allGestures(3, true)),
              (std::vector<std::string>{"3-swipe-left", "3-swipe-right", "3-swipe-up", "3-swipe-down", "3-tap",
                                        "3-flick-left", "3-flick-right", "3-flick-up", "3-flick-down",
                                        "3-quadrant-drag-upper-left", "3-quadrant-drag-upper-right",
                                        "3-quadrant-drag-lower-left", "3-quadrant-drag-lower-right",
                                        "3-edge-swipe-left", "3-edge-swipe-right", "3-edge-swipe-up",
                                        "3-edge-swipe-down"}));
    // gestures() gives the base group alone: these seven and four flicks make up the 11 counted
    // for five fingers above.
    EXPECT_EQ(names(gestures(5)), (std::vector<std::string>{"5-swipe-left", "5-swipe-right", "5-swipe-up",
                                                            "5-swipe-down", "5-tap", "5-pinch-in", "5-spread"}));
    auto two = names(gestures(2));
    EXPECT_EQ(two.back(), "2-rotate-counterclockwise");
    EXPECT_EQ(names(edgeSwipes(1)).front(), "1-edge-slide-left-up");
    EXPECT_EQ(names(edgeSwipes(1)).back(), "1-edge-slide-bottom-right");
    // The two-finger regional taps end with the centre one, right after the base gestures.
    auto allTwo = names(allGestures(2, false));
    // Nine regional taps follow the base gestures, so the last of them is 8 places after the
    // first, which sits at two.size().
    EXPECT_EQ(allTwo[two.size() + 8], "2-region-tap-center");
    // A count outside 1 to 5 gets what the rules give: four swipes, a tap and four flicks.
    EXPECT_EQ(allGestures(0, false).size(), 9u);
}

TEST(GestureCatalogTest, PageSectionsFollowTheFingerCount) {
    // A section without a header appears as "-", so it still takes its place in the comparison.
    auto headers = [](std::int64_t fingers, bool edges) {
        std::vector<std::string> result;
        for (const auto& section : gesturePageSections(fingers, edges)) result.push_back(section.header.value_or("-"));
        return result;
    };
    EXPECT_EQ(headers(1, false), (std::vector<std::string>{"-", "Flicks", "Double Taps", "Holds", "Circles",
                                                           "Force Touch", "Edge Detection"}));
    EXPECT_EQ(headers(2, false), (std::vector<std::string>{"-", "Regional Taps", "Flicks", "Edge Detection"}));
    EXPECT_EQ(headers(3, false), (std::vector<std::string>{"-", "Flicks", "Quadrant Drags", "Edge Detection"}));
    EXPECT_EQ(headers(4, false), (std::vector<std::string>{"-", "Flicks", "Edge Detection"}));
    // The edge section lists its gestures and explanation only while edge detection is on.
    EXPECT_TRUE(gesturePageSections(3, false).back().gestures.empty());
    EXPECT_FALSE(gesturePageSections(3, false).back().explanation);
    EXPECT_EQ(gesturePageSections(3, true).back().gestures.size(), 4u);
    EXPECT_EQ(gesturePageSections(1, true).back().explanation,
              "Start near an edge and move along it to use these assignments.");
    EXPECT_EQ(gesturePageSections(4, true).back().explanation,
              "Start near an edge and swipe inward to use these assignments.");
    // Sections hold every gesture of the page, in the catalog's order.
    for (std::int64_t fingers = 1; fingers <= 5; ++fingers) {
        // Joining the sections again must give the catalog's list exactly. A gesture missing from
        // the sections, listed twice or out of order fails here.
        std::vector<std::string> listed;
        for (const auto& section : gesturePageSections(fingers, true)) {
            for (const auto& name : names(section.gestures)) listed.push_back(name);
        }
        EXPECT_EQ(listed, names(allGestures(fingers, true))) << fingers;
    }
    EXPECT_EQ(GesturePageText::title(3), "3-Finger Gestures");
    EXPECT_FALSE(GesturePageText::conflictNote(5));
    EXPECT_EQ(GesturePageText::conflictNote(3),
              "macOS may also use three-finger swipes for Mission Control and switching spaces.");
    // Without an app the key is the plain gesture name; with one, the app's identifier goes in
    // between.
    EXPECT_EQ(assignmentKey("3-tap", std::nullopt), "3-tap");
    EXPECT_EQ(assignmentKey("3-tap", "com.apple.Safari"), "app-gesture:com.apple.Safari:3-tap");
}

TEST(GestureCatalogTest, ALinuxHostHasNoForceClicksAndNoMacOSNotes) {
    const DesktopConventions linuxDesktop(platform::DesktopFamily::linuxDesktop);
    std::vector<std::string> headers;
    for (const auto& section : gesturePageSections(1, false, linuxDesktop))
        headers.push_back(section.header.value_or("-"));
    EXPECT_EQ(headers, (std::vector<std::string>{"-", "Flicks", "Double Taps", "Holds", "Circles", "Edge Detection"}));
    const auto forceTouches = names(Gesture::forceTouches(1));
    // With an empty list the loop below would pass without checking anything.
    ASSERT_FALSE(forceTouches.empty());
    for (const auto& name : names(allGestures(1, true, linuxDesktop))) {
        EXPECT_EQ(std::count(forceTouches.begin(), forceTouches.end(), name), 0) << name;
    }
    // The sizes add up to the full one-finger list, so force touches are all that Linux leaves
    // out.
    EXPECT_EQ(allGestures(1, true, linuxDesktop).size() + forceTouches.size(), allGestures(1, true).size());
    for (std::int64_t fingers = 1; fingers <= 5; ++fingers) {
        EXPECT_FALSE(GesturePageText::conflictNote(fingers, linuxDesktop)) << fingers;
    }
}
