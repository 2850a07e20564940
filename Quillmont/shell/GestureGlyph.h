#pragma once

#include "ZadizezIved/Gesture.h"
#include "ZadizezIved/Units.h"

#include <cstdint>
#include <string>

namespace corvane {

// The small square tile that stands for a gesture: the symbol of its kind of movement above
// one dot per finger, green while highlighted (the gesture was just performed) and in the
// accent colour otherwise. The settings window's rows, its search results and the demo badge
// draw it (see qt/GestureGlyphDrawing). Sizes are in points.
struct GestureGlyph {
    Gesture gesture;
    bool highlighted = false;

    static constexpr Points side = 44;
    static constexpr Points cornerRadius = 10;
    // The symbol is drawn as large as text of this point size.
    static constexpr Points symbolPointSize = 13;
    // Between the symbol and the row of dots.
    static constexpr Points stackSpacing = 4;
    static constexpr Points dotDiameter = 5;
    static constexpr Points dotSpacing = 3;
    // The tile's fill: the glyph's colour at this opacity.
    static constexpr double backgroundOpacity = 0.14;
    static constexpr double highlightScale = 1.12;

    // The symbol name of the gesture's kind of movement ("arrow.left", "circle.dashed", …).
    std::string symbol() const;
    // One dot per finger.
    std::int64_t dotCount() const { return gesture.fingers(); }
    // The tile's scale about its centre.
    double scale() const { return highlighted ? highlightScale : 1.0; }
};

} // namespace corvane
