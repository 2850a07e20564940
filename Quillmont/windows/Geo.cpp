#include "Quillmont/windows/Geo.h"

namespace corvane {

namespace Geo {

namespace {

Rect flipped(const Rect& rect, const std::vector<platform::Screen>& screens) {
    double height = screens.empty() ? 0 : screens.front().frame.height();
    return Rect(rect.minX(), height - rect.maxY(), rect.width(), rect.height());
}

}  // namespace

Rect toAX(const Rect& rect, const std::vector<platform::Screen>& screens) { return flipped(rect, screens); }

Rect toCocoa(const Rect& rect, const std::vector<platform::Screen>& screens) { return flipped(rect, screens); }

std::optional<platform::Screen> screen(const Rect& containing, const std::vector<platform::Screen>& screens) {
    Rect cocoa = toCocoa(containing, screens);
    const platform::Screen* best = nullptr;
    double bestArea = 0;
    for (const auto& each : screens) {
        double area = each.frame.intersection(cocoa).area();
        if (area > bestArea) {
            best = &each;
            bestArea = area;
        }
    }
    if (!best) return std::nullopt;
    return *best;
}

}  // namespace Geo

} // namespace corvane
