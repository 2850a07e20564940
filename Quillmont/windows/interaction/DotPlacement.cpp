#include "Quillmont/windows/interaction/DotPlacement.h"

#include "Quillmont/windows/AXReader.h"
#include "ZadizezIved/Geometry.h"
#include "ZadizezIved/Units.h"
#include "platform/AXNames.h"
#include "platform/Accessibility.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace corvane {

namespace {

// Answers quickly even when the application hangs: the dot can wait for the next look.
constexpr Seconds placementTimeout = 0.15;
// Space kept free on each side of the dot.
constexpr Points margin = 6;
// The dot never goes further left than this from the window's left edge.
constexpr Points leftLimit = 80;
// How many elements the walk may look at (one fewer than this), and how many times the dot
// may step left past a control.
constexpr int walkBudget = 120;
constexpr int maximumMoves = 12;

std::optional<Point> position(platform::Accessibility& accessibility, platform::AXElement element) {
    auto value = accessibility.copyAttributeValue(element, platform::AXAttribute::position);
    if (!value.ok() || !value.value || !value.value->point()) return std::nullopt;
    return *value.value->point();
}

std::optional<Size> size(platform::Accessibility& accessibility, platform::AXElement element) {
    auto value = accessibility.copyAttributeValue(element, platform::AXAttribute::size);
    if (!value.ok() || !value.value || !value.value->size()) return std::nullopt;
    return *value.value->size();
}

// Overlap with some area: a control that only touches the dot's free space leaves it there.
bool intersects(const Rect& a, const Rect& b) { return !a.intersection(b).isEmpty(); }

// Collects the rectangles of the title-bar controls: elements of control size that reach into
// the band along the window's top.
class ControlWalk {
public:
    ControlWalk(platform::Accessibility& accessibility, Rect band) : accessibility_(accessibility), band_(band) {}

    void walk(platform::AXElement element, int depth) {
        for (auto child : AXReader(accessibility_).elements(element, platform::AXAttribute::children)) {
            if (--budget_ <= 0) return;
            auto role = AXReader(accessibility_).string(child, platform::AXAttribute::role);
            // Content never holds title-bar controls, and it can be huge.
            if (role == platform::AXRole::scrollArea || role == platform::AXRole::webArea) continue;
            auto origin = position(accessibility_, child);
            auto extent = size(accessibility_, child);
            if (origin && extent) {
                Rect frame(*origin, *extent);
                if (intersects(frame, band_) && extent->width > 4 && extent->width < 260 && extent->height <= 44) {
                    hits_.push_back(frame);
                }
            }
            if (depth <= 2) walk(child, depth + 1);
            if (budget_ <= 0) return;
        }
    }

    const std::vector<Rect>& hits() const { return hits_; }

private:
    platform::Accessibility& accessibility_;
    Rect band_;
    int budget_ = walkBudget;
    std::vector<Rect> hits_;
};

// Whether the window has a close button that cannot be placed: then nobody says where the
// title bar's buttons are.
bool controlsUnknown(platform::Accessibility& accessibility, platform::AXElement window) {
    auto close = AXReader(accessibility).element(window, platform::AXAttribute::closeButton);
    return close && (!position(accessibility, *close) || !size(accessibility, *close));
}

} // namespace

DotSpot DotPlacement::spot(platform::Accessibility& accessibility, platform::AXElement window) {
    if (auto pid = accessibility.processIdentifier(window); pid.ok() && pid.value) {
        (void)accessibility.setMessagingTimeout(accessibility.applicationElement(*pid.value), placementTimeout);
    }
    auto origin = position(accessibility, window);
    auto extent = size(accessibility, window);
    if (!origin || !extent) return DotSpot{};
    double width = extent->width;

    double top = 6;
    Size zoom{14, 14};
    if (auto button = AXReader(accessibility).element(window, platform::AXAttribute::zoomButton)) {
        if (auto at = position(accessibility, *button)) top = at->y - origin->y;
        if (auto measured = size(accessibility, *button)) zoom = *measured;
    }
    double side = std::max(12.0, zoom.width);
    if (controlsUnknown(accessibility, window)) return DotSpot{(width - side) / 2, top, side, zoom.height, true};
    Rect band(origin->x, origin->y, width, zoom.height + top + 12);

    ControlWalk controls(accessibility, band);
    controls.walk(window, 0);

    double candidate = origin->x + width - 10 - side;
    for (int move = 0; move < maximumMoves; ++move) {
        Rect probe(candidate - margin, band.minY(), side + 2 * margin, band.size.height);
        auto hit = std::find_if(controls.hits().begin(), controls.hits().end(),
                                [&](const Rect& control) { return intersects(control, probe); });
        if (hit == controls.hits().end()) break;
        candidate = hit->minX() - margin - side;
    }
    double left = std::max(candidate, origin->x + leftLimit);
    return DotSpot{origin->x + width - left - side, top, side, zoom.height};
}

} // namespace corvane
