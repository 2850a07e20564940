/*
 * Checks where the drag palette opens, how it slides in, and which button a pointer position
 * selects. Placement and button frames are static calculations, tested without a palette. The
 * fixture tests drive a real palette over a headless view: show() places the panel and starts the
 * slide, a manual scheduler moves time, and selection() both returns an action and updates the
 * view's highlight. Points are screen coordinates with y growing upwards, so "below the pointer"
 * means a smaller y.
 */
#include "Quillmont/windows/interaction/DragLayoutPalette.h"
#include "platform/ManualScheduler.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace corvane {

namespace {

// The visible frame of a 1440 × 900 screen under a 25-point menu bar.
const Rect paletteScreen(0, 0, 1440, 875);

class DragLayoutPaletteTest : public testing::Test {
protected:
    // Declared before the palette because members initialise in order and the palette takes the
    // scheduler by reference. Destruction runs the other way, so the palette goes first.
    platform::ManualScheduler scheduler;
    bool reduceMotion = false;
    DragLayoutPalette palette{scheduler, std::make_unique<HeadlessLayoutPalette>(), [this] { return reduceMotion; }};

    // The cast holds because the fixture itself hands the palette a HeadlessLayoutPalette.
    HeadlessLayoutPalette& view() { return static_cast<HeadlessLayoutPalette&>(palette.view()); }

    // The palette opened at (700, 400): its frame is (485, 324, 430, 60).
    void openInTheMiddle() { palette.show(Point{700, 400}, paletteScreen); }
};

} // namespace

// Below the pointer, x is 700 - 430 / 2 = 485 and y is 400 - 16 - 60 = 324. An 8-point margin
// decides the flip: pointer y 84 gives a bottom of exactly 8 and stays, 83 would give 7, so the
// panel moves to 83 + 16 = 99. Above, the top is clamped too: 50 + 16 = 66 becomes 120 - 8 - 60 =
// 52.
TEST(DragLayoutPalettePlacementTest, ItHangsUnderThePointerInsideTheVisibleFrame) {
    struct Case {
        const char* what;
        Point pointer;
        Rect visible;
        Point origin;
    };
    // A visible frame that does not start at zero shows that margins count from its own edges:
    // 1440 + 8 = 1448 across, and a bottom of 74 would fall short of 108, so the panel goes above.
    const Rect second(1440, 100, 1920, 1055);
    for (const Case& c : std::vector<Case>{
             {"centred, 16 below", {700, 400}, paletteScreen, {485, 324}},
             {"10 from the left edge", {10, 400}, paletteScreen, {8, 324}},
             {"at the right edge", {1435, 400}, paletteScreen, {1440 - 430 - 8, 324}},
             {"84 above the bottom: still below", {700, 84}, paletteScreen, {485, 8}},
             {"83 above the bottom: above", {700, 83}, paletteScreen, {485, 99}},
             {"above, but kept under the top", {700, 50}, Rect(0, 0, 1440, 120), {485, 52}},
             {"too narrow: the right margin wins", {100, 400}, Rect(0, 0, 300, 875), {300 - 430 - 8, 324}},
             {"on a second screen", {1450, 150}, second, {1448, 166}},
         }) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DragLayoutPalette::placement(c.pointer, c.visible), Rect(c.origin, DragLayoutPalette::panelSize));
    }
    EXPECT_TRUE(DragLayoutPalette::hangsBelow({700, 84}, paletteScreen));
    EXPECT_FALSE(DragLayoutPalette::hangsBelow({700, 83}, paletteScreen));
}

TEST(DragLayoutPalettePlacementTest, SevenButtonsTwoPointsApartWithTheirMargins) {
    EXPECT_EQ(DragLayoutPalette::buttonFrame(0), Rect(6, 5, 58, 50));
    EXPECT_EQ(DragLayoutPalette::buttonFrame(1), Rect(66, 5, 58, 50));
    // Buttons repeat every 58 + 2 = 60 points, so the seventh starts at 6 + 6 * 60 = 366.
    Rect last = DragLayoutPalette::buttonFrame(DragLayoutPalette::actions.size() - 1);
    EXPECT_EQ(last, Rect(366, 5, 58, 50));
    EXPECT_EQ(DragLayoutPalette::panelSize.width - last.maxX(), 6);
    EXPECT_EQ(DragLayoutPalette::panelSize.height - last.maxY(), 5);
}

