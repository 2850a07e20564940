#include "ZadizezIved/CircleClassifier.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>

namespace corvane {

namespace {

constexpr int sampleCount = 32;
constexpr int shortestRun = 4;
constexpr int longestRun = 24;
// The corner search pairs runs of up to 27 samples (i = 0, j = 27, and j = 4, k = 31). Only runs
// up to `longestRun` are measured; the longer ones must read as +infinity, never past the table.
constexpr int runSlots = 28;
constexpr double infinity = std::numeric_limits<double>::infinity();

double length(TracePoint v) { return std::hypot(v.x, v.y); }
TracePoint minus(TracePoint a, TracePoint b) { return {a.x - b.x, a.y - b.y}; }
double crossOf(TracePoint a, TracePoint b) { return a.x * b.y - a.y * b.x; }
double dotOf(TracePoint a, TracePoint b) { return a.x * b.x + a.y * b.y; }

// True when the closed trace is made of three nearly straight sides (a triangle), which the
// turning test alone would accept as a circle.
bool followsThreeSides(std::span<const TracePoint> points, TracePoint origin, TracePoint scale) {
    if (points.empty()) return false;
    // The normalised trace, closed by the origin itself after the last point.
    const std::size_t closedCount = points.size() + 1;
    auto u = [&](std::size_t k) -> TracePoint {
        if (k == points.size()) return {0, 0};
        return {(points[k].x - origin.x) / scale.x, (points[k].y - origin.y) / scale.y};
    };

    double perimeter = 0;
    double twiceArea = 0;
    for (std::size_t k = 0; k + 1 < closedCount; ++k) {
        perimeter += length(minus(u(k + 1), u(k)));
        twiceArea += crossOf(u(k), u(k + 1));
    }
    if (!(perimeter > 0)) return false;
    if (std::fabs(twiceArea) * 2 * std::numbers::pi / (perimeter * perimeter) < 0.42) return false;

    // 32 samples evenly spaced along the closed outline, doubled so runs can wrap past the start.
    const double step = perimeter / sampleCount;
    std::array<TracePoint, 2 * sampleCount> s{};
    std::size_t segment = 0;
    double segmentStart = 0;
    for (int k = 0; k < sampleCount; ++k) {
        const double position = k * step;
        double segmentLength = length(minus(u(segment + 1), u(segment)));
        while (segment + 2 < closedCount && segmentStart + segmentLength < position) {
            segmentStart += segmentLength;
            ++segment;
            segmentLength = length(minus(u(segment + 1), u(segment)));
        }
        const TracePoint a = u(segment);
        const TracePoint b = u(segment + 1);
        const double t = segmentLength > 0 ? std::clamp((position - segmentStart) / segmentLength, 0.0, 1.0) : 0.0;
        s[k] = {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
        s[k + sampleCount] = s[k];
    }

    // straightness[a][m]: squared distances of the samples between a and a + m from their chord;
    // +infinity when the run is too short, too curved, or doubles back.
    std::array<std::array<double, runSlots>, sampleCount> straightness;
    for (auto& row : straightness) row.fill(infinity);
    for (int a = 0; a < sampleCount; ++a) {
        for (int m = shortestRun; m <= longestRun; ++m) {
            const TracePoint chord = minus(s[a + m], s[a]);
            const double chordLength = length(chord);
            if (chordLength < 0.13 || 1.55 * chordLength < m * step) continue;
            const TracePoint e{chord.x / chordLength, chord.y / chordLength};
            double previous = 0;
            double sum = 0;
            bool straight = true;
            for (int t = a + 1; t < a + m; ++t) {
                const TracePoint w = minus(s[t], s[a]);
                const double projection = dotOf(e, w);
                if (projection < previous - 0.07) {
                    straight = false;
                    break;
                }
                const double off = crossOf(e, w);
                sum += off * off;
                previous = projection;
            }
            if (straight) straightness[a][m] = sum;
        }
    }

    // Three runs that together go round the whole outline and span a triangle turning the same
    // way as the outline.
    constexpr double cornerLimit = 0.35279999999999995; // one step below 0.3528
    for (int i = 0; i <= 23; ++i) {
        for (int j = i + 4; j <= 27; ++j) {
            const double first = straightness[i][j - i];
            for (int k = j + 4; k <= 31; ++k) {
                const int closing = sampleCount + i - k;
                if (closing < shortestRun) break;
                if (first + straightness[j][k - j] + straightness[k][closing] > cornerLimit) continue;
                const double t = crossOf(minus(s[j], s[i]), minus(s[k], s[i]));
                if (std::fabs(t) >= 0.2 && t * twiceArea > 0) return true;
            }
        }
    }
    return false;
}

} // namespace

std::optional<Gesture::Rotation> classifyCircle(std::span<const TracePoint> points) {
    if (points.size() < 6) return std::nullopt;

    double minX = points[0].x, maxX = points[0].x, minY = points[0].y, maxY = points[0].y;
    for (const TracePoint& p : points) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    const double w = maxX - minX;
    const double h = maxY - minY;
    const double small = std::min(w, h);
    const double large = std::max(w, h);
    if (small < 0.035 || small < 0.22 * large) return std::nullopt;

    if (length(minus(points.back(), points.front())) <= 0.6 * large &&
        followsThreeSides(points, points.front(), {w, h})) {
        return std::nullopt;
    }

    const TracePoint centre{(minX + maxX) / 2, (minY + maxY) / 2};
    auto normalised = [&](const TracePoint& p) -> TracePoint { return {(p.x - centre.x) / w, (p.y - centre.y) / h}; };

    double positive = 0;
    double negative = 0;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const TracePoint a = normalised(points[i - 1]);
        const TracePoint b = normalised(points[i]);
        if (length(a) < 0.12 || length(b) < 0.12) return std::nullopt; // passes through its middle
        const double angle = std::atan2(crossOf(a, b), dotOf(a, b));
        // Written so that a step with a non-number in it is refused as well.
        if (!(std::fabs(angle) < std::numbers::pi / 2)) return std::nullopt;
        if (angle > 0) {
            positive += angle;
        } else {
            negative -= angle;
        }
    }
    const double net = positive - negative;
    if (std::fabs(net) < 3 * std::numbers::pi / 2) return std::nullopt;
    if (std::min(positive, negative) > 0.25 * std::fabs(net)) return std::nullopt;
    return net > 0 ? Gesture::Rotation::counterclockwise : Gesture::Rotation::clockwise;
}

} // namespace corvane
