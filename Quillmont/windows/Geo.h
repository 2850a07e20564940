#pragma once

#include "ZadizezIved/Geometry.h"
#include "platform/Screens.h"

#include <optional>
#include <vector>

namespace corvane {

// Rectangles between the two coordinate systems of the desktop, and screen lookup.
// Accessibility coordinates have their origin at the top-left corner of the first screen with y
// downwards (window frames); screen coordinates at its bottom-left corner with y upwards (screen
// frames). `screens` is the screen list, first screen first.
namespace Geo {

// Whether the two rectangles' minimum x and y, widths and heights each differ by at most the
// tolerance. Any NaN makes them not close.
bool close(const Rect& a, const Rect& b, double tolerance);

// Screen coordinates to Accessibility coordinates. The flip uses the height of the first
// screen (0 without screens), so applying it twice gives back the rectangle.
Rect toAX(const Rect& rect, const std::vector<platform::Screen>& screens);
// Accessibility coordinates to screen coordinates (the same flip).
Rect toCocoa(const Rect& rect, const std::vector<platform::Screen>& screens);

// The screen whose full frame shows most of the frame (in Accessibility coordinates); the first
// such screen wins ties. None when no screen shows any of it.
std::optional<platform::Screen> screen(const Rect& containing, const std::vector<platform::Screen>& screens);

// The screen whose frame holds the point (screen coordinates): its left and top edges count as
// inside, its right and bottom edges not. The first such screen; none when no screen does.
std::optional<platform::Screen> screen(Point at, const std::vector<platform::Screen>& screens);

// `cols` × `rows` equal cells over the area with `gap` around and between them, row by row and
// each row left to right (in Accessibility coordinates the first row is the top one), each made
// integral. Empty when either count is 0 or less. The gap is not clamped.
std::vector<Rect> grid(const Rect& area, int cols, int rows, double gap);

} // namespace Geo

} // namespace corvane
