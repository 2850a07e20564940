/*
 * Checks the functions that plan tiling without touching a window: each takes a state and a
 * snapshot or a frame change and returns the next state, with the moves or rankings where there
 * are any. The ordinary pass, the resize of a tile and the choice for "show all" are each driven
 * by a table of rows, which a parameterized test runs and compares field by field. Small builders
 * at the top make windows, displays and layouts whose numbers agree with each other. Later tests
 * follow a show-all plan onward: taking windows up to the capacity, registering the new order and
 * placing quadrants.
 */
#include "Quillmont/windows/TilingPlans.h"
#include "ZadizezIved/MainStackLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace corvane {

// Gtest prints a failing plan's moves with these.
inline void PrintTo(const FrameWrite& write, std::ostream* out) {
    *out << "window " << write.window.identity() << " to (" << write.frame.minX() << ", " << write.frame.minY() << ", "
         << write.frame.width() << " × " << write.frame.height() << ") anchored (" << write.alignment.x << ", "
         << write.alignment.y << ")";
}

namespace tiling_plans_test {

// The main display (1) is 1440 × 900 with a 25-point menu bar; a second display (2) stands to
// its right. Window n has the element n and, unless a row says otherwise, an application of
// its own.
constexpr Rect mainArea{0, 25, 1440, 875};
// Its top is negative because the bottom edges of both screens line up: 900 - 1080 = -180 in
// coordinates that grow downwards.
constexpr Rect secondArea{1440, -180, 1920, 1080};
// Matches none of the cells used below, so a window standing here counts as off its cell wherever
// it belongs.
constexpr Rect away{100, 100, 500, 400};
// The first argument is false for a main window on the left; the second is the limit of four
// cells, the main one included.
const TilingMode stack4 = TilingMode::stack(false, 4);

// Elements built from the same number compare equal, which lets an expected move name a window by
// number without sharing an object with the snapshot.
platform::AXElement element(std::uint32_t n) { return platform::AXElement{n}; }

// Passing an empty `app` gives the window the default name "app" plus its number, not a window
// without an application. A row that needs the latter has to build the struct itself. An empty
// `frame` stands for a frame that could not be read.
PassSnapshot::Window window(std::uint32_t n, std::optional<Rect> frame = away, std::optional<std::string> app = {}) {
    return {element(n), n, app ? app : std::optional<std::string>("app" + std::to_string(n)), frame};
}

// The second field marks the display as the main one, where a pass keeps one window per
// application. `windows` has to be front to back, because that order decides the cells on a first
// pass.
PassSnapshot::Display mainDisplay(std::vector<PassSnapshot::Window> windows, TilingMode mode = stack4) {
    return {1, true, mainArea, mode, std::move(windows)};
}

// The order lists window numbers by cell, main cell first. Gap and proportions stay at their
// neutral values, which have to agree with the ones `stackCell` passes, or the expected moves
// would not fit the expected layouts.
TiledDisplay layout(std::vector<std::uint32_t> order, TilingMode mode = stack4, Rect area = mainArea) {
    return TiledDisplay{.order = std::move(order),
                        .area = area,
                        .gap = 0,
                        .mode = mode,
                        .mainFraction = std::nullopt,
                        .stackWeights = {},
                        .columnWeights = {}};
}

// Works on its own copy, so the layout passed in stays usable for the other side of a comparison.
// `stackWeights` holds the heights of a main stack's side cells and also the row weights of
// quadrants; `columnWeights` is for grids.
TiledDisplay withProportions(TiledDisplay tiled, std::optional<double> mainFraction, std::vector<double> stackWeights,
                             std::vector<double> columnWeights = {}) {
    tiled.mainFraction = mainFraction;
    tiled.stackWeights = std::move(stackWeights);
    tiled.columnWeights = std::move(columnWeights);
    return tiled;
}

// Cell i of a main-left stack of `count` windows on the main display.
Rect stackCell(std::int64_t count, std::size_t i, std::optional<double> fraction = std::nullopt) {
    // The cells come from the same layout code the planner's geometry is built on, so these rows
    // check which window goes where, not the cell arithmetic. `i` has to be below the number of
    // cells, since the index is not checked.
    return MainStackLayout::frames(mainArea, count, 0, fraction, {}, false)[i];
}

// Window n onto cell i of a main-left stack of `count` windows: the main cell is anchored at
// its top left, the stack cells at their right edge, the last one also at its bottom.
FrameWrite ontoStack(std::uint32_t n, std::int64_t count, std::size_t i,
                     std::optional<double> fraction = std::nullopt) {
    // The limit of four is that of `stack4`. With three windows the last index is 2, so cell 1 is
    // anchored at (1, 0) and cell 2 at (1, 1). A single window has last index 0, but the test for
    // `i > 0` keeps the main cell at (0, 0). `count` must be at least 1.
    auto last = static_cast<std::size_t>(std::min<std::int64_t>(count, 4) - 1);
    return {element(n), stackCell(count, i, fraction), Point{i > 0 ? 1.0 : 0.0, i > 0 && i == last ? 1.0 : 0.0}};
}

// ---- The pass

struct PassCase {
    // Becomes part of the test's name, so it has to be unique among the rows and made of letters
    // and digits. The members all have defaults so that a row can leave some out, but an
    // expectation left out is still checked: the field must then be empty or false.
    std::string name = {};
    TilingState state = {};
    // A display that has a layout in the state but is absent here is no longer tiled: in one row
    // display 2 loses both its layout and its dirty mark because only display 1 is in the
    // snapshot.
    PassSnapshot snapshot = {};
    // The expected plan: every display's layout, the moves in order, and the rest of the state.
    std::map<std::uint32_t, TiledDisplay> layouts = {};
    // In cell order. Windows are moved only on a display whose layout changed or which is dirty,
    // and then only if they are more than 4 points off: an offset of (4, -4) is left alone, one of
    // (0, 5) is corrected. On a clean, unchanged display even a window far off its cell stays.
    std::vector<FrameWrite> moves = {};
    // The last focused window that had a tile. A focus on a window outside the tiles leaves it as
    // it was: with 3 remembered and 9 focused, 3 remains. Otherwise the new focus is remembered
    // even when it was not a choice, so it cannot count as one at a later pass.
    std::optional<std::uint32_t> lastTiledFocus = std::nullopt;
    // True only when a new focus came with recent input and changed the order. A focus already
    // remembered, one without input, and the first one after windows were placed all leave it
    // false.
    bool recordSelection = false;
    // Applying a display clears its mark. While a missing window still has its grace nothing is
    // applied, so the mark has to survive for a later pass.
    std::set<std::uint32_t> dirtyDisplays = {};
    // Display number to the time a tile was first found missing. With now at 10, a start of 9.7
    // still holds the old layout and moves nothing, while a start of 9.5 lets the others close up.
    // The entry outlives that, and goes once a pass finds every tile present; entries of other
    // displays are not touched. A window that became floating is not missing and gets no grace.
    std::map<std::uint32_t, double> missingTileSince = {};
};

class PassPlanTest : public testing::TestWithParam<PassCase> {};

TEST_P(PassPlanTest, Plans) {
    const auto& row = GetParam();
    // The plan carries a new state and leaves the row's own untouched, which is why both can be
    // compared below.
    auto plan = planPass(row.state, row.snapshot);
    // The whole map is compared, so a layout too many fails as well. On the main display the order
    // ends at the mode's limit: three windows under a limit of 2 leave two entries. Other displays
    // keep every window, so the order 13, 12, 11 on a two-cell grid retains 11 although it has no
    // cell and no move.
    EXPECT_EQ(plan.state.tiledDisplays, row.layouts);
    EXPECT_EQ(plan.moves, row.moves);
    EXPECT_EQ(plan.state.lastTiledFocus, row.lastTiledFocus);
    EXPECT_EQ(plan.recordSelection, row.recordSelection);
    EXPECT_EQ(plan.state.dirtyDisplays, row.dirtyDisplays);
    EXPECT_EQ(plan.state.missingTileSince, row.missingTileSince);
    // The mark lasts for one pass: that pass takes the current focus as its starting point, and
    // later ones treat a new focus as a possible choice again.
    EXPECT_FALSE(plan.state.baselineFocusAfterPopulation);
    // What the pass does not touch.
    EXPECT_EQ(plan.state.floatingWindows, row.state.floatingWindows);
    EXPECT_EQ(plan.state.preferredPrimaryWindows, row.state.preferredPrimaryWindows);
}

// Windows 3, 2, 1 front to back, on their cells of a main-left stack.
std::vector<PassSnapshot::Window> tiledThree() {
    // Each window already stands on its cell, so a row using these expects moves only for windows
    // whose cell changes. When window 2 floats, the stack shrinks from three cells to two, so both
    // remaining windows get new frames and move.
    return {window(3, stackCell(3, 0)), window(2, stackCell(3, 1)), window(1, stackCell(3, 2))};
}
// Windows 4, 3, 2, 1 front to back, on their cells.
std::vector<PassSnapshot::Window> tiledFour() {
    // A change of main window shows up here as exactly the windows that trade places. The two in
    // between keep their cells and need no write.
    return {window(4, stackCell(4, 0)), window(3, stackCell(4, 1)), window(2, stackCell(4, 2)),
            window(1, stackCell(4, 3))};
}

// A choice swaps two entries instead of shifting the rest: with order 4, 3, 2, 1 a click on 2
// gives 2, 3, 4, 1. A chosen newcomer 5 gives 5, 3, 2, 4: the old main window takes the last cell
// and 1 drops out. Proportions last only while they fit. A stack whose order changes keeps its
// main share of 0.7 but loses its height weights; a grid keeps its column weights, so {1, 3} makes
// the first column 1920 / 4 = 480 wide; another mode starts afresh.
INSTANTIATE_TEST_SUITE_P(
    Rows, PassPlanTest,
    testing::Values(
        PassCase{.name = "TheFirstPassTilesFrontToBack",
                 .state = {},
                 .snapshot = {.now = 1, .displays = {mainDisplay({window(3), window(2), window(1)})}},
                 .layouts = {{1, layout({3, 2, 1})}},
                 .moves = {ontoStack(3, 3, 0), ontoStack(2, 3, 1), ontoStack(1, 3, 2)}},
        PassCase{.name = "AnUnchangedLayoutMovesNothingEvenAWindowOffItsCell",
                 .state = {.tiledDisplays = {{1, layout({3, 2, 1})}}},
                 .snapshot = {.now = 1,
                              .displays = {mainDisplay({window(3, stackCell(3, 0)), window(2, away),
                                                        window(1, stackCell(3, 2))})}},
                 .layouts = {{1, layout({3, 2, 1})}},
                 .moves = {}},
        PassCase{.name = "ADirtyDisplayMovesTheWindowsMoreThanFourPointsOff",
                 .state = {.tiledDisplays = {{1, layout({3, 2, 1})}}, .dirtyDisplays = {1}},
                 .snapshot = {.now = 1,
                              .displays = {mainDisplay({window(3, stackCell(3, 0).offsetBy(4, -4)),
                                                        window(2, stackCell(3, 1).offsetBy(0, 5)),
                                                        window(1, std::nullopt)})}},
                 .layouts = {{1, layout({3, 2, 1})}},
                 // An unreadable frame counts as off its cell.
                 .moves = {ontoStack(2, 3, 1), ontoStack(1, 3, 2)}},
        PassCase{.name = "AVanishedWindowKeepsItsTileThroughTheGrace",
                 .state = {.tiledDisplays = {{1, layout({3, 2, 1})}}, .dirtyDisplays = {1}},
                 .snapshot = {.now = 10, .displays = {mainDisplay({window(3, stackCell(3, 0)), window(1, away)})}},
                 .layouts = {{1, layout({3, 2, 1})}},
                 .moves = {},
                 .dirtyDisplays = {1},
                 .missingTileSince = {{1, 10}}},
        PassCase{.name = "StillMissingJustBeforeTheGraceEnds",
                 .state = {.tiledDisplays = {{1, layout({3, 2, 1})}}, .missingTileSince = {{1, 9.7}}},
                 .snapshot = {.now = 10, .displays = {mainDisplay({window(3, stackCell(3, 0)), window(1, away)})}},
                 .layouts = {{1, layout({3, 2, 1})}},
                 .moves = {},
                 .missingTileSince = {{1, 9.7}}},
        PassCase{.name = "AfterTheGraceTheOthersCloseUp",
                 .state = {.tiledDisplays = {{1, layout({3, 2, 1})}}, .missingTileSince = {{1, 9.5}}},
                 .snapshot = {.now = 10, .displays = {mainDisplay({window(3, stackCell(3, 0)), window(1, away)})}},
                 .layouts = {{1, layout({3, 1})}},
                 .moves = {ontoStack(3, 2, 0), ontoStack(1, 2, 1)},
                 // Kept until a pass finds nothing missing, so a later loss gets no new grace.
                 .missingTileSince = {{1, 9.5}}},
        PassCase{.name = "APassWithNothingMissingEndsTheGrace",
                 .state = {.tiledDisplays = {{1, layout({3, 2, 1})}}, .missingTileSince = {{1, 5}, {2, 5}}},
                 .snapshot = {.now = 10, .displays = {mainDisplay(tiledThree())}},
                 .layouts = {{1, layout({3, 2, 1})}},
                 .moves = {},
                 .missingTileSince = {{2, 5}}},
        PassCase{.name = "AFloatingWindowIsNotMissingAndTheOthersCloseUpAtOnce",
                 .state = {.tiledDisplays = {{1, layout({3, 2, 1})}}, .floatingWindows = {2}},
                 .snapshot = {.now = 1, .displays = {mainDisplay(tiledThree())}},
                 .layouts = {{1, layout({3, 1})}},
                 .moves = {ontoStack(3, 2, 0), ontoStack(1, 2, 1)}},
        PassCase{.name = "OneWindowPerApplicationOnTheMainDisplay",
                 .state = {},
                 .snapshot = {.now = 1,
                              .displays = {mainDisplay({window(3, away, "A"), window(2, away, "B"),
                                                        window(1, away, "A")})}},
                 .layouts = {{1, layout({3, 2})}},
                 .moves = {ontoStack(3, 2, 0), ontoStack(2, 2, 1)}},
        PassCase{.name = "WindowsOfOtherKindsOfApplicationsAreNotTiled",
                 .state = {},
                 .snapshot = {.now = 1, .displays = {mainDisplay({window(2), {element(1), 1, std::nullopt, away}})}},
                 .layouts = {{1, layout({2})}},
                 .moves = {ontoStack(2, 1, 0)}},
        PassCase{.name = "PreferredWindowsWinTheMainDisplay",
                 .state = {.preferredPrimaryWindows = {1}},
                 .snapshot = {.now = 1,
                              .displays = {mainDisplay({window(3), window(2), window(1)},
                                                       TilingMode::stack(false, 2))}},
                 .layouts = {{1, layout({1, 3}, TilingMode::stack(false, 2))}},
                 .moves = {{element(1), stackCell(2, 0), {0, 0}}, {element(3), stackCell(2, 1), {1, 1}}}},
        PassCase{
            .name = "AFocusWithoutAClickIsSeenButNotChosen",
            .state = {.tiledDisplays = {{1, layout({4, 3, 2, 1})}}, .lastTiledFocus = 4},
            .snapshot = {.now = 1, .focus = 2, .recentSelectionInput = false, .displays = {mainDisplay(tiledFour())}},
            .layouts = {{1, layout({4, 3, 2, 1})}},
            .moves = {},
            .lastTiledFocus = 2},
        PassCase{
            .name = "AClickedStackWindowTradesCellsWithTheMainWindow",
            .state = {.tiledDisplays = {{1, layout({4, 3, 2, 1})}}, .lastTiledFocus = 4},
            .snapshot = {.now = 1, .focus = 2, .recentSelectionInput = true, .displays = {mainDisplay(tiledFour())}},
            .layouts = {{1, layout({2, 3, 4, 1})}},
            .moves = {ontoStack(2, 4, 0), ontoStack(4, 4, 2)},
            .lastTiledFocus = 2,
            .recordSelection = true},
        PassCase{
            .name = "AFocusTheLayoutAlreadyTookIsNoNewChoice",
            .state = {.tiledDisplays = {{1, layout({4, 3, 2, 1})}}, .lastTiledFocus = 2},
            .snapshot = {.now = 1, .focus = 2, .recentSelectionInput = true, .displays = {mainDisplay(tiledFour())}},
            .layouts = {{1, layout({4, 3, 2, 1})}},
            .moves = {},
            .lastTiledFocus = 2},
        PassCase{.name = "AChosenNewcomerTakesTheMainCellAndTheLastWindowDropsOut",
                 .state = {.tiledDisplays = {{1, layout({4, 3, 2, 1})}}, .lastTiledFocus = 4},
                 .snapshot = {.now = 1,
                              .focus = 5,
                              .recentSelectionInput = true,
                              .displays = {mainDisplay({window(5), window(4, stackCell(4, 0)),
                                                        window(3, stackCell(4, 1)), window(2, stackCell(4, 2)),
                                                        window(1, stackCell(4, 3))})}},
                 .layouts = {{1, layout({5, 3, 2, 4})}},
                 .moves = {ontoStack(5, 4, 0), ontoStack(4, 4, 3)},
                 .lastTiledFocus = 5,
                 .recordSelection = true},
        PassCase{
            .name = "TheFocusAfterShowAllPlacedWindowsIsNoChoice",
            .state = {.tiledDisplays = {{1, layout({4, 3, 2, 1})}},
                      .lastTiledFocus = 4,
                      .baselineFocusAfterPopulation = true},
            .snapshot = {.now = 1, .focus = 2, .recentSelectionInput = true, .displays = {mainDisplay(tiledFour())}},
            .layouts = {{1, layout({4, 3, 2, 1})}},
            .moves = {},
            .lastTiledFocus = 2},
        PassCase{
            .name = "AFocusOnAnotherDisplayLeavesTheLastFocus",
            .state = {.tiledDisplays = {{1, layout({3, 2, 1})}}, .lastTiledFocus = 3},
            .snapshot = {.now = 1, .focus = 9, .recentSelectionInput = true, .displays = {mainDisplay(tiledThree())}},
            .layouts = {{1, layout({3, 2, 1})}},
            .moves = {},
            .lastTiledFocus = 3},
        PassCase{.name = "OtherDisplaysKeepEveryWindowInOrderAndMoveOnlyThoseWithCells",
                 .state = {},
                 .snapshot = {.now = 1,
                              .displays = {{2,
                                            false,
                                            secondArea,
                                            TilingMode::grid(2, 1),
                                            {window(13, away, "A"), window(12, away, "A"), window(11, away, "B")}}}},
                 .layouts = {{2, layout({13, 12, 11}, TilingMode::grid(2, 1), secondArea)}},
                 .moves = {{element(13), Rect(1440, -180, 960, 1080), {0, 1}},
                           {element(12), Rect(2400, -180, 960, 1080), {1, 1}}}},
        PassCase{.name = "ADisplayWithoutAModeLosesItsLayout",
                 .state = {.tiledDisplays = {{1, layout({3, 2, 1})}, {2, layout({12}, TilingMode::grid(2, 1))}},
                           .dirtyDisplays = {2}},
                 .snapshot = {.now = 1, .displays = {mainDisplay(tiledThree())}},
                 .layouts = {{1, layout({3, 2, 1})}},
                 .moves = {}},
        PassCase{.name = "AStackKeepsItsProportionsWhileItsOrderStays",
                 .state = {.tiledDisplays = {{1, withProportions(layout({3, 2, 1}), 0.7, {1, 2})}}},
                 .snapshot = {.now = 1, .displays = {mainDisplay({window(3), window(2), window(1)})}},
                 .layouts = {{1, withProportions(layout({3, 2, 1}), 0.7, {1, 2})}},
                 .moves = {}},
        PassCase{
            .name = "AStackWithAnotherOrderKeepsOnlyItsMainShare",
            .state = {.tiledDisplays = {{1, withProportions(layout({3, 2, 1}), 0.7, {1, 2})}}, .floatingWindows = {1}},
            .snapshot = {.now = 1, .displays = {mainDisplay({window(3, stackCell(2, 0, 0.7)), window(2), window(1)})}},
            .layouts = {{1, withProportions(layout({3, 2}), 0.7, {})}},
            .moves = {ontoStack(2, 2, 1, 0.7)}},
        PassCase{.name = "AGridKeepsItsWeightsWhenItsWindowsChange",
                 .state = {.tiledDisplays = {{2, withProportions(layout({12, 11}, TilingMode::grid(2, 1), secondArea),
                                                                 std::nullopt, {}, {1, 3})}},
                           .floatingWindows = {11}},
                 .snapshot =
                     {.now = 1,
                      .displays =
                          {{2, false, secondArea, TilingMode::grid(2, 1), {window(12, Rect(1440, -180, 480, 1080))}}}},
                 .layouts = {{2, withProportions(layout({12}, TilingMode::grid(2, 1), secondArea), std::nullopt, {},
                                                 {1, 3})}},
                 .moves = {}},
        PassCase{.name = "AnotherModeStartsWithoutProportions",
                 .state = {.tiledDisplays = {{1, withProportions(layout({2, 1}), 0.7, {1, 2})}}},
                 .snapshot = {.now = 1, .displays = {mainDisplay({window(2), window(1)}, TilingMode::stack(true, 4))}},
                 .layouts = {{1, layout({2, 1}, TilingMode::stack(true, 4))}},
                 .moves = {{element(2), Rect(720, 25, 720, 875), {1, 0}},
                           {element(1), Rect(0, 25, 720, 875), {0, 1}}}}),
    [](const testing::TestParamInfo<PassCase>& info) { return info.param.name; });

// The question has an effect only if the focus could turn out to be a choice. That takes a focus,
// one that differs from the remembered one, and no pending baseline.
TEST(PassPlan, AskAboutRecentInputOnlyForAFocusNotYetTakenIntoAccount) {
    EXPECT_FALSE(passNeedsSelectionInput({}, std::nullopt));
    EXPECT_TRUE(passNeedsSelectionInput({}, 2));
    EXPECT_FALSE(passNeedsSelectionInput({.lastTiledFocus = 2}, 2));
    EXPECT_TRUE(passNeedsSelectionInput({.lastTiledFocus = 3}, 2));
    // Here the next pass will take window 2 as its starting focus whatever the input was, so the
    // answer could not change the plan.
    EXPECT_FALSE(passNeedsSelectionInput({.lastTiledFocus = 3, .baselineFocusAfterPopulation = true}, 2));
}

// The second argument says whether the display is the main one, and the third asks for quadrants
// there. A display whose kind is switched off has no mode at all, and a pass then drops its
// layout.
TEST(TilingMode, FollowsTheOptions) {
    AutoTilingOptions options{.primary = true,
                              .secondary = false,
                              .primaryStyle = PrimaryTilingStyle::mainRight,
                              .primaryLimit = 3,
                              .secondaryRows = 2,
                              .secondaryColumns = 5};
    EXPECT_EQ(tilingMode(options, true, false), TilingMode::stack(true, 3));
    // The third argument overrides the main display's style and its limit of 3.
    EXPECT_EQ(tilingMode(options, true, true), TilingMode::grid(2, 2));
    EXPECT_EQ(tilingMode(options, false, false), std::nullopt);
    options.primaryStyle = PrimaryTilingStyle::quadrants;
    options.secondary = true;
    EXPECT_EQ(tilingMode(options, true, false), TilingMode::grid(2, 2));
    // Away from the main display the third argument changes nothing. The grid takes its columns
    // first, so 2 rows and 5 columns become (5, 2).
    EXPECT_EQ(tilingMode(options, false, true), TilingMode::grid(5, 2));
    options.primary = false;
    // Quadrants do not bring tiling back on a main display where it is switched off.
    EXPECT_EQ(tilingMode(options, true, true), std::nullopt);
}

// ---- Resizing a tile

struct ResizeCase {
    std::string name = {};
    // The layout before the drag. Its order fixes which cell `window` has, and with it which edges
    // are shared with a neighbour.
    TiledDisplay before = {};
    std::uint32_t window = {};
    // The frames before and after the drag. Their difference tells which edges moved, so a row
    // that drags a left edge has to change both the origin and the width: from x 720 and width 720
    // to x 1040 and width 400 leaves the right edge at 1440.
    Rect from = {};
    Rect to = {};
    // The layout afterwards; none: nothing happens.
    std::optional<TiledDisplay> after = {};
};

class TileResizePlanTest : public testing::TestWithParam<ResizeCase> {};

TEST_P(TileResizePlanTest, Plans) {
    const auto& row = GetParam();
    // Window 99 floats in every row, though only one row puts it into the order. There it would
    // have the main cell, so nothing but its floating keeps the resize from counting.
    TilingState state{.tiledDisplays = {{1, row.before}}, .floatingWindows = {99}};
    // Returns the whole next state, or nothing when the window has no tile that a resize could
    // change.
    auto next = planTileResize(state, 1, row.window, row.from, row.to);
    if (!row.after) {
        EXPECT_EQ(next, std::nullopt);
        return;
    }
    ASSERT_TRUE(next);
    const auto& layout = next->tiledDisplays.at(1);
    // A resize changes shares only; the order and the mode have to come through as they were.
    EXPECT_EQ(layout.order, row.after->order);
    EXPECT_EQ(layout.mode, row.after->mode);
    // Stops the test if just one side has a share, because both are dereferenced below.
    ASSERT_EQ(layout.mainFraction.has_value(), row.after->mainFraction.has_value());
    if (layout.mainFraction) {
        // The shares are quotients such as 1 - 400 / 1440, so a tiny tolerance absorbs rounding
        // that an exact comparison would fail on.
        EXPECT_NEAR(*layout.mainFraction, *row.after->mainFraction, 1e-12);
    }
    // The sizes are compared first, both to keep the index into `b` in range and because empty
    // weights are a different layout from equal ones.
    auto near = [](const std::vector<double>& a, const std::vector<double>& b) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (std::abs(a[i] - b[i]) > 1e-12) return false;
        }
        return true;
    };
    EXPECT_TRUE(near(layout.stackWeights, row.after->stackWeights));
    EXPECT_TRUE(near(layout.columnWeights, row.after->columnWeights));
    // The display is applied at the next pass, also when nothing counted (the window snaps back).
    EXPECT_EQ(next->dirtyDisplays, std::set<std::uint32_t>{1});
}

