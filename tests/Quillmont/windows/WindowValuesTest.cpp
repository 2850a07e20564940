/*
 * Checks the plain values behind window handling: the list of actions with their names, the hot
 * keys that lead to them, and the geometry that turns a screen into cells. The functions are
 * called directly with literal input, without a desktop or a manager. The geometry tests move
 * between two coordinate systems: screen coordinates grow upwards from the bottom of the main
 * screen, Accessibility coordinates downwards from its top.
 */
#include "Quillmont/windows/Geo.h"
#include "Quillmont/windows/Hotkeys.h"
#include "Quillmont/windows/LentoraAction.h"
#include "ZadizezIved/KeyCombo.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace corvane {

TEST(LentoraAction, RawValuesAndTitlesInDeclarationOrder) {
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"split", "Split"},
        {"stacked", "Stacked"},
        {"grid2", "2 \u00d7 2"},
        {"grid2x3", "2 \u00d7 3"},
        {"left", "Left"},
        {"right", "Right"},
        {"top", "Top"},
        {"bottom", "Bottom"},
        {"topLeft", "Top Left"},
        {"topRight", "Top Right"},
        {"bottomLeft", "Bottom Left"},
        {"bottomRight", "Bottom Right"},
        {"maximize", "Maximize"},
        {"fullscreen", "Full Screen"},
        {"center", "Center"},
        {"restore", "Restore"},
        {"pinOnTop", "Freeze Window"},
        {"quitAll", "Quit All Apps"},
    };
    // Ends the test before the loop could index past the shorter of the two lists.
    ASSERT_EQ(LentoraAction::allCases().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        auto action = LentoraAction::allCases()[i];
        EXPECT_EQ(action.rawValue(), expected[i].first);
        EXPECT_EQ(action.title(), expected[i].second);
        EXPECT_EQ(LentoraAction::fromRawValue(expected[i].first), action);
    }
    // The lookup takes raw values only: a title with its capital letter or the beginning of a name
    // finds nothing.
    EXPECT_EQ(LentoraAction::fromRawValue("Split"), std::nullopt);
    EXPECT_EQ(LentoraAction::fromRawValue("grid"), std::nullopt);
}

TEST(Hotkeys, ActionForAKeyComboNeedsExactlyItsFlags) {
    constexpr std::uint64_t controlOption = KeyCombo::maskControl | KeyCombo::maskAlternate;
    constexpr std::uint64_t shiftCommand = KeyCombo::maskShift | KeyCombo::maskCommand;
    struct Case {
        KeyCombo combo;
        std::optional<LentoraAction> action;
    };
    // Key 123 works with control and option alone; one flag more or one fewer finds nothing, and a
    // keypad flag counts as one more. Key 12 belongs to shift and command, so the pair used by the
    // other actions does not reach it.
    const std::vector<Case> cases = {
        {{123, controlOption}, LentoraAction::left},
        {{123, controlOption | KeyCombo::maskShift}, std::nullopt},
        {{123, controlOption | KeyCombo::maskNumericPad}, std::nullopt},
        {{123, KeyCombo::maskControl}, std::nullopt},
        {{12, shiftCommand}, LentoraAction::quitAll},
        {{12, controlOption}, std::nullopt},
        {{13, shiftCommand}, std::nullopt},
        {{51, controlOption}, LentoraAction::restore},
        {{36, controlOption}, LentoraAction::maximize},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Hotkeys::action(c.combo), c.action) << c.combo.keyCode << " " << c.combo.flags;
    }
    // The text form the shortcut recorder writes finds the same action.
    EXPECT_EQ(Hotkeys::action(*parseKeyCombo("ctrl+opt+k")), LentoraAction::bottomRight);
    EXPECT_EQ(Hotkeys::action(*parseKeyCombo("cmd+shift+q")), LentoraAction::quitAll);

    // Every window action has exactly one hot key, and each finds its action back.
    std::vector<std::string> seen;
    // These bindings share control and option, so a binding holds just a key code and an action.
    // Quitting all applications uses other flags and is kept in a separate list.
    for (const auto& binding : Hotkeys::bindings) {
        EXPECT_EQ(Hotkeys::action({binding.keyCode, controlOption}), binding.action);
        seen.emplace_back(binding.action.rawValue());
    }
    seen.emplace_back(Hotkeys::otherBindings[0].action.rawValue());
    // Sorting brings equal names together, which is what adjacent_find needs to notice them. No
    // duplicates and a total equal to the number of actions together mean that none is missing.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end());
    EXPECT_EQ(seen.size(), LentoraAction::count);
}

