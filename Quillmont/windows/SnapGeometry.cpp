/*
 * Finds a window's target by looking its action up in a table of grid cells, then by separate
 * rules for filling and centring. snapAlignment() complements it for windows that do not take the
 * size of their cell.
 */
#include "Quillmont/windows/SnapGeometry.h"

#include "Quillmont/windows/Geo.h"

#include <algorithm>
#include <array>

namespace corvane {

namespace {

// The halves and quarters: which cell of which grid each action takes.
struct GridCell {
    LentoraAction action;
    int cols;
    int rows;
    // Counts row by row from the top left, so in a 2 × 2 grid 1 is top right and 2 is bottom left.
    std::size_t index;
};
constexpr std::array<GridCell, 8> gridCells{{
    {LentoraAction::left, 2, 1, 0},
    {LentoraAction::right, 2, 1, 1},
    {LentoraAction::top, 1, 2, 0},
    {LentoraAction::bottom, 1, 2, 1},
    {LentoraAction::topLeft, 2, 2, 0},
    {LentoraAction::topRight, 2, 2, 1},
    {LentoraAction::bottomLeft, 2, 2, 2},
    {LentoraAction::bottomRight, 2, 2, 3},
}};

} // namespace

std::optional<Rect> snapTarget(LentoraAction action, const Rect& area, std::optional<Rect> current, double gap) {
    for (const auto& cell : gridCells) {
        if (cell.action != action) continue;
        auto cells = Geo::grid(area, cell.cols, cell.rows, gap);
        // A grid that returns fewer cells than the table expects gives no target instead of a read
        // past the end.
        if (cell.index >= cells.size()) return std::nullopt;
        return cells[cell.index];
    }
    if (action == LentoraAction::maximize) return area;
    if (action == LentoraAction::center) {
        Rect base = current ? current->standardized() : area.insetBy(area.width() / 6, area.height() / 6);
        // A window larger than the area shrinks on that axis only: 1500 × 500 in a 1200 × 900 area
        // at (0, 0) becomes 1200 × 500 at (0, 200).
        Size size{std::min(area.width(), base.width()), std::min(area.height(), base.height())};
        return Rect(area.midX() - size.width / 2, area.midY() - size.height / 2, size.width, size.height).integral();
    }
    return std::nullopt;
}

Point snapAlignment(LentoraAction action) {
    switch (action) {
    case LentoraAction::right:
    case LentoraAction::topRight:
        return {1, 0};
    case LentoraAction::bottom:
    case LentoraAction::bottomLeft:
        return {0, 1};
    case LentoraAction::bottomRight:
        return {1, 1};
    case LentoraAction::center:
        return {0.5, 0.5};
    default:
        return {0, 0};
    }
}

} // namespace corvane