// Two columns and two rows. With three windows the first takes the whole left column, so only the
// right side has a boundary between rows; with four there is a boundary in both directions.
const TilingMode quadrants = TilingMode::grid(2, 2);
// The second of four quadrant cells. Half of 875 is 437.5, so the upper cell is 437 high and ends
// at 462, where the lower one starts.
const Rect quadrantRight{720, 25, 720, 437};

// Each new share is the dragged size over the whole. A right tile cut to 400 of 1440 leaves the
// main window 1 - 400 / 1440, about 0.72; one cut to 100 would leave 0.93, which stops at 0.8. A
// stack window 175 high in 875 gives {0.2, 0.8}. A middle column of 720 out of 1440 gets 0.5, and
// the other two split the rest into 0.25 each. A change of 3 points, or a drag of an edge at the
// rim of the area, changes no share.
INSTANTIATE_TEST_SUITE_P(
    Rows, TileResizePlanTest,
    testing::Values(ResizeCase{.name = "TheRightTileNarrowedWidensTheMainWindow",
                               .before = layout({2, 1}),
                               .window = 1,
                               .from = Rect(720, 25, 720, 875),
                               .to = Rect(1040, 25, 400, 875),
                               .after = withProportions(layout({2, 1}), 1 - 400.0 / 1440, {})},
                    ResizeCase{.name = "TheMainShareStopsAtFourFifths",
                               .before = layout({2, 1}),
                               .window = 1,
                               .from = Rect(720, 25, 720, 875),
                               .to = Rect(1340, 25, 100, 875),
                               .after = withProportions(layout({2, 1}), 0.8, {})},
                    ResizeCase{.name = "TheMainShareStopsAtOneFifth",
                               .before = layout({2, 1}),
                               .window = 2,
                               .from = Rect(0, 25, 720, 875),
                               .to = Rect(0, 25, 100, 875),
                               .after = withProportions(layout({2, 1}), 0.2, {})},
                    ResizeCase{.name = "AResizeOfThreePointsOnlySnapsBack",
                               .before = withProportions(layout({2, 1}), 0.6, {}),
                               .window = 1,
                               .from = Rect(864, 25, 576, 875),
                               .to = Rect(867, 25, 573, 875),
                               .after = withProportions(layout({2, 1}), 0.6, {})},
                    ResizeCase{.name = "AStackWindowsHeightSetsTheStackWeights",
                               .before = layout({3, 2, 1}),
                               .window = 2,
                               .from = Rect(864, 25, 576, 437),
                               .to = Rect(864, 25, 576, 175),
                               .after = withProportions(layout({3, 2, 1}), std::nullopt, {0.2, 0.8})},
                    ResizeCase{.name = "TheUpperRightQuadrantsBottomEdgeSetsTheRowWeights",
                               .before = layout({3, 2, 1}, quadrants),
                               .window = 2,
                               .from = Rect(720, 25, 720, 437),
                               .to = Rect(720, 25, 720, 875.0 / 3),
                               .after = withProportions(layout({3, 2, 1}, quadrants), std::nullopt,
                                                        {1.0 / 3, 2.0 / 3})},
                    ResizeCase{.name = "AnOuterEdgeOfTwoColumnsCountsForNothing",
                               .before = layout({4, 3, 2, 1}, quadrants),
                               .window = 3,
                               .from = quadrantRight,
                               .to = Rect(720, 25, 600, 437),
                               .after = layout({4, 3, 2, 1}, quadrants)},
                    ResizeCase{.name = "TheEdgeBetweenTwoColumnsSetsTheColumnWeights",
                               .before = layout({4, 3, 2, 1}, quadrants),
                               .window = 3,
                               .from = quadrantRight,
                               .to = Rect(1008, 25, 432, 437),
                               .after = withProportions(layout({4, 3, 2, 1}, quadrants), std::nullopt, {}, {0.7, 0.3})},
                    ResizeCase{.name = "AColumnOfThreeSetsItsOwnShare",
                               .before = layout({3, 2, 1}, TilingMode::grid(3, 1)),
                               .window = 2,
                               .from = Rect(480, 25, 480, 875),
                               .to = Rect(480, 25, 720, 875),
                               .after = withProportions(layout({3, 2, 1}, TilingMode::grid(3, 1)), std::nullopt, {},
                                                        {0.25, 0.5, 0.25})},
                    ResizeCase{.name = "ALoneQuadrantWindowIsOnlyPutBack",
                               .before = layout({1}, quadrants),
                               .window = 1,
                               .from = mainArea,
                               .to = Rect(0, 25, 500, 500),
                               .after = layout({1}, quadrants)},
                    ResizeCase{.name = "AWindowBeyondTheStackLimitHasNoCell",
                               .before = layout({5, 4, 3, 2, 1}),
                               .window = 1,
                               .from = away,
                               .to = Rect(100, 100, 300, 300),
                               .after = std::nullopt},
                    ResizeCase{.name = "AWindowBeyondTheQuadrantsHasNoCell",
                               .before = layout({5, 4, 3, 2, 1}, quadrants),
                               .window = 1,
                               .from = away,
                               .to = Rect(100, 100, 300, 300),
                               .after = std::nullopt},
                    ResizeCase{.name = "AWindowOutsideTheLayoutIsLeftAlone",
                               .before = layout({2, 1}),
                               .window = 7,
                               .from = away,
                               .to = Rect(100, 100, 300, 300),
                               .after = std::nullopt},
                    ResizeCase{.name = "AFloatingWindowIsLeftAlone",
                               .before = layout({99, 1}),
                               .window = 99,
                               .from = Rect(0, 25, 720, 875),
                               .to = Rect(0, 25, 300, 875),
                               .after = std::nullopt}),
    [](const testing::TestParamInfo<ResizeCase>& info) { return info.param.name; });

