#pragma once

#include "ZadizezIved/Geometry.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace corvane {

// How an auto-tiled display is laid out: a main cell beside a stack of at most `limit` windows,
// or a grid (2 × 2 is the quadrant layout). Two modes are equal when they are the same kind with
// equal values.
struct TilingMode {
    enum class Kind { stack, grid };

    static TilingMode stack(bool mainOnRight, std::int64_t limit) { return {Kind::stack, mainOnRight, limit, 0, 0}; }
    static TilingMode grid(std::int64_t columns, std::int64_t rows) { return {Kind::grid, false, 0, columns, rows}; }

    bool isStack() const { return kind == Kind::stack; }
    bool isQuadrants() const { return kind == Kind::grid && columns == 2 && rows == 2; }
    // How many windows get a cell: the stack's limit, or columns × rows.
    std::int64_t capacity() const { return isStack() ? limit : columns * rows; }

    Kind kind = Kind::stack;
    bool mainOnRight = false; // stack only
    std::int64_t limit = 0;   // stack only
    std::int64_t columns = 0; // grid only
    std::int64_t rows = 0;    // grid only

    friend bool operator==(const TilingMode&, const TilingMode&) = default;
};

// The layout last made for one auto-tiled display.
struct TiledDisplay {
    // The windows in tile order, cell 0 first: for a stack the main cell, then the stack from the
    // top; for a grid row by row from the top. Windows past the last cell belong to the layout
    // but get no cell.
    std::vector<std::uint32_t> order;
    // The display's visible frame in Accessibility coordinates when the layout was made.
    Rect area;
    // Auto-tiled layouts have none: their windows touch each other and the edges.
    double gap = 0;
    TilingMode mode;
    // The main cell's width share in a stack; none for the default.
    std::optional<double> mainFraction;
    // Stack: the relative heights of the stack cells. Grid: the relative heights of the rows.
    std::vector<double> stackWeights;
    // Grid: the relative widths of the columns (in the three-window quadrant layout the first
    // two give the left column's share).
    std::vector<double> columnWeights;

    // The cells for `count` windows: at most `limit` in a stack, at most four quadrants, at most
    // columns × rows grid cells.
    std::vector<Rect> frames(std::int64_t count) const;
    // The corner a window that keeps another size than cell i's is anchored to, per axis 0
    // (left, top) or 1 (right, bottom): the cell's outer edges.
    Point alignment(std::int64_t index) const;

    // Every field compared by value; a NaN is unequal to everything.
    friend bool operator==(const TiledDisplay&, const TiledDisplay&) = default;
};

} // namespace corvane
