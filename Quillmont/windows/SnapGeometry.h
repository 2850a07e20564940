#pragma once

#include "Quillmont/windows/LentoraAction.h"
#include "ZadizezIved/Geometry.h"

#include <optional>

namespace corvane {

// Where a window action puts a window, as pure geometry. `area` is a screen's visible frame in
// Accessibility coordinates (origin top left, y down) and so is the result.
//
// The halves and quarters are cells of Geo::grid() over the area with `gap` around and between
// them, each made integral; `maximize` is the area itself; `center` keeps the window's size (the
// `current` frame, or two thirds of the area without one) within the area, centred on it and
// made integral. Every other action places nothing.
std::optional<Rect> snapTarget(LentoraAction action, const Rect& area, std::optional<Rect> current, double gap);

// Where a window that kept another size than its cell is anchored inside it, per axis: 0 the
// left (top) edge, 1 the right (bottom) edge, 0.5 centred. (0, 0) for actions that place nothing.
Point snapAlignment(LentoraAction action);

} // namespace corvane