TEST(TileResizePlan, ADisplayWithoutALayoutIsLeftAlone) {
    // An empty state has no entry for display 1, so the lookup has to end in "nothing" instead of
    // adding a layout.
    EXPECT_EQ(planTileResize({}, 1, 1, away, Rect(0, 0, 10, 10)), std::nullopt);
}

// ---- Show all

ShowAllSnapshot::Window shown(std::uint32_t n, std::string app) { return {element(n), n, std::move(app)}; }

// The two flags say that the window is still minimized and that it is a standard window; a row
// that wants either one false builds the struct by hand. `display` is where the window was last
// shown, and an empty one sends it to the main display.
ShowAllSnapshot::Minimized minimized(std::uint32_t n, std::string app, std::optional<std::uint32_t> display = 1) {
    return {shown(n, std::move(app)), display, true, true};
}

// What a plan's display ranks, as "n" for a window on a display and "n-" for a minimized one.
std::vector<std::string> ranking(const ShowAllPlan::Display& display) {
    // Uses the element's identity rather than the window number, so an entry without a number can
    // still be named in an expectation.
    std::vector<std::string> names = {};
    for (const auto& entry : display.ranked) {
        names.push_back(std::to_string(entry.element.identity()) + (entry.minimized ? "-" : ""));
    }
    return names;
}

