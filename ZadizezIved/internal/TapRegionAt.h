#pragma once

#include <optional>

#include "ZadizezIved/Gesture.h"

namespace corvane {

// The tap region of a trackpad position (x, y as in Touch), or none for the centre cell.
// Used by the recognizer; the application works with regions only through gestures.
// Bounds belong to the outer cells: x = 0.22 is left, x = 0.78 is right, likewise for y.
std::optional<Gesture::TapRegion> tapRegionAt(float x, float y);

} // namespace corvane
