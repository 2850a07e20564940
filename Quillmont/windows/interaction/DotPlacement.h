#pragma once

#include "platform/AXElement.h"

namespace corvane {

namespace platform {
class Accessibility;
}

// Where the round freeze dot sits on a window, measured from the window's top-right corner, in
// points.
struct DotSpot {
    double fromRight = 10;
    double fromTop = 6;
    double side = 14;
    double height = 14;

    friend bool operator==(const DotSpot&, const DotSpot&) = default;
};

// Finds the dot's spot on a window: level with the zoom button, to the left of whatever controls
// the application put at the right end of its title bar. Main thread.
class DotPlacement {
public:
    // The spot on the window `window`; the default spot when its frame cannot be read. Looks at
    // most at 119 elements, four levels below the window, skipping scroll and web areas.
    static DotSpot spot(platform::Accessibility& accessibility, platform::AXElement window);
};

} // namespace corvane
