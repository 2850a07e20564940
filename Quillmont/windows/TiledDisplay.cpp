/*
 * Computes the cells of a tiled display and the corner each window is anchored to, both from the
 * same mode. The two must agree on cell order, since a cell and its alignment share an index.
 */
#include "Quillmont/windows/TiledDisplay.h"

#include "ZadizezIved/MainStackLayout.h"

#include <algorithm>

namespace corvane {

std::vector<Rect> TiledDisplay::frames(std::int64_t count) const {
    if (mode.isStack()) {
        return MainStackLayout::frames(area, std::min(mode.limit, count), gap, mainFraction, stackWeights,
                                       mode.mainOnRight);
    }
    if (mode.isQuadrants()) return MainStackLayout::quadrantFrames(area, count, gap, columnWeights, stackWeights);
    auto cells = MainStackLayout::gridFrames(area, mode.columns, mode.rows, gap, columnWeights, stackWeights);
    // A negative count becomes 0 first; converted directly it would be huge and keep every cell.
    auto wanted = static_cast<std::size_t>(std::max<std::int64_t>(count, 0));
    if (wanted < cells.size()) cells.resize(wanted);
    return cells;
}

Point TiledDisplay::alignment(std::int64_t index) const {
    auto windows = static_cast<std::int64_t>(order.size());
    if (mode.isStack()) {
        bool right = mode.mainOnRight ? index == 0 : index > 0;
        // The last visible stack cell, not the last window: with a limit of 4 and 6 windows, index
        // 3 is the bottom.
        bool bottom = index > 0 && index + 1 == std::min(mode.limit, windows);
        return Point{right ? 1.0 : 0.0, bottom ? 1.0 : 0.0};
    }
    // Three quadrant windows: a full-height left column, the upper and the lower right cell.
    if (mode.isQuadrants() && windows == 3) {
        if (index == 0) return Point{0, 0};
        return Point{1, index == 2 ? 1.0 : 0.0};
    }
    if (mode.columns <= 0) return Point{0, 0};
    // In a grid of 3 columns and 2 rows, index 5 is column 2, row 1, hence (1, 1).
    bool lastColumn = index % mode.columns == mode.columns - 1;
    bool lastRow = index / mode.columns == mode.rows - 1;
    return Point{lastColumn ? 1.0 : 0.0, lastRow ? 1.0 : 0.0};
}

} // namespace corvane