struct ShowAllCase {
    // Names the test, under the same limits as the names of the pass rows. An expectation that a
    // row leaves out is compared with its default here too, so a row without `startState` demands
    // an empty state.
    std::string name = {};
    TilingState state = {};
    AutoTilingOptions options = {};
    ShowAllSnapshot snapshot = {};
    // What was asked for: the main display, the others, or quadrants. These are requests only;
    // without quadrants a display is refilled only if the options tile its kind as well.
    bool primary = true;
    bool secondary = false;
    bool useQuadrants = false;
    // The expected plan: for each display it refills, its number, whether quadrants, its
    // capacity and its ranking; and the state it starts from.
    struct Refill {
        std::uint32_t display = {};
        bool quadrants = {};
        // The most windows the display may take, not the length of the ranking. The ranking may be
        // longer, so that a window which stays minimized can be passed over for the next one.
        std::size_t capacity = {};
        std::vector<std::string> ranking = {};
        // The layout whose proportions the refill keeps, or an empty one in the display's mode if
        // it had none. Quadrants have none at this stage, as they are registered only when they
        // are placed.
        std::optional<TiledDisplay> layout = std::nullopt;
    };
    // False only when neither tiling nor quadrants give the command anything to do. The state then
    // has to come back unchanged, missing-tile times included.
    bool runs = true;
    // Set only when the main display is filled and its tiling is on: true for quadrants, false for
    // the configured style. With main tiling off, or with only the other displays refilled, it
    // stays empty.
    std::optional<bool> showAllUsesQuadrants = std::nullopt;
    std::vector<Refill> refills = {};
    // The state before any window is brought back. A plan that runs forgets the main display's
    // missing-tile time and the preferred main windows, but keeps floating windows and the times
    // of other displays: {1, 3} goes and {2, 3} stays.
    TilingState startState = {};
};

