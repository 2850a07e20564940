/*
 * Checks the arithmetic of Rect where it is easiest to get wrong: negative sizes, shared edges,
 * outward rounding, and the null rectangle as distinct from an empty one. The tests share no
 * state, and compare whole rectangles or single edges with values worked out by hand.
 */
#include "ZadizezIved/Geometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace corvane {

TEST(Geometry, EdgesOfNegativeSizesAreStandardized) {
    // A size of -4 from x = 10 covers 6 to 10, and -6 from y = 20 covers 14 to 20.
    Rect r(10, 20, -4, -6);
    EXPECT_EQ(r.minX(), 6);
    EXPECT_EQ(r.maxX(), 10);
    EXPECT_EQ(r.minY(), 14);
    EXPECT_EQ(r.maxY(), 20);
    EXPECT_EQ(r.width(), 4);
    EXPECT_EQ(r.height(), 6);
    EXPECT_EQ(r.standardized(), Rect(6, 14, 4, 6));
}

TEST(Geometry, IntersectionOfOverlappingTouchingAndSeparateRectangles) {
    Rect screen(0, 0, 1440, 900);
    EXPECT_EQ(screen.intersection(Rect(1400, 800, 100, 200)), Rect(1400, 800, 40, 100));
    Rect touching = screen.intersection(Rect(1440, 0, 100, 100));
    EXPECT_FALSE(touching.isNull());
    EXPECT_TRUE(touching.isEmpty());
    EXPECT_EQ(touching.width(), 0);
    // The gap from 1440 to 1500 gives null, whereas the shared edge above gave an empty rectangle
    // of width 0.
    EXPECT_TRUE(screen.intersection(Rect(1500, 0, 10, 10)).isNull());
    EXPECT_FALSE(screen.intersects(Rect(1500, 0, 10, 10)));
    EXPECT_TRUE(screen.intersection(Rect::null()).isNull());
    EXPECT_EQ(Rect::null().area(), 0);
    EXPECT_TRUE(screen.intersection(Rect(0, 0, std::nan(""), 10)).isNull());
}

TEST(Geometry, IntegralRoundsOutwards) {
    // Edges are rounded, not sizes: 7.5 + 708.4 = 715.9 goes up to 716, and 716 - 7 = 709.
    EXPECT_EQ(Rect(7.5, 32.2, 708.4, 858.9).integral(), Rect(7, 32, 709, 860));
    EXPECT_EQ(Rect(8, 33, 708, 859).integral(), Rect(8, 33, 708, 859));
    EXPECT_EQ(Rect(-0.5, -0.5, 1, 1).integral(), Rect(-1, -1, 2, 2));
    EXPECT_TRUE(Rect::null().integral().isNull());
}

TEST(Geometry, ContainmentCountsMinimumEdgesOnly) {
    Rect r(0, 0, 10, 10);
    EXPECT_TRUE(r.contains(Point{0, 0}));
    EXPECT_FALSE(r.contains(Point{10, 5}));
    EXPECT_FALSE(r.contains(Point{5, 10}));
    EXPECT_TRUE(r.contains(Rect(0, 0, 10, 10)));
    EXPECT_FALSE(r.contains(Rect(5, 5, 10, 1)));
}

TEST(Geometry, UnionOffsetAndInset) {
    EXPECT_EQ(Rect(0, 0, 10, 10).unionWith(Rect(20, -5, 5, 5)), Rect(0, -5, 25, 15));
    EXPECT_EQ(Rect::null().unionWith(Rect(1, 2, 3, 4)), Rect(1, 2, 3, 4));
    EXPECT_EQ(Rect(0, 0, 10, 10).offsetBy(5, -5), Rect(5, -5, 10, 10));
    EXPECT_EQ(Rect(0, 0, 100, 50).insetBy(8, 8), Rect(8, 8, 84, 34));
    // Taking 6 from both sides of a width of 10 would leave -2, so the result is null.
    EXPECT_TRUE(Rect(0, 0, 10, 10).insetBy(6, 0).isNull());
}

} // namespace corvane
