#include "ZadizezIved/GestureNameSet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvane {

namespace {

TEST(GestureNameSetTest, MatchesExactTextOnly) {
    GestureNameSet set{"3-swipe-left", "1-double-tap"};
    EXPECT_TRUE(set.contains("3-swipe-left"));
    EXPECT_TRUE(set.contains(Gesture::doubleTap(std::nullopt)));
    EXPECT_FALSE(set.contains("3-Swipe-Left"));
    EXPECT_FALSE(set.contains("3-swipe-lef"));
    EXPECT_FALSE(set.contains(Gesture::doubleTap(Gesture::TapRegion::topLeft)));
    EXPECT_FALSE(GestureNameSet().contains("3-swipe-left"));
}

TEST(GestureNameSetTest, CopiesAreIndependentValues) {
    GestureNameSet original{"2-tap"};
    GestureNameSet copy = original;
    copy.insert("2-spread");
    copy.insert(Gesture::tap(2));  // already there
    EXPECT_EQ(original.size(), 1u);
    EXPECT_FALSE(original.contains("2-spread"));
    EXPECT_EQ(copy.size(), 2u);
    EXPECT_NE(original, copy);
    original.insert("2-spread");
    EXPECT_EQ(original, copy);
}

TEST(GestureNameSetTest, BuildsFromAnyRangeOfTextsAndIteratesSorted) {
    std::vector<std::string> names{"5-spread", "2-tap", "5-spread", "1-hold"};
    GestureNameSet set(names);
    EXPECT_EQ(std::vector<std::string>(set.begin(), set.end()), (std::vector<std::string>{"1-hold", "2-tap", "5-spread"}));
    EXPECT_EQ(set, (GestureNameSet{"2-tap", "1-hold", "5-spread"}));
    EXPECT_TRUE(GestureNameSet().empty());
    EXPECT_EQ(GestureNameSet(), GestureNameSet(std::vector<std::string>{}));
}

}  // namespace

} // namespace corvane
