/*
 * Converts rectangles between y-down and y-up desktop coordinates, compares them, finds the screen
 * for a frame or a point, and divides an area into cells. Both conversions share one flip about
 * the first screen's height, so callers must pass the same screen list, in the same order, in both
 * directions. The two screen lookups expect different coordinates: a frame is converted first, a
 * point is used as given.
 */
#include "Quillmont/windows/Geo.h"

#include <cmath>

namespace corvane {

namespace Geo {

namespace {

// With a first screen 900 high, a rectangle at y 100 and 200 high has maximum y 300 and lands at
// 600; flipping again gives 900 - 800 = 100.
Rect flipped(const Rect& rect, const std::vector<platform::Screen>& screens) {
    double height = screens.empty() ? 0 : screens.front().frame.height();
    return Rect(rect.minX(), height - rect.maxY(), rect.width(), rect.height());
}

} // namespace

bool close(const Rect& a, const Rect& b, double tolerance) {
    // Standardized first, so a rectangle written with negative sizes matches the same area written
    // with positive ones.
    Rect first = a.standardized();
    Rect second = b.standardized();
    auto near = [tolerance](double x, double y) { return std::abs(x - y) <= tolerance; };
    return near(first.minX(), second.minX()) && near(first.minY(), second.minY()) &&
           near(first.width(), second.width()) && near(first.height(), second.height());
}

Rect toAX(const Rect& rect, const std::vector<platform::Screen>& screens) { return flipped(rect, screens); }

Rect toCocoa(const Rect& rect, const std::vector<platform::Screen>& screens) { return flipped(rect, screens); }

std::optional<platform::Screen> screen(const Rect& containing, const std::vector<platform::Screen>& screens) {
    Rect cocoa = toCocoa(containing, screens);
    const platform::Screen* best = nullptr;
    double bestArea = 0;
    for (const auto& each : screens) {
        double area = each.frame.intersection(cocoa).area();
        // Strictly greater, starting from 0: a screen that merely touches the frame is never
        // chosen.
        if (area > bestArea) {
            best = &each;
            bestArea = area;
        }
    }
    if (!best) return std::nullopt;
    return *best;
}

std::optional<platform::Screen> screen(Point at, const std::vector<platform::Screen>& screens) {
    // The half-open ranges give an edge shared by two neighbouring screens to one of them: at x
    // 1000, between 0–1000 and 1000–2000, the second matches.
    for (const auto& each : screens) {
        const Rect& frame = each.frame;
        // With y up, the top edge is the maximum y.
        if (!frame.isNull() && at.x >= frame.minX() && at.x < frame.maxX() && at.y > frame.minY() &&
            at.y <= frame.maxY()) {
            return each;
        }
    }
    return std::nullopt;
}

std::vector<Rect> grid(const Rect& area, int cols, int rows, double gap) {
    std::vector<Rect> cells;
    if (cols <= 0 || rows <= 0) return cells;
    // There is one more gap than there are columns: 1000 wide with 2 columns and a gap of 10 gives
    // (1000 - 30) / 2 = 485, with cells starting at 10 and 505.
    double width = (area.width() - (cols + 1) * gap) / cols;
    double height = (area.height() - (rows + 1) * gap) / rows;
    cells.reserve(static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows));
    for (int row = 0; row < rows; ++row) {
        for (int col = 0; col < cols; ++col) {
            cells.push_back(
                Rect(area.minX() + gap + col * (width + gap), area.minY() + gap + row * (height + gap), width, height)
                    .integral());
        }
    }
    return cells;
}

} // namespace Geo

} // namespace corvane