class ShowAllPlanTest : public testing::TestWithParam<ShowAllCase> {};

TEST_P(ShowAllPlanTest, Plans) {
    const auto& row = GetParam();
    auto plan = planShowAll(row.state, row.options, row.snapshot, row.primary, row.secondary, row.useQuadrants);
    EXPECT_EQ(plan.runs, row.runs);
    // Derived from the row instead of being listed: a running quadrant command is the one that
    // replaces a placement still waiting.
    EXPECT_EQ(plan.cancelsPendingPlacement, row.runs && row.useQuadrants);
    EXPECT_EQ(plan.showAllUsesQuadrants, row.showAllUsesQuadrants);
    EXPECT_EQ(plan.state, row.startState);
    // Stops here on a different count, since the loop indexes both lists with the same `i`.
    ASSERT_EQ(plan.displays.size(), row.refills.size());
    for (std::size_t i = 0; i < row.refills.size(); ++i) {
        const auto& display = plan.displays[i];
        const auto& refill = row.refills[i];
        EXPECT_EQ(display.number, refill.display) << i;
        EXPECT_EQ(display.quadrants, refill.quadrants) << i;
        EXPECT_EQ(display.capacity, refill.capacity) << i;
        EXPECT_EQ(ranking(display), refill.ranking) << i;
        EXPECT_EQ(display.layout, refill.layout) << i;
    }
}

