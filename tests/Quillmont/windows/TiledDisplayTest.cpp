/*
 * Checks the geometry of one tiled display: how many cells a mode yields for a number of windows,
 * where they lie, and which corner of each cell a window is anchored to. The layouts come from one
 * helper without gap or custom proportions, so the expected numbers follow from the area and the
 * mode alone. Equality is covered too, down to a NaN share.
 */
#include "Quillmont/windows/TiledDisplay.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace corvane {
namespace {

const Rect area(0, 25, 1440, 875);

// Numbers the windows 1 to `windows` in order. The order's length matters to `alignment`, which
// has to know which cell is the last one.
TiledDisplay display(TilingMode mode, std::size_t windows) {
    TiledDisplay layout{
        .order = {}, .area = area, .gap = 0, .mode = mode, .mainFraction = {}, .stackWeights = {}, .columnWeights = {}};
    for (std::uint32_t n = 1; n <= windows; ++n) layout.order.push_back(n);
    return layout;
}

// In each point x is 0 for the left edge and 1 for the right, y is 0 for the top and 1 for the
// bottom.
std::vector<Point> alignments(const TiledDisplay& layout, std::int64_t cells) {
    std::vector<Point> result;
    for (std::int64_t i = 0; i < cells; ++i) result.push_back(layout.alignment(i));
    return result;
}

TEST(TiledDisplay, AStackHasAtMostItsLimitOfCells) {
    auto stack = display(TilingMode::stack(false, 4), 6);
    auto cells = stack.frames(6);
    ASSERT_EQ(cells.size(), 4u);
    // The main cell takes 0.6 of the width here: 1440 × 0.6 = 864.
    EXPECT_EQ(cells[0], Rect(0, 25, 864, 875));
    EXPECT_EQ(cells[3].maxY(), 900);
    EXPECT_EQ(stack.frames(2).size(), 2u);
}

TEST(TiledDisplay, GridsAndQuadrants) {
    auto quadrants = display(TilingMode::grid(2, 2), 5);
    EXPECT_EQ(quadrants.frames(5).size(), 4u);
    EXPECT_EQ(quadrants.frames(3)[0], Rect(0, 25, 720, 875)); // the full-height left column
    auto grid = display(TilingMode::grid(4, 2), 10);
    auto cells = grid.frames(10);
    ASSERT_EQ(cells.size(), 8u);
    // Index 4 opens the second row of four columns: 1440 / 4 = 360 wide. The rows meet at 25 +
    // 437.5 = 462.5, which becomes 462, so the height is 438 to end at 900.
    EXPECT_EQ(cells[4], Rect(0, 462, 360, 438));
    EXPECT_EQ(grid.frames(3).size(), 3u);
    EXPECT_TRUE(grid.frames(0).empty());
}

TEST(TiledDisplay, CellsAreAnchoredToTheirOuterEdges) {
    using P = std::vector<Point>;
    EXPECT_EQ(alignments(display(TilingMode::stack(false, 4), 3), 3), (P{{0, 0}, {1, 0}, {1, 1}}));
    EXPECT_EQ(alignments(display(TilingMode::stack(true, 4), 3), 3), (P{{1, 0}, {0, 0}, {0, 1}}));
    // With more windows than the limit, the limit's last cell is the bottom one.
    EXPECT_EQ(alignments(display(TilingMode::stack(false, 2), 5), 2), (P{{0, 0}, {1, 1}}));
    EXPECT_EQ(alignments(display(TilingMode::grid(2, 2), 3), 3), (P{{0, 0}, {1, 0}, {1, 1}}));
    EXPECT_EQ(alignments(display(TilingMode::grid(2, 2), 4), 4), (P{{0, 0}, {1, 0}, {0, 1}, {1, 1}}));
    // Only the last column is anchored right; the middle one of three keeps its left edge.
    EXPECT_EQ(alignments(display(TilingMode::grid(3, 2), 6), 6), (P{{0, 0}, {0, 0}, {1, 0}, {0, 1}, {0, 1}, {1, 1}}));
}

TEST(TiledDisplay, ModesAndLayoutsCompareByValue) {
    EXPECT_EQ(TilingMode::stack(false, 4), TilingMode::stack(false, 4));
    EXPECT_NE(TilingMode::stack(false, 4), TilingMode::stack(true, 4));
    EXPECT_NE(TilingMode::stack(false, 4), TilingMode::stack(false, 3));
    EXPECT_NE(TilingMode::grid(2, 2), TilingMode::grid(2, 3));
    EXPECT_EQ(TilingMode::grid(2, 2).capacity(), 4);
    EXPECT_EQ(TilingMode::stack(true, 3).capacity(), 3);

    auto a = display(TilingMode::stack(false, 4), 3);
    auto b = a;
    EXPECT_EQ(a, b);
    b.stackWeights = {1, 2};
    EXPECT_NE(a, b);
    a.mainFraction = std::numeric_limits<double>::quiet_NaN();
    b = a;
    EXPECT_NE(a, b); // a NaN is unequal to everything
}

} // namespace
} // namespace corvane
