#pragma once

#include "ZadizezIved/Geometry.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace corvane {

// The geometry of the tiling window manager: which rectangles the tiles of a layout take inside
// a display's usable area, and which windows get them. Pure functions; every result is in the
// coordinate system of the area passed in (the window manager passes top-left-origin areas, so
// "top" below means the minimum y).
//
// Shared rules:
// - A weight list is used only when it has one entry per column (row) and every entry is
//   positive and finite; otherwise every column (row) weighs 1. Only the ratios count.
// - The gap is the space between neighbouring cells and between the cells and the area's edge.
//   Each layout clamps the gap it is given (never below 0, never so large that cells vanish).
// - Inside a run of columns or rows, a cell edge lies at floor(cumulative weight × available
//   length / weight sum) from the run's start, plus one gap per earlier cell; the last cell ends
//   exactly at the run's end, so it takes whatever rounding leaves over. Cells never overlap.
// - A count of 0 or less, or an area without positive finite width and height, gives no cells.
namespace MainStackLayout {

// One main cell beside a stack of count − 1 cells in one column: the main cell first, then the
// stack from the top. The main cell is on the left, or on the right when `mainOnRight`. The main
// cell's width share is `mainFraction`, else 0.5 for two windows and 0.6 otherwise (not clamped
// here); `stackWeights` give the stack cells' relative heights. One window gets the whole area
// inset by the gap.
std::vector<Rect> frames(const Rect& area, std::int64_t count, double gap, std::optional<double> mainFraction,
                         const std::vector<double>& stackWeights, bool mainOnRight);

// The 2 × 2 layout for up to four windows: one window fills the area; two share it side by side;
// three are a full-height left column (its share from the two column weights) beside two rows;
// four or more get the four quadrants, row by row. A fifth window never gets a cell.
std::vector<Rect> quadrantFrames(const Rect& area, std::int64_t count, double gap,
                                 const std::vector<double>& columnWeights, const std::vector<double>& rowWeights);

// columns × rows cells, row by row from the top, each row from the left.
std::vector<Rect> gridFrames(const Rect& area, std::int64_t columns, std::int64_t rowCount, double gap,
                             const std::vector<double>& columnWeights, const std::vector<double>& rowWeights);

// `count` cells stacked from the top, each as wide as the area, with the gap between them (and
// none around them; the gap is used as given). The building block of the layouts above.
std::vector<Rect> rows(const Rect& area, std::int64_t count, double gap, const std::vector<double>& weights);

// The windows that get tiles, best first, at most `limit` of them. Ordering: preferred windows
// first (when any are preferred), then the higher score of the window's application (when any
// application is known), then the position in `orderedIDs` (front to back). A window without an
// application never appears; with `onePerApp` only the best window of each application does.
std::vector<std::uint32_t> rankedWindows(const std::vector<std::uint32_t>& orderedIDs,
                                         const std::map<std::uint32_t, std::string>& appByWindow,
                                         const std::map<std::string, double>& foregroundSeconds,
                                         const std::set<std::uint32_t>& preferred, std::int64_t limit, bool onePerApp);

// The weights after the user resized cell `index` of `count` to the share `fraction` of the
// run (clamped to 0.12 … 0.85): that cell takes the share, the others keep their mutual
// proportions, and the weights sum to 1. Weights that do not have `count` entries start equal.
std::vector<double> resizedWeights(const std::vector<double>& weights, std::int64_t count, std::int64_t index,
                                   double fraction);

} // namespace MainStackLayout

} // namespace corvane
