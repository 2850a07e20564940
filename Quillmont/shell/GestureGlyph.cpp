/*
 * Maps a gesture's kind to a symbol name, adding the direction or rotation where the kind has one;
 * kinds that differ in finger count can share a symbol, because the dots show the count.
 */
#include "Quillmont/shell/GestureGlyph.h"

namespace corvane {

namespace {

// The direction's raw value completes the symbol name, so changing those values changes which
// symbol is asked for: "left" gives "arrow.left".
std::string arrow(Gesture::Direction direction) { return "arrow." + std::string(direction.rawValue()); }

std::string rotationArrow(Gesture::Rotation rotation) {
    return rotation == Gesture::Rotation::clockwise ? "arrow.clockwise" : "arrow.counterclockwise";
}

} // namespace

std::string GestureGlyph::symbol() const {
    switch (gesture.kind()) {
    case Gesture::Kind::flick:
    case Gesture::Kind::swipe:
    case Gesture::Kind::edgeSwipe:
    // A slide shows the way it travels along its edge, not the edge.
    case Gesture::Kind::edgeSlide:
        return arrow(gesture.direction());
    case Gesture::Kind::tap:
    case Gesture::Kind::regionTap:
    case Gesture::Kind::twoFingerRegionTap:
        return "circle.dashed";
    case Gesture::Kind::doubleTap:
        return "hand.tap";
    case Gesture::Kind::hold:
        return "hand.point.up.left";
    case Gesture::Kind::circle:
    case Gesture::Kind::rotate:
        return rotationArrow(gesture.rotation());
    case Gesture::Kind::quadrantDrag:
        return "square.grid.2x2";
    case Gesture::Kind::forceTouch:
        return "hand.tap.fill";
    case Gesture::Kind::pinch:
        return gesture.pinchDirection() == Gesture::PinchDirection::inward ? "arrow.down.right.and.arrow.up.left"
                                                                           : "arrow.up.left.and.arrow.down.right";
    }
    // Reached if the kind matches no case above. The switch has no default, which lets a compiler
    // warn when a new kind is not handled.
    return "circle.dashed";
}

} // namespace corvane