// Both kinds of tiling are off by default, which leaves quadrants as the only form of the command
// that runs.
const AutoTilingOptions tilingOff{};
// Both kinds of display hold two windows: the stack by its limit, the grid by one row of two
// columns. Such a small capacity makes it visible that a ranking may be longer than what fits.
const AutoTilingOptions mainTiled{.primary = true,
                                  .secondary = false,
                                  .primaryStyle = PrimaryTilingStyle::mainLeft,
                                  .primaryLimit = 2,
                                  .secondaryRows = 1,
                                  .secondaryColumns = 2};
// Copies the constant, so switching on the second kind does not leak into the rows that use
// `mainTiled`.
AutoTilingOptions bothTiled() {
    auto options = mainTiled;
    options.secondary = true;
    return options;
}

// Applications A to E: the user chose D, then A, most recently D. On the main display E, B and A
// front to back; C and D minimized.
ShowAllSnapshot fiveApplications() {
    // The expected ranking is 4-, 1, 5, 2, 3-. D and A come first as the recent choices, D leading
    // although it is minimized; then the shown windows E and B front to back; and last C, which is
    // minimized and was not chosen. A is not repeated at its place on the screen.
    return {.screens = {{1, mainArea, {shown(5, "E"), shown(2, "B"), shown(1, "A")}}},
            .recentlySelectedApps = {"D", "A"},
            .minimized = {minimized(4, "D"), minimized(3, "C")}};
}

