/*
 * Checks the pictures of the window layouts and the texts shown with them. Icons::panes gives an
 * action's panes as fractions of a unit square; Icons::pictogram places them inside an outline of
 * the image's size and gives full screen corner brackets instead. The last test checks the panel's
 * sections, headings and tool tips, with shortcuts in symbols and in words. The tests share no
 * changing state, so their order does not matter.
 */
#include "Quillmont/windows/interaction/Icons.h"
#include "Quillmont/windows/interaction/LayoutPanelContent.h"

#include <gtest/gtest.h>

#include <vector>

namespace corvane {

namespace {

// The expected numbers below presuppose 24 × 18: the outline (1, 1, 22, 16) leaves a margin of 1
// on each side, and the bracket test mirrors a corner with 24 - x and 18 - y.
const Size iconsImageSize = LayoutPanelContent::imageSize;

// Allows 1e-9 of difference, because thirds and sums such as 3.2 + 0.2 * 17.6 are rounded in
// floating point and an exact comparison could fail.
void expectRectNear(const Rect& actual, const Rect& expected) {
    EXPECT_NEAR(actual.minX(), expected.minX(), 1e-9) << actual;
    EXPECT_NEAR(actual.minY(), expected.minY(), 1e-9) << actual;
    EXPECT_NEAR(actual.width(), expected.width(), 1e-9) << actual;
    EXPECT_NEAR(actual.height(), expected.height(), 1e-9) << actual;
}

} // namespace

TEST(LayoutIconsTest, GridsAreFilledRowByRow) {
    EXPECT_EQ(Icons::panes(LentoraAction::grid2),
              (std::vector<Rect>{Rect(0, 0, 0.5, 0.5), Rect(0.5, 0, 0.5, 0.5), Rect(0, 0.5, 0.5, 0.5),
                                 Rect(0.5, 0.5, 0.5, 0.5)}));
    // Three columns by two rows: index 1 is the middle of the top row, and index 5 = 1 * 3 + 2 is
    // the last column of the bottom row.
    auto six = Icons::panes(LentoraAction::grid2x3);
    ASSERT_EQ(six.size(), 6u);
    expectRectNear(six[1], Rect(1.0 / 3, 0, 1.0 / 3, 0.5));
    expectRectNear(six[5], Rect(2.0 / 3, 0.5, 1.0 / 3, 0.5));
    // The panes of every action stay inside the unit square and do not overlap.
    for (auto action : LentoraAction::allCases()) {
        auto panes = Icons::panes(action);
        for (std::size_t i = 0; i < panes.size(); ++i) {
            // The unit square is grown by 1e-9 on each side, so a rounded sum such as 2/3 + 1/3
            // may end slightly past 1.
            EXPECT_TRUE(Rect(0, 0, 1, 1).insetBy(-1e-9, -1e-9).contains(panes[i])) << action.rawValue();
            // Starting at i + 1 compares each pair once; neighbours share an edge, so a sliver
            // below 1e-12 counts as rounding.
            for (std::size_t j = i + 1; j < panes.size(); ++j) {
                EXPECT_LT(panes[i].intersection(panes[j]).area(), 1e-12) << action.rawValue();
            }
        }
    }
}

TEST(LayoutIconsTest, PanesSitInsideTheOutlineOfThePicture) {
    auto left = Icons::pictogram(LentoraAction::left, iconsImageSize);
    EXPECT_EQ(left.outline, Rect(1, 1, 22, 16));
    // The inner square is the outline inset by 2.2; each pane is inset by 0.7 more.
    ASSERT_EQ(left.panes.size(), 1u);
    // The inner square is (3.2, 3.2, 17.6, 11.6); its left half is 8.8 wide, and taking 0.7 off
    // each side leaves (3.9, 3.9, 7.4, 10.2).
    expectRectNear(left.panes[0], Rect(3.9, 3.9, 8.8 - 1.4, 11.6 - 1.4));
    EXPECT_TRUE(left.brackets.empty());

    // Center covers the middle 60 % of the inner square.
    auto center = Icons::pictogram(LentoraAction::center, iconsImageSize);
    ASSERT_EQ(center.panes.size(), 1u);
    expectRectNear(center.panes[0], Rect(3.2 + 0.2 * 17.6, 3.2 + 0.2 * 11.6, 0.6 * 17.6, 0.6 * 11.6).insetBy(0.7, 0.7));
}

TEST(LayoutIconsTest, FullScreenShowsCornerBracketsAndTheOthersOnlyTheOutline) {
    auto full = Icons::pictogram(LentoraAction::fullscreen, iconsImageSize);
    EXPECT_TRUE(full.panes.empty());
    ASSERT_EQ(full.brackets.size(), 4u);
    // The first bracket: down the left side to the top-left corner of the inner square inset by
    // (1, 0.5), then 4 points along the top.
    const double x = 4.2;
    const double y = 3.7;
    // Points are wrapped in rects of no size so that expectRectNear can compare them with its
    // tolerance.
    expectRectNear(Rect(full.brackets[0][0], Size{}), Rect(x, y + 4, 0, 0));
    expectRectNear(Rect(full.brackets[0][1], Size{}), Rect(x, y, 0, 0));
    expectRectNear(Rect(full.brackets[0][2], Size{}), Rect(x + 4, y, 0, 0));
    // The corner of bracket 2 is diagonally opposite the first one: (24 - 4.2, 18 - 3.7) = (19.8,
    // 14.3).
    expectRectNear(Rect(full.brackets[2][1], Size{}), Rect(24 - x, 18 - y, 0, 0));

    for (auto action : {LentoraAction::restore, LentoraAction::pinOnTop, LentoraAction::quitAll}) {
        auto picture = Icons::pictogram(action, iconsImageSize);
        EXPECT_TRUE(picture.panes.empty()) << LentoraAction(action).rawValue();
        EXPECT_TRUE(picture.brackets.empty());
        EXPECT_EQ(picture.outline, Rect(1, 1, 22, 16));
    }
    // A picture too small for an inner square draws the outline alone.
    EXPECT_TRUE(Icons::pictogram(LentoraAction::grid2, Size{6, 6}).panes.empty());
}

TEST(LayoutPanelContentTest, TwoSectionsWithTheirButtonsAndToolTips) {
    auto sections = LayoutPanelContent::sections();
    ASSERT_EQ(sections.size(), 2u);
    EXPECT_EQ(LayoutPanelContent::heading(sections[0].title), "ARRANGE WINDOWS");
    EXPECT_EQ(LayoutPanelContent::heading(sections[1].title), "FOCUSED WINDOW");
    EXPECT_EQ(sections[0].actions.size(), 4u);
    // An ASSERT, because index 4 is read next and a shorter list must end the test first.
    ASSERT_EQ(sections[1].actions.size(), 6u);
    EXPECT_EQ(sections[1].actions[4], LentoraAction(LentoraAction::maximize));

    // A tool tip is the title, three spaces and the shortcut; without a style argument the keys
    // appear as symbols.
    EXPECT_EQ(LayoutPanelContent::toolTip(LentoraAction::left), "Left   \u2303\u2325\u2190");
    EXPECT_EQ(LayoutPanelContent::toolTip(LentoraAction::maximize), "Maximize   \u2303\u2325\u21a9");
    EXPECT_EQ(LayoutPanelContent::toolTip(LentoraAction::grid2),
              "2 \u00d7 2   \u2303\u2325"
              "3");
    EXPECT_EQ(LayoutPanelContent::toolTip(LentoraAction::quitAll), "Quit All Apps   \u21e7\u2318Q");
    // A Linux desktop's words.
    EXPECT_EQ(LayoutPanelContent::toolTip(LentoraAction::left, KeyComboStyle::words), "Left   Ctrl+Alt+Left");
    EXPECT_EQ(LayoutPanelContent::toolTip(LentoraAction::quitAll, KeyComboStyle::words),
              "Quit All Apps   Shift+Super+Q");
}

} // namespace corvane
