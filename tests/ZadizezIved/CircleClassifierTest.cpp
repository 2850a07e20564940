#include "ZadizezIved/CircleClassifier.h"

#include "support/GesturePrinting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace corvane {

namespace {

using Rotation = Gesture::Rotation;
constexpr double pi = std::numbers::pi;
constexpr double degree = pi / 180;

// `count` points along an arc of `sweep` radians (positive = counterclockwise) from `start`.
std::vector<TracePoint> arc(double sweep, int count, double radius = 0.15, double start = 0, double cx = 0.5,
                            double cy = 0.5) {
    std::vector<TracePoint> points;
    for (int i = 0; i < count; ++i) {
        const double a = start + sweep * i / (count - 1);
        points.push_back({cx + radius * std::cos(a), cy + radius * std::sin(a)});
    }
    return points;
}

// A closed polygon walked through its corners in order, back to the first.
std::vector<TracePoint> polygon(const std::vector<TracePoint>& corners, int perSide = 15) {
    std::vector<TracePoint> points;
    for (std::size_t c = 0; c < corners.size(); ++c) {
        const TracePoint a = corners[c];
        const TracePoint b = corners[(c + 1) % corners.size()];
        for (int i = 0; i < perSide; ++i) {
            const double t = static_cast<double>(i) / perSide;
            points.push_back({a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)});
        }
    }
    points.push_back(corners.front());
    return points;
}

std::vector<TracePoint> reversed(std::vector<TracePoint> points) {
    std::reverse(points.begin(), points.end());
    return points;
}

TEST(CircleClassifierTest, NeedsSixPoints) {
    EXPECT_EQ(classifyCircle(arc(240 * degree, 5, 0.1)), std::nullopt);
    EXPECT_EQ(classifyCircle(arc(300 * degree, 6, 0.1)), Rotation::counterclockwise); // 60° steps
    EXPECT_EQ(classifyCircle({}), std::nullopt);
}

TEST(CircleClassifierTest, SenseAsTheUserSeesIt) {
    const auto clockwise = arc(-2 * pi, 40);
    EXPECT_EQ(classifyCircle(clockwise), Rotation::clockwise);
    EXPECT_EQ(classifyCircle(reversed(clockwise)), Rotation::counterclockwise);
}

TEST(CircleClassifierTest, NeedsThreeQuartersOfATurn) {
    EXPECT_EQ(classifyCircle(arc(280 * degree, 40)), Rotation::counterclockwise);
    EXPECT_EQ(classifyCircle(arc(260 * degree, 40)), std::nullopt);
    EXPECT_EQ(classifyCircle(arc(-280 * degree, 40, 0.15, 1.0)), Rotation::clockwise);
}

TEST(CircleClassifierTest, RejectsSmallAndFlatTraces) {
    EXPECT_EQ(classifyCircle(arc(2 * pi, 40, 0.015)), std::nullopt); // diameter 0.03
    EXPECT_EQ(classifyCircle(arc(2 * pi, 40, 0.02)), Rotation::counterclockwise);
    std::vector<TracePoint> ellipse;
    for (int i = 0; i < 40; ++i) {
        const double a = 2 * pi * i / 39;
        ellipse.push_back({0.5 + 0.1 * std::cos(a), 0.5 + 0.02 * std::sin(a)}); // 0.2 x 0.04
    }
    EXPECT_EQ(classifyCircle(ellipse), std::nullopt);
}

TEST(CircleClassifierTest, RejectsATraceWithAnUnreadablePoint) {
    auto points = arc(2 * pi, 40);
    points[7].x = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(classifyCircle(points), std::nullopt);
}

TEST(CircleClassifierTest, RejectsTracesThroughTheirMiddle) {
    std::vector<TracePoint> figureEight;
    for (int i = 0; i <= 64; ++i) {
        const double t = 2 * pi * i / 64;
        figureEight.push_back({0.5 + 0.2 * std::sin(t), 0.5 + 0.1 * std::sin(2 * t)});
    }
    EXPECT_EQ(classifyCircle(figureEight), std::nullopt);
}

TEST(CircleClassifierTest, RejectsTooMuchTurningBack) {
    // One and a half turns forward, half a turn back: net one turn, but pi back against 3 pi.
    auto points = arc(3 * pi, 60);
    const auto back = arc(-pi, 21, 0.15, 3 * pi);
    points.insert(points.end(), back.begin() + 1, back.end());
    EXPECT_EQ(classifyCircle(points), std::nullopt);
    // The same forward run alone is a circle.
    EXPECT_EQ(classifyCircle(arc(3 * pi, 60)), Rotation::counterclockwise);
}

TEST(CircleClassifierTest, ClosedTriangleIsNoCircle) {
    const std::vector<TracePoint> corners{{0.3, 0.3}, {0.6, 0.3}, {0.45, 0.56}};
    EXPECT_EQ(classifyCircle(polygon(corners)), std::nullopt);
    EXPECT_EQ(classifyCircle(reversed(polygon(corners))), std::nullopt);
    // Rotated, and starting mid-side.
    const std::vector<TracePoint> tilted{{0.5, 0.2}, {0.75, 0.6}, {0.25, 0.55}};
    auto points = polygon(tilted, 20);
    std::rotate(points.begin(), points.begin() + 10, points.end() - 1);
    points.back() = points.front();
    EXPECT_EQ(classifyCircle(points), std::nullopt);
}

// A closed trace that is round enough goes through the whole corner search, which pairs runs of
// up to 27 samples; those beyond the measured lengths must read as "not straight".
TEST(CircleClassifierTest, ClosedSquareIsClassifiedByItsTurning) {
    const std::vector<TracePoint> corners{{0.4, 0.4}, {0.6, 0.4}, {0.6, 0.6}, {0.4, 0.6}};
    EXPECT_EQ(classifyCircle(polygon(corners)), Rotation::counterclockwise);
    EXPECT_EQ(classifyCircle(reversed(polygon(corners))), Rotation::clockwise);
    // A closed circle goes the same way.
    EXPECT_EQ(classifyCircle(arc(2 * pi, 200)), Rotation::counterclockwise);
}

TEST(CircleClassifierTest, HandlesTheFullTraceLength) {
    EXPECT_EQ(classifyCircle(arc(-4 * pi, 1024, 0.3)), Rotation::clockwise);
}

} // namespace

} // namespace corvane
