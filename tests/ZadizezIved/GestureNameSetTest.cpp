/*
 * Checks the dense numbering of gestures and the set of gesture names that can be asked either
 * with a gesture or with a text. The helper everyGesture feeds the first two tests: one shows that
 * the numbers fill their range without gaps, the other that both ways of asking give the same
 * answer. The remaining tests use small sets to settle exact matching, independence of copies,
 * removal of duplicates and sorted iteration.
 */
#include "ZadizezIved/GestureNameSet.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace corvane {

namespace {

using Direction = Gesture::Direction;
using Region = Gesture::TapRegion;
using Rotation = Gesture::Rotation;

// Every gesture with every payload, finger counts from `fewest` to `most`.
std::vector<Gesture> everyGesture(std::int64_t fewest, std::int64_t most) {
    std::vector<Gesture> all;
    for (std::int64_t n = fewest; n <= most; ++n) {
        for (Direction direction : Direction::allCases()) {
            all.push_back(Gesture::flick(n, direction));
            all.push_back(Gesture::swipe(n, direction));
            all.push_back(Gesture::edgeSwipe(n, direction));
        }
        all.push_back(Gesture::tap(n));
        all.push_back(Gesture::pinch(n, Gesture::PinchDirection::inward));
        all.push_back(Gesture::pinch(n, Gesture::PinchDirection::outward));
    }
    // The kinds below have a fixed finger count, so they are added once, outside the loop over n.
    // The extra empty entry stands for a gesture without a region.
    const auto cells = Region::allCases();
    std::vector<std::optional<Region>> regions(cells.begin(), cells.end());
    regions.push_back(std::nullopt);
    for (const auto& region : regions) {
        // A one-finger region tap needs a real region, so the empty entry is skipped for this kind
        // only.
        if (region) all.push_back(Gesture::regionTap(*region));
        all.push_back(Gesture::twoFingerRegionTap(region));
        all.push_back(Gesture::doubleTap(region));
        all.push_back(Gesture::hold(region));
        all.push_back(Gesture::forceTouch(region));
        for (Rotation rotation : Rotation::allCases()) all.push_back(Gesture::circle(rotation, region));
    }
    for (auto quadrant : Gesture::Quadrant::allCases()) all.push_back(Gesture::quadrantDrag(quadrant));
    // Pairs all edges with all directions, even left with left, which the name parser refuses. The
    // dense numbers cover these pairs too, so leaving them out would make the count fall short of
    // denseCount.
    for (auto edge : Gesture::Edge::allCases()) {
        for (Direction direction : Direction::allCases()) all.push_back(Gesture::edgeSlide(edge, direction));
    }
    for (Rotation rotation : Rotation::allCases()) all.push_back(Gesture::rotate(rotation));
    return all;
}

TEST(GestureNameSetTest, DenseNumbersAreDistinctAndCoverTheirRange) {
    const auto all = everyGesture(1, Gesture::maxDenseFingers);
    std::set<std::size_t> numbers;
    for (const Gesture& gesture : all) {
        const auto number = gesture.denseNumber();
        ASSERT_TRUE(number) << gesture.name();
        EXPECT_LT(*number, Gesture::denseCount) << gesture.name();
        EXPECT_TRUE(numbers.insert(*number).second) << gesture.name();
    }
    // Distinct numbers, all below denseCount and exactly denseCount of them, leave no number in
    // the range unused.
    EXPECT_EQ(numbers.size(), Gesture::denseCount);
    // Counts just outside 1 to maxDenseFingers get no number at all, rather than one that collides
    // with another gesture.
    EXPECT_EQ(Gesture::swipe(Gesture::maxDenseFingers + 1, Direction::left).denseNumber(), std::nullopt);
    EXPECT_EQ(Gesture::tap(0).denseNumber(), std::nullopt);
}

TEST(GestureNameSetTest, LookupByGestureAgreesWithLookupByName) {
    // Names written other than canonically are texts of their own: they never stand for the
    // gesture whose name reads alike.
    GestureNameSet set{"3-swipe-left",        "03-swipe-right",       "+4-tap",
                       "1-hold-top-left",     "12-swipe-up",          "11-tap",
                       "2-region-tap-center", "1-edge-slide-left-up", "5-spread",
                       "not-a-gesture"};
    // Starts at 0 so that gestures without a dense number are compared as well.
    for (const Gesture& gesture : everyGesture(0, 12)) {
        // The explicit string_view selects the lookup by text, so two separate paths are compared.
        EXPECT_EQ(set.contains(gesture), set.contains(std::string_view(gesture.name()))) << gesture.name();
    }
    EXPECT_TRUE(set.contains(Gesture::swipe(12, Direction::up)));
    EXPECT_FALSE(set.contains(Gesture::swipe(3, Direction::right)));
    EXPECT_FALSE(set.contains(Gesture::tap(4)));
    // Inserting through a gesture must change the copy alone, just as inserting a text does.
    GestureNameSet copy = set;
    copy.insert(Gesture::tap(4));
    EXPECT_TRUE(copy.contains(Gesture::tap(4)));
    EXPECT_FALSE(set.contains(Gesture::tap(4)));
}

TEST(GestureNameSetTest, MatchesExactTextOnly) {
    GestureNameSet set{"3-swipe-left", "1-double-tap"};
    EXPECT_TRUE(set.contains("3-swipe-left"));
    EXPECT_TRUE(set.contains(Gesture::doubleTap(std::nullopt)));
    EXPECT_FALSE(set.contains("3-Swipe-Left"));
    EXPECT_FALSE(set.contains("3-swipe-lef"));
    // A double tap without a region and one in the top left have different names, so holding the
    // first does not imply the second.
    EXPECT_FALSE(set.contains(Gesture::doubleTap(Gesture::TapRegion::topLeft)));
    EXPECT_FALSE(GestureNameSet().contains("3-swipe-left"));
}

TEST(GestureNameSetTest, CopiesAreIndependentValues) {
    GestureNameSet original{"2-tap"};
    GestureNameSet copy = original;
    copy.insert("2-spread");
    copy.insert(Gesture::tap(2)); // already there
    EXPECT_EQ(original.size(), 1u);
    EXPECT_FALSE(original.contains("2-spread"));
    EXPECT_EQ(copy.size(), 2u);
    EXPECT_NE(original, copy);
    original.insert("2-spread");
    EXPECT_EQ(original, copy);
}

TEST(GestureNameSetTest, BuildsFromAnyRangeOfTextsAndIteratesSorted) {
    // The repeated name must collapse into one entry, and the unsorted input must come out in text
    // order.
    std::vector<std::string> names{"5-spread", "2-tap", "5-spread", "1-hold"};
    GestureNameSet set(names);
    EXPECT_EQ(std::vector<std::string>(set.begin(), set.end()),
              (std::vector<std::string>{"1-hold", "2-tap", "5-spread"}));
    EXPECT_EQ(set, (GestureNameSet{"2-tap", "1-hold", "5-spread"}));
    EXPECT_TRUE(GestureNameSet().empty());
    EXPECT_EQ(GestureNameSet(), GestureNameSet(std::vector<std::string>{}));
}

} // namespace

} // namespace corvane