// Main-display rankings take one window per application. Gathering quadrants over all screens
// gives 1, 12, 21: window 11 belongs to the same application as 1, the shown window without a
// number is skipped, and 12 counts although it floats. A refill of the main display does skip
// floating windows: 6, 5, 2, 1 with B chosen ranks 2, 6, 3-, since 5 floats and 1 shares its
// application with 6. Other displays rank every window, those of chosen applications first. A
// minimized window without a number is still ranked.
INSTANTIATE_TEST_SUITE_P(
    Rows, ShowAllPlanTest,
    testing::Values(
        ShowAllCase{.name = "QuadrantsRankRecentChoicesThenWindowsFrontToBackThenMinimizedOnes",
                    .state = {},
                    .options = tilingOff,
                    .snapshot = fiveApplications(),
                    .useQuadrants = true,
                    .refills = {{1, true, 4, {"4-", "1", "5", "2", "3-"}}}},
        ShowAllCase{.name = "QuadrantsGatherEveryScreenFloatingWindowsToo",
                    .state = {.floatingWindows = {12}, .missingTileSince = {{1, 3}, {2, 3}}},
                    .options = bothTiled(),
                    .snapshot = {.screens = {{1, mainArea, {shown(1, "A"), {element(9), std::nullopt, "N"}}},
                                             {2, secondArea, {shown(12, "B"), shown(11, "A")}},
                                             {std::nullopt, Rect(0, 0, 10, 10), {shown(21, "C")}}}},
                    .useQuadrants = true,
                    .showAllUsesQuadrants = true,
                    .refills = {{1, true, 4, {"1", "12", "21"}}},
                    .startState = {.floatingWindows = {12}, .missingTileSince = {{2, 3}}}},
        ShowAllCase{.name = "NothingWhileTilingIsOffWithoutQuadrants",
                    .state = {.missingTileSince = {{1, 3}}},
                    .options = tilingOff,
                    .snapshot = fiveApplications(),
                    .runs = false,
                    .startState = {.missingTileSince = {{1, 3}}}},
        ShowAllCase{
            .name = "RefillingTheMainDisplayRanksOneWindowPerApplication",
            .state = {.tiledDisplays = {{1, withProportions(layout({2}, TilingMode::stack(false, 2)), 0.7, {})}},
                      .floatingWindows = {5},
                      .preferredPrimaryWindows = {2},
                      .missingTileSince = {{1, 3}}},
            .options = mainTiled,
            .snapshot = {.screens = {{1, mainArea, {shown(6, "A"), shown(5, "E"), shown(2, "B"), shown(1, "A")}}},
                         .recentlySelectedApps = {"B"},
                         .minimized = {minimized(3, "C")}},
            .showAllUsesQuadrants = false,
            .refills =
                {{1, false, 2, {"2", "6", "3-"}, withProportions(layout({2}, TilingMode::stack(false, 2)), 0.7, {})}},
            .startState = {.tiledDisplays = {{1, withProportions(layout({2}, TilingMode::stack(false, 2)), 0.7, {})}},
                           .floatingWindows = {5}}},
        ShowAllCase{.name = "OtherDisplaysRefillTheirGridWithEveryWindow",
                    .state = {},
                    .options = bothTiled(),
                    .snapshot = {.screens = {{1, mainArea, {}},
                                             {2, secondArea, {shown(13, "A"), shown(12, "A"), shown(11, "B")}}},
                                 .recentlySelectedApps = {"B"}},
                    .primary = false,
                    .secondary = true,
                    .refills = {{2, false, 2, {"11", "13", "12"}, layout({}, TilingMode::grid(2, 1), secondArea)}}},
        ShowAllCase{.name = "MinimizedWindowsGoToTheDisplayThatShowedThemAndAGoneDisplayIsTheMain",
                    .state = {.floatingWindows = {8}},
                    .options = bothTiled(),
                    .snapshot = {.screens = {{1, mainArea, {}}, {2, secondArea, {}}},
                                 .minimized = {minimized(11, "A", 2),
                                               minimized(3, "B", 7),
                                               minimized(4, "C", std::nullopt),
                                               // Restored since, not a standard window, floating,
                                               // of no regular application: none is taken.
                                               {shown(5, "D"), 1, false, true},
                                               {shown(6, "E"), 1, true, false},
                                               minimized(8, "F"),
                                               {{element(7), 7, std::nullopt}, 1, true, true}}},
                    .secondary = true,
                    .showAllUsesQuadrants = false,
                    .refills = {{1, false, 2, {"3-", "4-"}, layout({}, TilingMode::stack(false, 2))},
                                {2, false, 2, {"11-"}, layout({}, TilingMode::grid(2, 1), secondArea)}},
                    .startState = {.floatingWindows = {8}}},
        ShowAllCase{.name = "AMinimizedWindowAlsoShownIsTakenOnce",
                    .state = {},
                    .options = mainTiled,
                    .snapshot = {.screens = {{1, mainArea, {shown(1, "A")}}},
                                 .minimized = {minimized(1, "A"), {{element(2), std::nullopt, "B"}, 1, true, true}}},
                    .showAllUsesQuadrants = false,
                    .refills = {{1, false, 2, {"1", "2-"}, layout({}, TilingMode::stack(false, 2))}}},
        ShowAllCase{.name = "TheMainDisplayIsNotRefilledWhilePrimaryTilingIsOff",
                    .state = {.missingTileSince = {{1, 3}}},
                    .options = {.primary = false, .secondary = true, .secondaryRows = 1, .secondaryColumns = 2},
                    .snapshot = {.screens = {{1, mainArea, {shown(1, "A")}}, {2, secondArea, {shown(11, "B")}}}},
                    .secondary = true,
                    .refills = {{2, false, 2, {"11"}, layout({}, TilingMode::grid(2, 1), secondArea)}}}),
    [](const testing::TestParamInfo<ShowAllCase>& info) { return info.param.name; });

