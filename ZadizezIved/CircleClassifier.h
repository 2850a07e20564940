#pragma once

#include <optional>
#include <span>

#include "ZadizezIved/Gesture.h"

namespace corvane {

// One point of a one-finger trace, in trackpad coordinates (x right, y away from the user).
struct TracePoint {
    double x = 0;
    double y = 0;

    friend bool operator==(const TracePoint&, const TracePoint&) = default;
};

// Whether a one-finger trace is a circle, and which way it turns as the user sees it; none for
// anything else (too few points, too small or flat, a closed triangle, a trace through its own
// middle, or too little net turning). Pure and allocation-free.
std::optional<Gesture::Rotation> classifyCircle(std::span<const TracePoint> points);

} // namespace corvane