TEST(Hotkeys, ShortcutTexts) {
    // Modifier symbols come first, then the key, with a symbol for keys that print no letter.
    EXPECT_EQ(Hotkeys::shortcut(LentoraAction::grid2x3), "\u2303\u23254");
    EXPECT_EQ(Hotkeys::shortcut(LentoraAction::fullscreen), "\u2303\u2325F");
    EXPECT_EQ(Hotkeys::shortcut(LentoraAction::left), "\u2303\u2325\u2190");
    EXPECT_EQ(Hotkeys::shortcut(LentoraAction::restore), "\u2303\u2325\u232b");
    EXPECT_EQ(Hotkeys::shortcut(LentoraAction::quitAll), "\u21e7\u2318Q");
}

namespace {

// The visible frame equals the full frame, so these screens have no menu bar to subtract.
platform::Screen screenAt(Rect frame, std::string name) {
    return platform::Screen{.frame = frame, .visibleFrame = frame, .displayID = {}, .name = std::move(name)};
}

} // namespace

TEST(Geo, FlipsBetweenScreenAndAccessibilityCoordinates) {
    std::vector<platform::Screen> screens = {screenAt(Rect(0, 0, 1440, 900), "main")};
    // The new y is the main screen's height less the rectangle's top edge: 900 - (0 + 875) = 25.
    EXPECT_EQ(Geo::toAX(Rect(0, 0, 1440, 875), screens), Rect(0, 25, 1440, 875));
    // The same formula undoes itself: 900 - 20 - 200 = 680, and 900 - 680 - 200 = 20.
    EXPECT_EQ(Geo::toCocoa(Geo::toAX(Rect(10, 20, 300, 200), screens), screens), Rect(10, 20, 300, 200));
    // Without a screen the height counts as 0, which gives 0 - 6 - 8 = -14.
    EXPECT_EQ(Geo::toAX(Rect(5, 6, 7, 8), {}), Rect(5, -14, 7, 8));
}

TEST(Geo, ScreenContainingAFrameShowsMostOfIt) {
    // Two side-by-side screens; the second one sits higher (Accessibility y = -100 at its top).
    std::vector<platform::Screen> screens = {screenAt(Rect(0, 0, 1000, 800), "left"),
                                             screenAt(Rect(1000, 0, 1000, 900), "right")};
    struct Case {
        Rect frame; // Accessibility coordinates
        std::optional<std::string> screen;
    };
    // The overlapping area decides. The frame at y = -90 ends at -40, above the left screen, so
    // only the taller right one holds it. A frame that overlaps no screen, or has no width, gives
    // no result instead of the nearest screen.
    const std::vector<Case> cases = {
        {Rect(100, 100, 400, 300), "left"},
        {Rect(900, 100, 400, 300), "right"}, // 100 wide on the left, 300 on the right
        {Rect(800, 100, 400, 300), "left"},  // equal parts: the first screen wins
        {Rect(1200, -90, 100, 50), "right"},
        {Rect(3000, 100, 100, 100), std::nullopt},
        {Rect(1000, 100, 0, 300), std::nullopt}, // no area anywhere
    };
    for (const auto& c : cases) {
        auto found = Geo::screen(c.frame, screens);
        EXPECT_EQ(found ? std::optional(found->name) : std::nullopt, c.screen) << c.frame;
    }
    EXPECT_EQ(Geo::screen(Rect(0, 0, 10, 10), {}), std::nullopt);
}

