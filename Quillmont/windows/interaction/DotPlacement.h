#pragma once

#include "platform/AXElement.h"

namespace corvane {

namespace platform {
class Accessibility;
}

// Where the round freeze dot sits on a window, measured from the window's top-right corner, in
// points. A centred dot stays in the middle of the title bar when the window's width changes
// before the next look; `fromRight` then holds its place at the width it was measured with.
struct DotSpot {
    double fromRight = 10;
    double fromTop = 6;
    double side = 14;
    double height = 14;
    bool centred = false;

    // The dot's left edge, from the left edge of a window `width` points wide.
    double left(double width) const { return centred ? (width - side) / 2 : width - fromRight - side; }

    friend bool operator==(const DotSpot&, const DotSpot&) = default;
};

// Finds the dot's spot on a window: level with the zoom button, to the left of whatever controls
// the application put at the right end of its title bar. When the window names a close button
// that has no frame, the title bar's buttons are drawn by someone who does not say where (an X
// window manager puts them at either end), so the dot goes to the middle of the title bar,
// clear of both ends. Main thread.
class DotPlacement {
public:
    // The spot on the window `window`; the default spot when its frame cannot be read. Looks at
    // most at 119 elements, four levels below the window, skipping scroll and web areas.
    static DotSpot spot(platform::Accessibility& accessibility, platform::AXElement window);
};

} // namespace corvane
