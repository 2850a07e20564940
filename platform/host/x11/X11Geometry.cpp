/*
 * Computes window sizes, request positions and usable monitor areas from plain numbers, with no
 * call to the X server and no shared state. acceptedSize and reachedFrame complement each other:
 * the first works out the client size the hints allow, the second judges the frame that came back.
 * visibleAreas picks, monitor by monitor, between the work area and the result of lessStruts.
 */
#include "platform/host/x11/X11Geometry.h"

#include <algorithm>
#include <cmath>

namespace corvane {

namespace platform::host {

namespace {

// The order of the steps settles conflicts: the maximum caps first, then the length snaps down to
// a whole increment, and the minimum comes last, so it wins over a smaller maximum. With base 4,
// increment 10 and no maximum, a request of 805 gives 4 + 80 * 10 = 804.
double acceptedLength(double requested, std::optional<double> minimum, std::optional<double> maximum,
                      std::optional<double> increment, std::optional<double> base) {
    double length = std::round(requested);
    if (maximum && *maximum > 0) length = std::min(length, *maximum);
    // Base and minimum stand in for each other when one is missing, as ICCCM lays down.
    double from = base ? *base : minimum.value_or(0);
    if (increment && *increment > 1 && length > from) {
        length = from + std::floor((length - from) / *increment) * *increment;
    }
    double least = minimum ? *minimum : base.value_or(1);
    return std::max({length, least, 1.0});
}

template <typename Member>
std::optional<double> part(const std::optional<Size>& size, Member member) {
    return size ? std::optional<double>(size.value().*member) : std::nullopt;
}

} // namespace

Size acceptedSize(Size requested, const SizeHints& hints) {
    return Size{acceptedLength(requested.width, part(hints.minimum, &Size::width), part(hints.maximum, &Size::width),
                               part(hints.increment, &Size::width), part(hints.base, &Size::width)),
                acceptedLength(requested.height, part(hints.minimum, &Size::height), part(hints.maximum, &Size::height),
                               part(hints.increment, &Size::height), part(hints.base, &Size::height))};
}

Point configureRequestOrigin(Point frameOrigin, const FrameExtents& extents, std::uint32_t gravity) {
    constexpr std::uint32_t staticGravity = 10;
    if (gravity == staticGravity) return Point{frameOrigin.x + extents.left, frameOrigin.y + extents.top};
    // 1 to 9 run west to east along each row, north to south; anything else is north west.
    const std::uint32_t cell = gravity >= 1 && gravity <= 9 ? gravity - 1 : 0;
    // Each factor is 0, 0.5 or 1. For gravity 5 (centre) the cell is 4, so both are 0.5; extents
    // of 2 left, 2 right, 24 top and 2 bottom then shift the origin by 2 and 13.
    const double across = static_cast<double>(cell % 3) / 2;
    const double down = static_cast<double>(cell / 3) / 2;
    return Point{frameOrigin.x + std::round(across * (extents.left + extents.right)),
                 frameOrigin.y + std::round(down * (extents.top + extents.bottom))};
}

bool reachedFrame(const Rect& frame, const Rect& asked, const SizeHints& hints) {
    if (frame.origin != asked.origin) return false;
    auto within = [](double got, double wanted, std::optional<double> increment) {
        // The comparison is strict: with an increment of 10 a difference of 9 passes and 10 fails;
        // without one, the size must be less than a pixel off.
        double slack = increment && *increment > 1 ? *increment : 1;
        return std::abs(got - wanted) < slack;
    };
    return within(frame.width(), asked.width(), part(hints.increment, &Size::width)) &&
           within(frame.height(), asked.height(), part(hints.increment, &Size::height));
}

bool isFixedSize(const SizeHints& hints) {
    // A zero or negative minimum does not count as fixed, even when the maximum equals it.
    return hints.minimum && hints.maximum && hints.minimum->width > 0 && hints.minimum->height > 0 &&
           *hints.minimum == *hints.maximum;
}

Strut Strut::whole(double left, double right, double top, double bottom, Size root) {
    // End pixels are inclusive, hence the minus one: a root 1080 high runs from 0 to 1079.
    return Strut{.left = left,
                 .right = right,
                 .top = top,
                 .bottom = bottom,
                 .leftStartY = 0,
                 .leftEndY = root.height - 1,
                 .rightStartY = 0,
                 .rightEndY = root.height - 1,
                 .topStartX = 0,
                 .topEndX = root.width - 1,
                 .bottomStartX = 0,
                 .bottomEndX = root.width - 1};
}

namespace {

bool overlaps(const Rect& a, const Rect& b) {
    Rect common = a.intersection(b);
    return !common.isNull() && common.area() > 0;
}

// The monitor less the reservations whose inner edge lies on it: a panel at the inner edge of
// the right monitor reaches in from the root's left edge across the whole left monitor, which
// keeps its area.
Rect lessStruts(const Rect& monitor, const std::vector<Strut>& struts, Size root) {
    double minX = monitor.minX(), maxX = monitor.maxX(), minY = monitor.minY(), maxY = monitor.maxY();
    for (const Strut& strut : struts) {
        // For monitors at 0 to 1920 and 1920 to 3840, a left strut of 1970 ends inside the second,
        // whose area then starts at 1970; the first fails the test against its maxX and stays
        // whole. The overlap test also drops a strut whose stretch of the edge misses this
        // monitor.
        if (strut.left > 0 && strut.left > monitor.minX() && strut.left <= monitor.maxX() &&
            overlaps(monitor, Rect(0, strut.leftStartY, strut.left, strut.leftEndY - strut.leftStartY + 1))) {
            minX = std::max(minX, strut.left);
        }
        double rightEdge = root.width - strut.right;
        if (strut.right > 0 && rightEdge >= monitor.minX() && rightEdge < monitor.maxX() &&
            overlaps(monitor,
                     Rect(rightEdge, strut.rightStartY, strut.right, strut.rightEndY - strut.rightStartY + 1))) {
            maxX = std::min(maxX, rightEdge);
        }
        if (strut.top > 0 && strut.top > monitor.minY() && strut.top <= monitor.maxY() &&
            overlaps(monitor, Rect(strut.topStartX, 0, strut.topEndX - strut.topStartX + 1, strut.top))) {
            minY = std::max(minY, strut.top);
        }
        double bottomEdge = root.height - strut.bottom;
        if (strut.bottom > 0 && bottomEdge >= monitor.minY() && bottomEdge < monitor.maxY() &&
            overlaps(monitor,
                     Rect(strut.bottomStartX, bottomEdge, strut.bottomEndX - strut.bottomStartX + 1, strut.bottom))) {
            maxY = std::min(maxY, bottomEdge);
        }
    }
    if (maxX <= minX || maxY <= minY) return monitor;
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

} // namespace

std::vector<Rect> visibleAreas(const std::vector<Rect>& monitors, const std::optional<Rect>& workArea,
                               const std::vector<Strut>& struts, Size root) {
    std::vector<Rect> result;
    for (const Rect& monitor : monitors) {
        // A work area spanning two side-by-side monitors is contained in neither, so each falls
        // through to its own struts.
        if (workArea && workArea->width() > 0 && workArea->height() > 0 && monitor.contains(*workArea)) {
            result.push_back(*workArea);
        } else {
            result.push_back(lessStruts(monitor, struts, root));
        }
    }
    return result;
}

} // namespace platform::host

} // namespace corvane