TEST_F(DragLayoutPaletteTest, OpeningSlidesAwayFromThePointerWhileFadingIn) {
    openInTheMiddle();
    EXPECT_TRUE(palette.isPresented());
    EXPECT_TRUE(view().isVisible());
    EXPECT_EQ(palette.anchor(), (Point{700, 400}));
    EXPECT_EQ(view().frame(), Rect(485, 324, 430, 60));
    EXPECT_EQ(palette.panelFrame(), view().frame());
    // Below the pointer it starts 8 points up, towards the pointer, and transparent.
    EXPECT_EQ(view().revealOffset(), 8);
    EXPECT_EQ(view().revealOpacity(), 0);
    // Half of the 0.17-second slide. A linear one would stand at exactly 4 points and 0.5 opacity
    // here, so the strict bounds require an eased start that runs ahead.
    scheduler.advance(0.085);
    EXPECT_GT(view().revealOffset(), 0);
    EXPECT_LT(view().revealOffset(), 4);
    EXPECT_GT(view().revealOpacity(), 0.5);
    scheduler.advance(0.085);
    EXPECT_EQ(view().revealOffset(), 0);
    EXPECT_EQ(view().revealOpacity(), 1);
    EXPECT_EQ(scheduler.pendingCount(), 0u);

    // Above the pointer it starts 8 points down.
    palette.show(Point{700, 40}, paletteScreen);
    EXPECT_EQ(view().frame().minY(), 56);
    EXPECT_EQ(view().revealOffset(), -8);
}

TEST_F(DragLayoutPaletteTest, WithReducedMotionItOpensInPlace) {
    // Set after the palette was built, so this passes only if the palette asks the callback again
    // on opening.
    reduceMotion = true;
    openInTheMiddle();
    EXPECT_TRUE(view().isVisible());
    EXPECT_EQ(view().revealOffset(), 0);
    EXPECT_EQ(view().revealOpacity(), 1);
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

TEST_F(DragLayoutPaletteTest, TheButtonUnderThePointerIsSelectedAndHighlighted) {
    openInTheMiddle();
    const Point origin = palette.panelFrame().origin;
    for (std::size_t i = 0; i < DragLayoutPalette::actions.size(); ++i) {
        Rect button = DragLayoutPalette::buttonFrame(i);
        EXPECT_EQ(palette.selection(Point{origin.x + button.midX(), origin.y + button.midY()}),
                  DragLayoutPalette::actions[i]);
        EXPECT_EQ(view().highlighted(), i);
    }
    EXPECT_EQ(palette.selection(Point{origin.x + 6, origin.y + 5}), LentoraAction(LentoraAction::left));

    // The 2-point gap between the first two buttons: nothing, and no highlight.
    EXPECT_EQ(palette.selection(Point{origin.x + 64, origin.y + 30}), std::nullopt);
    EXPECT_EQ(view().highlighted(), std::nullopt);
    // Highlights the first button again, so the next gap check proves that the highlight is
    // cleared rather than already empty.
    palette.selection(Point{origin.x + 30, origin.y + 30});
    EXPECT_EQ(palette.selection(Point{origin.x + 65.5, origin.y + 30}), std::nullopt);
    EXPECT_EQ(view().highlighted(), std::nullopt);
    // Under the buttons, and outside the palette.
    EXPECT_EQ(palette.selection(Point{origin.x + 30, origin.y + 4}), std::nullopt);
    EXPECT_EQ(palette.selection(Point{0, 0}), std::nullopt);
}

TEST_F(DragLayoutPaletteTest, ClosingClearsTheHighlightAndStopsSelecting) {
    openInTheMiddle();
    const Point centre{palette.panelFrame().midX(), palette.panelFrame().midY()};
    EXPECT_EQ(palette.selection(centre), LentoraAction(LentoraAction::maximize));
    palette.hide();
    EXPECT_FALSE(palette.isPresented());
    EXPECT_FALSE(view().isVisible());
    EXPECT_EQ(view().highlighted(), std::nullopt);
    EXPECT_EQ(palette.selection(centre), std::nullopt);
    // Closing mid-slide stops the slide; closing again is harmless.
    openInTheMiddle();
    palette.hide();
    palette.hide();
    EXPECT_EQ(scheduler.pendingCount(), 0u);
    // A slide cut short must not leave the view partly transparent.
    EXPECT_EQ(view().revealOpacity(), 1);

    // A palette whose panel went off the screen selects nothing and keeps its highlight.
    openInTheMiddle();
    palette.selection(centre);
    // Takes the panel away behind the palette's back, without hide(). The next point, 60 points
    // left of the centre, lies over button 2, so a highlight still at 3 shows that selection() did
    // not touch it.
    view().orderOut();
    EXPECT_EQ(palette.selection(Point{centre.x - 60, centre.y}), std::nullopt);
    EXPECT_EQ(view().highlighted(), 3u);
}

} // namespace corvane
