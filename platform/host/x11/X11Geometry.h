#pragma once

#include "ZadizezIved/Geometry.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace corvane {

namespace platform::host {

// What an X11 desktop's geometry comes to, computed without a display: the sizes a window
// manager grants a window by its size hints, and the part of each monitor that windows may
// fill. Every value is in the root window's pixels (origin top left, y down).

// A window's WM_NORMAL_HINTS, as far as window managers honour them.
struct SizeHints {
    std::optional<Size> minimum;
    std::optional<Size> maximum;
    std::optional<Size> increment;
    std::optional<Size> base;
    // win_gravity: which point of the frame a client's own configure request names (1 north
    // west, the default, to 9 south east; 10 static, the client area itself).
    std::uint32_t gravity = 1;

    friend bool operator==(const SizeHints&, const SizeHints&) = default;
};

// The decorations a window manager puts around a client area (_NET_FRAME_EXTENTS).
struct FrameExtents {
    double left = 0;
    double right = 0;
    double top = 0;
    double bottom = 0;
};

// Where a configure request of the client itself must place the client area for the window
// manager to put the frame's top left corner at `frameOrigin`: the window manager reads the
// request's position as the point of the frame that the window's gravity names.
Point configureRequestOrigin(Point frameOrigin, const FrameExtents& extents, std::uint32_t gravity);

// Whether a window manager gave what was asked: the frame's corner exactly, and its size
// within one of the window's size increments (a terminal's cells may be counted from another
// base) of the size asked for.
bool reachedFrame(const Rect& frame, const Rect& asked, const SizeHints& hints);

// The client size a window manager that honours the hints gives a window asked to take
// `requested` (whole pixels): at most the maximum, the base plus whole increments (a
// terminal's character cells), at least the minimum.
Size acceptedSize(Size requested, const SizeHints& hints);
// Whether the hints fix the size: a minimum equal to the maximum.
bool isFixedSize(const SizeHints& hints);

// A panel's reservation at the edges of the root window (_NET_WM_STRUT_PARTIAL): how far it
// reaches in from each edge, and along which stretch of that edge (first to last pixel). A
// plain _NET_WM_STRUT reserves the whole length of its edges.
struct Strut {
    double left = 0;
    double right = 0;
    double top = 0;
    double bottom = 0;
    double leftStartY = 0;
    double leftEndY = 0;
    double rightStartY = 0;
    double rightEndY = 0;
    double topStartX = 0;
    double topEndX = 0;
    double bottomStartX = 0;
    double bottomEndX = 0;

    // A plain strut on a root window of that size.
    static Strut whole(double left, double right, double top, double bottom, Size root);
};

// The part of each monitor (in the monitors' order) that windows may fill: the window manager's
// work area where it lies on that monitor alone; otherwise (no work area, or one that spans
// several monitors, as EWMH's single rectangle does on most multi-monitor desktops) the
// monitor less the panels' struts that end on it. A monitor that would be left with nothing
// keeps its whole area.
std::vector<Rect> visibleAreas(const std::vector<Rect>& monitors, const std::optional<Rect>& workArea,
                               const std::vector<Strut>& struts, Size root);

} // namespace platform::host

} // namespace corvane
