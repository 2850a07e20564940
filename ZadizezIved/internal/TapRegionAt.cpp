#include "ZadizezIved/internal/TapRegionAt.h"

#include <array>

namespace corvane {

std::optional<Gesture::TapRegion> tapRegionAt(float x, float y) {
    using R = Gesture::TapRegion;
    constexpr float low = 0.22f;
    constexpr float high = 0.78f;
    // Rows top, middle, bottom; columns left, middle, right. The middle of the middle row is no region.
    static constexpr std::array<std::array<std::optional<R>, 3>, 3> cells{{
        {R(R::topLeft), R(R::topMiddle), R(R::topRight)},
        {R(R::middleLeft), std::nullopt, R(R::middleRight)},
        {R(R::bottomLeft), R(R::bottomMiddle), R(R::bottomRight)},
    }};
    const int row = y <= low ? 2 : (y >= high ? 0 : 1);
    const int column = x <= low ? 0 : (x >= high ? 2 : 1);
    return cells[row][column];
}

} // namespace corvane
