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

// Screen coordinates to Accessibility coordinates. The flip uses the height of the first
// screen (0 without screens), so applying it twice gives back the rectangle.
Rect toAX(const Rect& rect, const std::vector<platform::Screen>& screens);
// Accessibility coordinates to screen coordinates (the same flip).
Rect toCocoa(const Rect& rect, const std::vector<platform::Screen>& screens);

// The screen whose full frame shows most of the frame (in Accessibility coordinates); the first
// such screen wins ties. None when no screen shows any of it.
std::optional<platform::Screen> screen(const Rect& containing, const std::vector<platform::Screen>& screens);

}  // namespace Geo

} // namespace corvane
