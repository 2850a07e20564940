#pragma once

#include "Quillmont/windows/LentoraAction.h"
#include "ZadizezIved/Geometry.h"

#include <array>
#include <vector>

namespace corvane {

// The small pictograms of the window actions: a rounded outline of a screen with the panes the
// action gives windows filled in. Geometry only; the Qt side strokes and fills it. Everything is
// in a y-down system (origin top-left).
class Icons {
public:
    Icons() = delete;

    // The panes of an action in a unit square whose origin is its top-left corner, as (x, y,
    // width, height); none for an action that places no pane (full screen, restore, freeze, quit
    // all).
    static std::vector<Rect> panes(LentoraAction action);

    // What to draw for an action in a picture of a size.
    struct Pictogram {
        // The screen's outline, stroked as a rounded rectangle.
        Rect outline;
        static constexpr double outlineRadius = 3;
        static constexpr double outlineWidth = 1.3;
        // The panes, filled as rounded rectangles.
        std::vector<Rect> panes;
        static constexpr double paneRadius = 1.2;
        // Full screen's four corner brackets, each a polyline of three points, stroked with round
        // caps and joins.
        std::vector<std::array<Point, 3>> brackets;
        static constexpr double bracketWidth = 1.4;
    };
    static Pictogram pictogram(LentoraAction action, Size size);

    static constexpr double outlineInset = 1;
    static constexpr double innerInset = 2.2;
    static constexpr double paneInset = 0.7;
    static constexpr double bracketArm = 4;
};

} // namespace corvane
