/*
 * Checks how a gesture is turned into a small drawing: a symbol name, a number of dots and a
 * scale. A table pairs gestures with the expected symbol and dots, and a second test covers the
 * highlight flag, which sets the scale.
 */
#include "Quillmont/shell/GestureGlyph.h"

#include <gtest/gtest.h>

namespace corvane {

namespace {

// One row of the table: a gesture and what its glyph should show.
struct GlyphCase {
    Gesture gesture;
    std::string symbol;
    std::int64_t dots;
};

} // namespace

TEST(GestureGlyphTest, SymbolAndDotsFollowTheKindOfMovementAndTheFingers) {
    using D = Gesture::Direction;
    using R = Gesture::Rotation;
    // Dots stand for fingers, also where the gesture's factory takes no finger count: circle gives
    // 1, rotate 2 and quadrantDrag 3. Swipes and flicks share their arrows, so only the direction
    // picks the symbol.
    const std::vector<GlyphCase> cases = {
        {Gesture::swipe(3, D::left), "arrow.left", 3},
        {Gesture::flick(2, D::up), "arrow.up", 2},
        {Gesture::edgeSwipe(4, D::down), "arrow.down", 4},
        {Gesture::tap(1), "circle.dashed", 1},
        {Gesture::regionTap(Gesture::TapRegion::topLeft), "circle.dashed", 1},
        {Gesture::twoFingerRegionTap(std::nullopt), "circle.dashed", 2},
        {Gesture::doubleTap(std::nullopt), "hand.tap", 1},
        {Gesture::hold(Gesture::TapRegion::bottomRight), "hand.point.up.left", 1},
        {Gesture::circle(R::clockwise), "arrow.clockwise", 1},
        {Gesture::rotate(R::counterclockwise), "arrow.counterclockwise", 2},
        {Gesture::quadrantDrag(Gesture::Quadrant::lowerRight), "square.grid.2x2", 3},
        {Gesture::forceTouch(std::nullopt), "hand.tap.fill", 1},
        // A slide along the left edge upwards shows its travel, not its edge.
        {Gesture::edgeSlide(Gesture::Edge::left, D::up), "arrow.up", 1},
        {Gesture::pinch(4, Gesture::PinchDirection::inward), "arrow.down.right.and.arrow.up.left", 4},
        {Gesture::pinch(5, Gesture::PinchDirection::outward), "arrow.up.left.and.arrow.down.right", 5},
    };
    for (const auto& c : cases) {
        GestureGlyph glyph{c.gesture, false};
        // The gesture's name is printed on failure, since rows have no other label.
        EXPECT_EQ(glyph.symbol(), c.symbol) << c.gesture.name();
        EXPECT_EQ(glyph.dotCount(), c.dots) << c.gesture.name();
    }
}

TEST(GestureGlyphTest, AHighlightedGlyphGrowsByTwelvePercent) {
    EXPECT_DOUBLE_EQ((GestureGlyph{Gesture::tap(1), true}.scale()), 1.12);
    EXPECT_DOUBLE_EQ((GestureGlyph{Gesture::tap(1), false}.scale()), 1.0);
}

} // namespace corvane