TEST(Geo, CloseWithinTheTolerance) {
    struct Case {
        Rect a;
        Rect b;
        bool close;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The tolerance of 4 is inclusive and applies to each value separately: a difference of 4
    // passes and 4.5 does not. A width of -50 from x = 100 describes the same rectangle as 50 from
    // x = 50. Comparisons with NaN are false, so such a frame is not even close to itself.
    const std::vector<Case> cases = {
        {Rect(0, 25, 1440, 875), Rect(0, 25, 1440, 875), true},
        {Rect(0, 25, 1440, 875), Rect(4, 25, 1440, 875), true},
        {Rect(0, 25, 1440, 875), Rect(0, 25, 1440, 879), true},
        {Rect(0, 25, 1440, 875), Rect(4.5, 25, 1440, 875), false},
        {Rect(0, 25, 1440, 875), Rect(0, 20.5, 1440, 875), false},
        // Compared as standardized rectangles.
        {Rect(100, 100, -50, 20), Rect(50, 100, 50, 20), true},
        {Rect(nan, 25, 1440, 875), Rect(nan, 25, 1440, 875), false},
    };
    for (const auto& c : cases) EXPECT_EQ(Geo::close(c.a, c.b, 4.0), c.close) << c.a << " " << c.b;
}

TEST(Geo, GridCellsAreIntegralRowByRow) {
    const Rect area(0, 25, 1440, 875);
    EXPECT_EQ(Geo::grid(area, 2, 1, 8), (std::vector<Rect>{Rect(8, 33, 708, 859), Rect(724, 33, 708, 859)}));
    // Half-point heights are widened by the rounding: the top cell ends at 459, the bottom
    // one starts at 466.
    EXPECT_EQ(Geo::grid(area, 1, 2, 8), (std::vector<Rect>{Rect(8, 33, 1424, 426), Rect(8, 466, 1424, 426)}));
    // Three columns leave four gaps: (1440 - 32) / 3 = 469.33 wide. The last starts at 962.67,
    // rounded down to 962; the first ends at 477.33, rounded up to 478, which makes it 470 wide.
    auto six = Geo::grid(area, 3, 2, 8);
    ASSERT_EQ(six.size(), 6u);
    EXPECT_EQ(six[2].minX(), 962); // the last column of the first row
    EXPECT_EQ(six[3], Rect(8, 466, 470, 426));
    EXPECT_EQ(Geo::grid(area, 2, 1, 0), (std::vector<Rect>{Rect(0, 25, 720, 875), Rect(720, 25, 720, 875)}));
    // No columns or no rows give an empty list, so callers have to check before indexing.
    EXPECT_TRUE(Geo::grid(area, 0, 2, 8).empty());
    EXPECT_TRUE(Geo::grid(area, 2, 0, 8).empty());
}

TEST(Geo, ScreenUnderAPointCountsItsLeftAndTopEdges) {
    std::vector<platform::Screen> screens = {screenAt(Rect(0, 0, 1440, 900), "main"),
                                             screenAt(Rect(1440, 0, 1280, 800), "right")};
    struct Case {
        Point point; // screen coordinates
        std::optional<std::string> screen;
    };
    // The y axis points up here, so the top edge is the largest y. A screen takes x from 0 up to
    // but not including 1440, and y above 0 up to and including 900. Adjoining screens therefore
    // do not both claim a shared edge. The point at y = 850 lies above the 800-point screen.
    const std::vector<Case> cases = {
        {{0, 450}, "main"},       // left edge
        {{1440, 450}, "right"},   // the main screen's right edge is the other's left edge
        {{100, 900}, "main"},     // top edge
        {{100, 0}, std::nullopt}, // bottom edge
        {{1500, 800}, "right"},   {{1500, 850}, std::nullopt}, {{-1, 10}, std::nullopt},
    };
    for (const auto& c : cases) {
        auto found = Geo::screen(c.point, screens);
        EXPECT_EQ(found ? std::optional(found->name) : std::nullopt, c.screen) << c.point;
    }
}

} // namespace corvane
