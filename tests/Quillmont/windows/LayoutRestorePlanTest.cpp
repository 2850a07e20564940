/*
 * Checks the pure planning step that turns a saved window layout and a snapshot of the running
 * windows into a list of placements. Each row gives slots, a snapshot and the expected placements,
 * and one parameterised test runs them all without a desktop. The rows cover first which window a
 * slot gets, by number, by title or as the sole candidate, and then how the slot's fractional
 * frame becomes a rectangle on a screen.
 */
#include "Quillmont/windows/LayoutRestorePlan.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace corvane {

namespace layout_restore_plan_test {

// Display 1 is the main screen, area (0, 25, 1440, 875); display 2 lies to its left, area
// (-2880, -850, 2880, 1750). Window n has the element n.
constexpr Rect mainArea{0, 25, 1440, 875};
// Twice as wide and twice as high as the main area, with a negative origin, so mixing up the
// screens or dropping the offset changes the result.
constexpr Rect leftArea{-2880, -850, 2880, 1750};
// Frames in slots are fractions of the screen's area, not points: on display 1 this is 0.5 * 1440
// = 720 wide and the full 875 high.
constexpr Rect leftHalf{0, 0, 0.5, 1};
constexpr Rect rightHalf{0.5, 0, 0.5, 1};

platform::AXElement element(std::uint32_t n) { return platform::AXElement{n}; }

// A number of 0 stands for "same as the element", so window(2) has number 2. An explicit nullopt
// is passed through and gives a window without a number.
LayoutRestoreSnapshot::Window window(std::uint32_t n, std::optional<std::string> title = std::nullopt,
                                     std::optional<std::uint32_t> number = 0) {
    return {element(n), number == 0 ? std::optional<std::uint32_t>(n) : number, std::move(title)};
}

// The defaults put the slot on the left half of display 1, so a row only spells out what it is
// about.
SavedWindowLayout::Slot slot(std::string bundle, std::string title, std::optional<std::uint32_t> windowID,
                             Rect frame = leftHalf, std::optional<std::uint32_t> displayID = 1) {
    return {.bundleID = std::move(bundle),
            .title = std::move(title),
            .windowID = windowID,
            .displayID = displayID,
            .frame = frame};
}

// The fallback is the main screen's area, which is what a slot with an unknown display or none is
// placed in.
LayoutRestoreSnapshot snapshot(std::map<std::string, std::vector<LayoutRestoreSnapshot::Window>> windows) {
    return {.screens = {{1, mainArea}, {2, leftArea}}, .fallbackArea = mainArea, .windows = std::move(windows)};
}

struct RestoreCase {
    // Becomes part of the test's name, so it must be unique among the rows and free of spaces and
    // punctuation.
    std::string name = {};
    std::vector<SavedWindowLayout::Slot> slots = {};
    LayoutRestoreSnapshot snapshot = {};
    // Compared as a whole vector, so the order counts too: placements follow the slots, and a slot
    // without a window adds none.
    std::vector<LayoutPlacement> placements = {};
};

class LayoutRestorePlanTest : public testing::TestWithParam<RestoreCase> {};

TEST_P(LayoutRestorePlanTest, Plans) {
    const auto& row = GetParam();
    SavedWindowLayout layout{.id = Uuid(), .name = "Layout", .slots = row.slots};
    EXPECT_EQ(planLayoutRestore(layout, row.snapshot), row.placements);
}

// Numbers win over titles: of two "zsh" slots numbered 99 and 1, the second claims window 1, so
// the first gets window 2. On display 2 a stored width of 708 / 1440 becomes 2880 * 708 / 1440 =
// 1416. The frame (0.9, -0.5, 0.5, 2.0) is cut to height 1 and moved to (0.5, 0), hence (720, 25,
// 720, 875). An empty frame at (0.5, 0.5) grows to one point, from 25 + 437.5 = 462.5 to 463.5;
// whole points around that run from 462 to 464, so the height is 2.
INSTANTIATE_TEST_SUITE_P(
    Rows, LayoutRestorePlanTest,
    testing::Values(
        RestoreCase{.name = "EachSlotTakesItsWindowByNumber",
                    .slots = {slot("A", "One", 2, leftHalf), slot("A", "Two", 1, rightHalf)},
                    .snapshot = snapshot({{"A", {window(1, "One"), window(2, "Two")}}}),
                    .placements = {{element(2), Rect(0, 25, 720, 875)}, {element(1), Rect(720, 25, 720, 875)}}},
        RestoreCase{.name = "AfterARestartByTitle",
                    .slots = {slot("A", "Notes", 91, leftHalf), slot("A", "Plan", 92, rightHalf)},
                    .snapshot = snapshot({{"A", {window(1, "Plan"), window(2, "Notes"), window(3, "Other")}}}),
                    .placements = {{element(2), Rect(0, 25, 720, 875)}, {element(1), Rect(720, 25, 720, 875)}}},
        RestoreCase{.name = "ATitleMatchLeavesWindowsThatOtherSlotsNameByNumber",
                    .slots = {slot("A", "zsh", 99, leftHalf), slot("A", "zsh", 1, rightHalf)},
                    .snapshot = snapshot({{"A", {window(1, "zsh"), window(2, "zsh")}}}),
                    .placements = {{element(2), Rect(0, 25, 720, 875)}, {element(1), Rect(720, 25, 720, 875)}}},
        RestoreCase{.name = "TheOnlyWindowOfTheOnlySlotWhateverItsTitle",
                    .slots = {slot("A", "Scan.pdf", 91)},
                    .snapshot = snapshot({{"A", {window(1, "Invoice.pdf")}}}),
                    .placements = {{element(1), Rect(0, 25, 720, 875)}}},
        RestoreCase{.name = "TwoUntitledWindowsAfterARestartMatchNothing",
                    .slots = {slot("A", "", 91), slot("A", "", 92)},
                    .snapshot = snapshot({{"A", {window(1, ""), window(2, "")}}}),
                    .placements = {}},
        RestoreCase{.name = "AWindowServesOneSlot",
                    .slots = {slot("A", "Doc", 1, leftHalf), slot("A", "Doc", 91, rightHalf)},
                    .snapshot = snapshot({{"A", {window(1, "Doc")}}}),
                    .placements = {{element(1), Rect(0, 25, 720, 875)}}},
        RestoreCase{.name = "AnApplicationThatDoesNotRunIsSkipped",
                    .slots = {slot("Gone", "Music", 4242), slot("A", "Doc", 1)},
                    .snapshot = snapshot({{"A", {window(1, "Doc")}}, {"Gone", {}}}),
                    .placements = {{element(1), Rect(0, 25, 720, 875)}}},
        RestoreCase{.name = "FractionsScaleToTheSlotsScreen",
                    .slots = {slot("A", "Doc", 1, Rect(8.0 / 1440, 8.0 / 875, 708.0 / 1440, 859.0 / 875), 2)},
                    .snapshot = snapshot({{"A", {window(1, "Doc")}}}),
                    .placements = {{element(1), Rect(-2880 + 16, -850 + 16, 1416, 1718)}}},
        RestoreCase{.name = "AGoneScreenIsReplacedByTheMainOneAndTheFrameClampedIntoIt",
                    .slots = {slot("A", "Doc", 1, Rect(0.9, -0.5, 0.5, 2.0), 7)},
                    .snapshot = snapshot({{"A", {window(1, "Doc")}}}),
                    .placements = {{element(1), Rect(720, 25, 720, 875)}}},
        RestoreCase{.name = "ASlotWithoutAScreenGoesToTheMainOneAtLeastAPointLarge",
                    .slots = {slot("A", "Doc", 1, Rect(0.5, 0.5, 0, 0), std::nullopt)},
                    .snapshot = snapshot({{"A", {window(1, "Doc")}}}),
                    .placements = {{element(1), Rect(720, 462, 1, 2)}}}),
    [](const testing::TestParamInfo<RestoreCase>& info) { return info.param.name; });

} // namespace layout_restore_plan_test

} // namespace corvane
