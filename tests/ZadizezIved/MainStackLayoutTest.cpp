#include "ZadizezIved/MainStackLayout.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <variant>
#include <vector>

namespace corvane {
namespace {

namespace L = MainStackLayout;

const Rect screenArea(0, 25, 1440, 875);
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

using Cells = std::vector<Rect>;
// Cells, or the window numbers a ranking keeps.
using LayoutResult = std::variant<Cells, std::vector<std::uint32_t>>;

struct LayoutCase {
    std::string name;
    std::function<LayoutResult()> layout;
    LayoutResult expected;
};

// Row and column heights or widths of a result, for the cases that state only those.
std::vector<Rect> gridOf(std::vector<double> xs, std::vector<double> widths, std::vector<double> ys,
                         std::vector<double> heights) {
    std::vector<Rect> cells;
    for (std::size_t r = 0; r < ys.size(); ++r) {
        for (std::size_t c = 0; c < xs.size(); ++c) cells.emplace_back(xs[c], ys[r], widths[c], heights[r]);
    }
    return cells;
}

TEST(MainStackLayout, WorkedCases) {
    const std::vector<LayoutCase> cases = {
        {"main and stack of three, no gap", [] { return L::frames(screenArea, 3, 0, std::nullopt, {}, false); },
         Cells{{0, 25, 864, 875}, {864, 25, 576, 437}, {864, 462, 576, 438}}},
        {"main and stack of three, gap 8", [] { return L::frames(screenArea, 3, 8, std::nullopt, {}, false); },
         Cells{{8, 33, 849, 859}, {865, 33, 567, 425}, {865, 466, 567, 426}}},
        {"main on the right, gap 8", [] { return L::frames(screenArea, 3, 8, std::nullopt, {}, true); },
         Cells{{583, 33, 849, 859}, {8, 33, 567, 425}, {8, 466, 567, 426}}},
        {"two windows share the width", [] { return L::frames(screenArea, 2, 0, std::nullopt, {}, false); },
         Cells{{0, 25, 720, 875}, {720, 25, 720, 875}}},
        // 0.7 × 1440 is just below 1008 in binary floating point, and the floor keeps that.
        {"fraction 0.7 and stack weights 2, 1, 1",
         [] {
             return L::frames(screenArea, 4, 0, 0.7, {2, 1, 1}, false);
         },
         Cells{{0, 25, 1007, 875}, {1007, 25, 433, 437}, {1007, 462, 433, 219}, {1007, 681, 433, 219}}},
        {"three quadrants with column weights 3, 1 and row weights 1, 3",
         [] {
             return L::quadrantFrames(screenArea, 3, 0, {3, 1}, {1, 3});
         },
         Cells{{0, 25, 1080, 875}, {1080, 25, 360, 218}, {1080, 243, 360, 657}}},
        {"four quadrants", [] { return L::quadrantFrames(screenArea, 4, 0, {}, {}); },
         Cells{{0, 25, 720, 437}, {720, 25, 720, 437}, {0, 462, 720, 438}, {720, 462, 720, 438}}},
        {"one quadrant window, gap 8", [] { return L::quadrantFrames(screenArea, 1, 8, {}, {}); },
         Cells{{8, 33, 1424, 859}}},
        {"grid of 3 columns and 2 rows, top row first",
         [] { return L::gridFrames(Rect(0, 0, 1920, 1055), 3, 2, 0, {}, {}); },
         gridOf({0, 640, 1280}, {640, 640, 640}, {0, 527}, {527, 528})},
        {"three rows of a 100-point area", [] { return L::rows(Rect(0, 0, 100, 100), 3, 0, {}); },
         Cells{{0, 0, 100, 33}, {0, 33, 100, 33}, {0, 66, 100, 34}}},
        // Sorted 12 (preferred), 13 (score 5), 10, 11; 10 is skipped because P is taken.
        {"ranking with a preferred window, a score and one window per application",
         [] {
             return L::rankedWindows({10, 11, 12, 13}, {{10, "P"}, {11, "Q"}, {12, "P"}, {13, "R"}}, {{"R", 5}}, {12},
                                     3, true);
         },
         std::vector<std::uint32_t>{12, 13, 11}},
    };
    for (const auto& c : cases) EXPECT_EQ(c.layout(), c.expected) << c.name;
}

TEST(MainStackLayout, AResizedCellTakesItsShareAndTheOthersKeepTheirProportions) {
    auto near = [](std::vector<double> actual, std::vector<double> expected) {
        ASSERT_EQ(actual.size(), expected.size());
        for (std::size_t i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 1e-12) << i;
    };
    near(L::resizedWeights({1.0 / 3, 1.0 / 3, 1.0 / 3}, 3, 0, 0.6), {0.6, 0.2, 0.2});
    // The share is clamped to 0.12 … 0.85.
    near(L::resizedWeights({1.0 / 3, 1.0 / 3, 1.0 / 3}, 3, 0, 0.95), {0.85, 3.0 / 40, 3.0 / 40});
    near(L::resizedWeights({1, 1}, 2, 1, 0.01), {0.88, 0.12});
    // Weights of another length start equal; the others keep their mutual proportions.
    near(L::resizedWeights({5}, 2, 0, 0.25), {0.25, 0.75});
    near(L::resizedWeights({1, 1, 2}, 3, 0, 0.5), {0.5, 0.5 / 3, 1.0 / 3});
}

TEST(MainStackLayout, DegenerateInputGivesNoCells) {
    const std::vector<Rect> areas = {Rect(0, 0, 0, 100),  Rect(0, 0, 100, 0), Rect(0, 0, -100, 100),
                                     Rect(0, 0, 100, -5), Rect::null(),       Rect(0, 0, nan, 100)};
    for (const auto& area : areas) {
        EXPECT_TRUE(L::frames(area, 3, 0, std::nullopt, {}, false).empty()) << area;
        EXPECT_TRUE(L::quadrantFrames(area, 1, 0, {}, {}).empty()) << area;
        EXPECT_TRUE(L::quadrantFrames(area, 3, 0, {}, {}).empty()) << area;
        EXPECT_TRUE(L::quadrantFrames(area, 4, 0, {}, {}).empty()) << area;
        EXPECT_TRUE(L::gridFrames(area, 2, 2, 0, {}, {}).empty()) << area;
    }
    for (std::int64_t count : {0, -1}) {
        EXPECT_TRUE(L::frames(screenArea, count, 0, std::nullopt, {}, false).empty());
        EXPECT_TRUE(L::quadrantFrames(screenArea, count, 0, {}, {}).empty());
        EXPECT_TRUE(L::rows(screenArea, count, 0, {}).empty());
        EXPECT_TRUE(L::gridFrames(screenArea, count, 2, 0, {}, {}).empty());
        EXPECT_TRUE(L::gridFrames(screenArea, 2, count, 0, {}, {}).empty());
    }
}

TEST(MainStackLayout, AWeightListThatDoesNotFitIsIgnoredWhole) {
    auto equal = L::rows(Rect(0, 0, 100, 100), 3, 0, {});
    const std::vector<std::vector<double>> unusable = {{1, 2},     {1, 2, 3, 4}, {1, 0, 1},
                                                       {1, -1, 1}, {1, inf, 1},  {1, nan, 1}};
    for (const auto& weights : unusable) EXPECT_EQ(L::rows(Rect(0, 0, 100, 100), 3, 0, weights), equal);
    // Only the ratios count.
    EXPECT_EQ(L::rows(Rect(0, 0, 100, 100), 2, 0, {1, 3}), L::rows(Rect(0, 0, 100, 100), 2, 0, {0.25, 0.75}));
    // A three-window quadrant layout with unusable column weights splits the width in half.
    EXPECT_EQ(L::quadrantFrames(screenArea, 3, 0, {3, -1}, {})[0], Rect(0, 25, 720, 875));
}

TEST(MainStackLayout, GapsAreClampedToTheArea) {
    // A main and stack of three on a 100 × 50 area: at most width / 5 = 20 and height / 5 = 10.
    auto cells = L::frames(Rect(0, 0, 100, 50), 3, 1000, std::nullopt, {}, false);
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_EQ(cells[0], Rect(10, 10, 42, 30)); // floor(0.6 × (80 − 10))
    EXPECT_EQ(cells[1].minY(), 10);
    EXPECT_EQ(cells[2].maxY(), 40);
    EXPECT_EQ(cells[1].maxY() + 10, cells[2].minY());
    // A negative gap (or one that is not a number) counts as none.
    EXPECT_EQ(L::frames(screenArea, 3, -8, std::nullopt, {}, false),
              L::frames(screenArea, 3, 0, std::nullopt, {}, false));
    EXPECT_EQ(L::gridFrames(screenArea, 2, 2, nan, {}, {}), L::gridFrames(screenArea, 2, 2, 0, {}, {}));
    // Grid: width / (2 × columns + 1) and height / (2 × rows + 1).
    EXPECT_EQ(L::gridFrames(Rect(0, 0, 50, 300), 2, 1, 40, {}, {})[0], Rect(10, 10, 10, 280));
    // One quadrant window: height / 3.
    EXPECT_EQ(L::quadrantFrames(Rect(0, 0, 1000, 30), 1, 50, {}, {})[0], Rect(10, 10, 980, 10));
}

TEST(MainStackLayout, OneWindowFillsTheAreaWithoutAFraction) {
    EXPECT_EQ(L::frames(screenArea, 1, 8, 0.3, {5}, true), std::vector<Rect>{Rect(8, 33, 1424, 859)});
    // Its gap may be a fifth of the width and a third of the height.
    EXPECT_EQ(L::frames(Rect(0, 0, 1000, 30), 1, 50, std::nullopt, {}, false)[0], Rect(10, 10, 980, 10));
}

TEST(MainStackLayout, QuadrantsForTwoAndForMoreThanFourWindows) {
    EXPECT_EQ(L::quadrantFrames(screenArea, 2, 0, {}, {}), (std::vector<Rect>{{0, 25, 720, 875}, {720, 25, 720, 875}}));
    EXPECT_EQ(L::quadrantFrames(screenArea, 7, 0, {}, {}), L::quadrantFrames(screenArea, 4, 0, {}, {}));
}

TEST(MainStackLayout, TheLastCellOfARunTakesTheRemainderAndCellsNeverOverlap) {
    auto cells = L::gridFrames(Rect(3, 7, 1001, 703), 3, 3, 5, {1, 1.5, 2}, {0.3, 0.3, 0.4});
    ASSERT_EQ(cells.size(), 9u);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        // Neighbours lie exactly one gap apart.
        if (i % 3 != 2) {
            EXPECT_EQ(cells[i].maxX() + 5, cells[i + 1].minX());
        }
        if (i < 6) {
            EXPECT_EQ(cells[i].maxY() + 5, cells[i + 3].minY());
        }
    }
    EXPECT_EQ(cells[8].maxX(), 3 + 1001 - 5);
    EXPECT_EQ(cells[8].maxY(), 7 + 703 - 5);
}

TEST(MainStackLayout, RankingRules) {
    std::map<std::uint32_t, std::string> apps = {{1, "A"}, {2, "A"}, {3, "B"}, {4, "C"}};
    // Position alone, one per application.
    EXPECT_EQ(L::rankedWindows({1, 2, 3, 4}, apps, {}, {}, 10, true), (std::vector<std::uint32_t>{1, 3, 4}));
    // Without one per application both windows of A may be kept.
    EXPECT_EQ(L::rankedWindows({1, 2, 3, 4}, apps, {}, {}, 10, false), (std::vector<std::uint32_t>{1, 2, 3, 4}));
    // The limit stops the walk; 0 or less gives nothing.
    EXPECT_EQ(L::rankedWindows({1, 2, 3, 4}, apps, {}, {}, 2, false), (std::vector<std::uint32_t>{1, 2}));
    EXPECT_TRUE(L::rankedWindows({1, 2, 3, 4}, apps, {}, {}, 0, false).empty());
    EXPECT_TRUE(L::rankedWindows({1, 2, 3, 4}, apps, {}, {}, -3, false).empty());
    // A window without an application is dropped, even when preferred.
    EXPECT_EQ(L::rankedWindows({9, 3}, apps, {}, {9}, 5, true), (std::vector<std::uint32_t>{3}));
    EXPECT_TRUE(L::rankedWindows({1, 2}, {}, {}, {1}, 5, true).empty());
    // Scores: higher first; an application without one scores 0; NaN counts as 0.
    EXPECT_EQ(L::rankedWindows({1, 3, 4}, apps, {{"C", 2}, {"B", 1}}, {}, 5, true),
              (std::vector<std::uint32_t>{4, 3, 1}));
    EXPECT_EQ(L::rankedWindows({1, 3, 4}, apps, {{"C", nan}, {"B", 1}}, {}, 5, true),
              (std::vector<std::uint32_t>{3, 1, 4}));
    // Preference beats score; the second window of a preferred window's application is dropped.
    EXPECT_EQ(L::rankedWindows({1, 2, 3, 4}, apps, {{"C", 9}}, {2}, 5, true), (std::vector<std::uint32_t>{2, 4, 3}));
}

} // namespace
} // namespace corvane