// The callback stands for the attempt to bring a minimized window back, and its result says
// whether that worked. A refusal must not use up a place, or the display would end up with fewer
// windows than it has cells.
TEST(ShowAllPlan, ADisplayTakesUpToItsCapacityPassingOverWindowsThatStayMinimized) {
    ShowAllPlan::Display display{
        .number = 1,
        .quadrants = false,
        .area = mainArea,
        .capacity = 2,
        .ranked = {{element(1), 1, true}, {element(2), 2, false}, {element(3), 3, true}, {element(4), 4, false}},
        .layout = layout({})};
    std::vector<std::uint32_t> asked = {};
    auto taken = display.take([&](const ShowAllPlan::Entry& entry) {
        asked.push_back(entry.element.identity());
        // Window 1 refuses and every other one agrees.
        return entry.element != element(1);
    });
    // Window 2 is on screen already and is taken without a question. After 3 agrees both places
    // are filled, so 4 is never looked at.
    EXPECT_EQ(asked, (std::vector<std::uint32_t>{1, 3}));
    EXPECT_EQ(taken, (std::vector<ShowAllPlan::Entry>{{element(2), 2, false}, {element(3), 3, true}}));

    display.capacity = 0;
    // The callback throws if it is called at all, which proves that the capacity is tested before
    // a window is asked.
    EXPECT_TRUE(display.take([](const ShowAllPlan::Entry&) -> bool { throw "not asked"; }).empty());
}

TEST(ShowAllPlan, ARefilledDisplayKeepsItsNewOrderAndIsAppliedNext) {
    ShowAllPlan::Display display{.number = 1,
                                 .quadrants = false,
                                 .area = mainArea,
                                 .capacity = 4,
                                 .ranked = {},
                                 .layout = withProportions(layout({7, 8}), 0.7, {})};
    // The new order replaces 7, 8 entirely. Window 4 was taken but has no number, and an order
    // consists of numbers, so only 3 is registered; the share of 0.7 carries over from the plan's
    // layout.
    auto state = afterShowAll({.dirtyDisplays = {2}}, display,
                              {{element(3), 3, true}, {element(4), std::nullopt, true}});
    EXPECT_EQ(state.tiledDisplays.at(1), withProportions(layout({3}), 0.7, {}));
    // The refilled display joins those already marked, so the next pass moves its windows into
    // their cells.
    EXPECT_EQ(state.dirtyDisplays, (std::set<std::uint32_t>{1, 2}));

    // Quadrants register nothing yet; the windows they take leave floating.
    display.quadrants = true;
    // A quadrant plan carries no layout, so the display is brought into that form before the
    // second call.
    display.layout.reset();
    // Window 3 was taken and stops floating, while 5 was not and keeps floating. No layout and no
    // dirty mark appear.
    state = afterShowAll({.floatingWindows = {3, 5}}, display, {{element(3), 3, false}});
    EXPECT_EQ(state, TilingState{.floatingWindows = {5}});
}

TEST(ShowAllPlan, TheQuadrantPlacementAnchorsOuterEdgesAndRaisesTheBestWindowLast) {
    // Three cells: the full left column, then the upper and the lower right quadrant.
    auto cells = MainStackLayout::quadrantFrames(mainArea, 3, 0, {}, {});
    // Windows, numbers and cells belong together by index, with the best-ranked window first. The
    // three frames cover a window nearly in place, one far away and one whose frame could not be
    // read, which counts as off its cell.
    std::vector<PlacedWindow> windows{{element(4), cells[0].offsetBy(2, 2)},
                                      {element(5), away},
                                      {element(6), std::nullopt}};
    // The last argument says whether the result is registered as a tiled layout.
    auto plan = planQuadrantPlacement({.dirtyDisplays = {1}}, windows, {4, std::nullopt, 6}, cells, 1, mainArea, true);
    // The first window is within 4 points of its cell.
    EXPECT_EQ(plan.moves, (std::vector<FrameWrite>{{element(5), cells[1], {1, 0}}, {element(6), cells[2], {1, 1}}}));
    // The reverse of the ranking: each raise puts its window above the earlier ones, so the best
    // window has to come last to end up in front.
    EXPECT_EQ(plan.raises, (std::vector<platform::AXElement>{element(6), element(5), element(4)}));
    // Window 5 was moved but has no number, so the order is 4, 6. The dirty mark goes because the
    // windows have just been placed. The baseline flag makes the next pass take the focus left by
    // the raises as its starting point, not as the user's choice of a main window.
    EXPECT_EQ(plan.state,
              (TilingState{.tiledDisplays = {{1, layout({4, 6}, quadrants)}}, .baselineFocusAfterPopulation = true}));

    // Four quadrants, and tiling off: the windows move and nothing is registered.
    cells = MainStackLayout::quadrantFrames(mainArea, 4, 0, {}, {});
    windows = {{element(1), away}, {element(2), away}, {element(3), away}, {element(4), away}};
    plan = planQuadrantPlacement({.dirtyDisplays = {1}}, windows, {}, cells, 1, mainArea, false);
    EXPECT_EQ(plan.moves, (std::vector<FrameWrite>{{element(1), cells[0], {0, 0}},
                                                   {element(2), cells[1], {1, 0}},
                                                   {element(3), cells[2], {0, 1}},
                                                   {element(4), cells[3], {1, 1}}}));
    // Without registration the state is returned as it came, with the dirty mark kept and no
    // baseline set. The empty list of numbers does no harm, because the moves need only elements
    // and cells.
    EXPECT_EQ(plan.state, TilingState{.dirtyDisplays = {1}});
}

// After the options come whether the screen is the main one, whether the main display and the
// others were asked for, and whether quadrants were. Without quadrants a screen is looked at only
// if its kind is both asked for and tiled.
TEST(ShowAllPlan, TheScreensItLooksAt) {
    EXPECT_TRUE(showAllLooksAt(tilingOff, false, true, false, true)); // quadrants: every screen
    EXPECT_FALSE(showAllLooksAt(tilingOff, true, true, false, false));
    EXPECT_TRUE(showAllLooksAt(mainTiled, true, true, false, false));
    // The other displays were asked for, but their tiling is off.
    EXPECT_FALSE(showAllLooksAt(mainTiled, false, true, true, false));
    EXPECT_TRUE(showAllLooksAt(bothTiled(), false, false, true, false));
    // The main display is tiled but was not asked for.
    EXPECT_FALSE(showAllLooksAt(bothTiled(), true, false, true, false));
}

} // namespace tiling_plans_test

} // namespace corvane
