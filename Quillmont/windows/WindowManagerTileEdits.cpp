// The edits drags and the status menu make to an auto-tiled layout: swapping tiles, inserting a
// window at a tile, leaving tiling, turning a resize into proportions, and giving a snapped window
// its earlier size back when it is dragged.
#include "Quillmont/windows/AXReader.h"
#include "Quillmont/windows/Geo.h"
#include "Quillmont/windows/WindowManager.h"
#include "platform/AXNames.h"
#include "platform/Accessibility.h"
#include "platform/Workspace.h"

#include <algorithm>
#include <cstddef>

namespace corvane {

namespace {

// Screen coordinates to Accessibility coordinates, flipped about the first screen's height.
Point toAX(Point at, const std::vector<platform::Screen>& screens) {
    double height = screens.empty() ? 0 : screens.front().frame.height();
    return Point{at.x, height - at.y};
}

std::optional<std::size_t> indexOf(const std::vector<std::uint32_t>& order, std::uint32_t number) {
    auto found = std::find(order.begin(), order.end(), number);
    if (found == order.end()) return std::nullopt;
    return static_cast<std::size_t>(found - order.begin());
}

} // namespace

bool WindowManager::tileEditsAllowed() const { return autoTiling_.isOn() && !focusMode_; }

std::optional<std::uint32_t> WindowManager::tiledDisplay(const LentoraWindow& window) {
    if (!tileEditsAllowed()) return std::nullopt;
    auto number = windowNumber(window);
    if (!number || tiling_.floatingWindows.contains(*number)) return std::nullopt;
    for (const auto& [display, layout] : tiling_.tiledDisplays) {
        auto cells = std::min<std::size_t>(static_cast<std::size_t>(std::max<std::int64_t>(layout.mode.capacity(), 0)),
                                           layout.order.size());
        if (std::find(layout.order.begin(), layout.order.begin() + static_cast<std::ptrdiff_t>(cells), *number) !=
            layout.order.begin() + static_cast<std::ptrdiff_t>(cells)) {
            return display;
        }
    }
    return std::nullopt;
}

void WindowManager::unsnapForDrag(const LentoraWindow& window, const Rect& frame, Point cursor) {
    auto number = windowNumber(window);
    if (!number) return;
    auto snapped = snappedFrames_.find(*number);
    auto restore = restoreFrames_.find(*number);
    // Only a window still where its last snap put it; one moved since keeps its size.
    if (snapped == snappedFrames_.end() || restore == restoreFrames_.end() ||
        !Geo::close(snapped->second, frame, snappedTolerance)) {
        return;
    }
    Rect earlier = restore->second;
    snappedFrames_.erase(snapped);
    restoreFrames_.erase(restore);
    double along = frame.width() > 0 ? (cursor.x - frame.minX()) / frame.width() : 0.5;
    (void)accessibility_.setAttributeValue(window.el, platform::AXAttribute::size, earlier.size);
    (void)accessibility_.setAttributeValue(window.el, platform::AXAttribute::position,
                                           Point{cursor.x - along * earlier.width(), frame.minY()});
}

std::optional<WindowManager::TileDrop> WindowManager::tileDrop(Point at, const LentoraWindow& window) {
    if (!tileEditsAllowed()) return std::nullopt;
    if (AXReader(accessibility_).boolean(window.el, platform::AXAttribute::fullScreen) == true) return std::nullopt;
    auto number = windowNumber(window);
    if (!number) return std::nullopt;
    auto list = screens_.screens();
    auto screen = Geo::screen(at, list);
    if (!screen || !screen->displayID) return std::nullopt;
    auto tilingMode = mode(*screen->displayID);
    if (!tilingMode) return std::nullopt;

    // The layout as it would be with the window inserted; nothing is stored.
    TiledDisplay layout = layoutOrNew(*screen->displayID, *screen, *tilingMode);
    layout.area = Geo::toAX(screen->visibleFrame, list);
    if (layout.mode.isStack()) layout.stackWeights.clear();
    auto others = static_cast<std::int64_t>(
        std::count_if(layout.order.begin(), layout.order.end(), [&](std::uint32_t entry) { return entry != *number; }));
    auto cells = layout.frames(others + 1);
    Point point = toAX(at, list);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (cells[i].contains(point)) return TileDrop{*screen, static_cast<std::int64_t>(i), cells[i]};
    }
    return std::nullopt;
}

std::optional<WindowManager::TileSwapTarget> WindowManager::tileSwapTarget(Point at, std::uint32_t display) {
    if (!tileEditsAllowed()) return std::nullopt;
    auto list = screens_.screens();
    auto screen = Geo::screen(at, list);
    if (!screen || screen->displayID != display) return std::nullopt;
    auto layout = tiling_.tiledDisplays.find(display);
    if (layout == tiling_.tiledDisplays.end()) return std::nullopt;
    const auto& order = layout->second.order;
    auto cells = layout->second.frames(static_cast<std::int64_t>(order.size()));
    Point point = toAX(at, list);
    for (std::size_t i = 0; i < cells.size() && i < order.size(); ++i) {
        if (cells[i].contains(point)) return TileSwapTarget{display, order[i], cells[i]};
    }
    return std::nullopt;
}

void WindowManager::commitTileSwap(const TileSwapTarget& target, const LentoraWindow& window) {
    if (!tileEditsAllowed()) return;
    auto swap = [&]() -> bool {
        auto number = windowNumber(window);
        if (!number || AXReader(accessibility_).boolean(window.el, platform::AXAttribute::fullScreen) == true)
            return false;
        auto found = tiling_.tiledDisplays.find(target.display);
        if (found == tiling_.tiledDisplays.end()) return false;
        TiledDisplay& layout = found->second;
        auto i = indexOf(layout.order, *number);
        auto j = indexOf(layout.order, target.windowID);
        auto capacity = static_cast<std::size_t>(std::max<std::int64_t>(layout.mode.capacity(), 0));
        if (!i || !j || *i >= capacity || *j >= capacity) return false;
        // The target must still be a window the display tiles (not closed, minimized or moved).
        auto list = screens_.screens();
        auto screen = std::find_if(list.begin(), list.end(),
                                   [&](const platform::Screen& any) { return any.displayID == target.display; });
        if (screen == list.end()) return false;
        auto candidates = orderedWindows(*screen);
        bool present = std::any_of(candidates.begin(), candidates.end(), [&](const LentoraWindow& candidate) {
            return windowNumber(candidate) == target.windowID;
        });
        if (!present) return false;
        std::swap(layout.order[*i], layout.order[*j]);
        tiling_.dirtyDisplays.insert(target.display);
        return true;
    };
    if (swap()) {
        refreshAutoTiling();
    } else {
        // The swap cannot be made: the window stays where it was dropped, out of tiling.
        floatWindow(window);
    }
}

void WindowManager::abandonTileSwap(const TileSwapTarget& target) {
    // The layout still holds the window; only its place on the screen is off. Laid out again, the
    // display puts it back as soon as the pass may run.
    if (tiling_.tiledDisplays.contains(target.display)) tiling_.dirtyDisplays.insert(target.display);
}

void WindowManager::beginDrag(const LentoraWindow& window) {
    // The pass takes the focused window for the user's choice only when it differs from the last
    // focus it saw; the dragged window counts as seen.
    if (auto number = windowNumber(window)) tiling_.lastTiledFocus = number;
}

void WindowManager::finishFloatingDrag(const LentoraWindow& window) {
    if (autoTiling_.isOn()) {
        if (auto number = windowNumber(window)) {
            tiling_.floatingWindows.insert(*number);
            tiling_.preferredPrimaryWindows.erase(*number);
        }
    }
    // The others close the gap the window left.
    refreshAutoTiling();
}

void WindowManager::joinTiling(const LentoraWindow& window, const platform::Screen& screen, std::int64_t index) {
    if (!tileEditsAllowed()) return;
    if (AXReader(accessibility_).boolean(window.el, platform::AXAttribute::fullScreen) == true) return;
    auto number = windowNumber(window);
    if (!number || !screen.displayID) return;
    const std::uint32_t d = *screen.displayID;
    auto tilingMode = mode(d);
    if (!tilingMode) return;
    tiling_.floatingWindows.erase(*number);

    if (d == mainDisplay()) {
        // The joined window becomes the one window of its application the main display prefers.
        std::optional<std::string> bundle;
        if (auto pid = accessibility_.processIdentifier(window.el); pid.ok() && pid.value) {
            if (auto application = workspace_.runningApplication(*pid.value)) bundle = application->bundleIdentifier;
        }
        if (bundle) {
            for (const auto& other : orderedWindows(screen)) {
                auto pid = accessibility_.processIdentifier(other.el);
                auto application = pid.ok() && pid.value ? workspace_.runningApplication(*pid.value) : std::nullopt;
                if (!application || application->bundleIdentifier != bundle) continue;
                if (auto otherNumber = windowNumber(other)) tiling_.preferredPrimaryWindows.erase(*otherNumber);
            }
        }
        tiling_.preferredPrimaryWindows.insert(*number);
    }

    TiledDisplay layout = layoutOrNew(d, screen, *tilingMode);
    std::erase(layout.order, *number);
    // Callers pass a drop index, 0 or the largest integer (the end); a negative one means the front.
    auto position = std::min(static_cast<std::size_t>(std::max<std::int64_t>(index, 0)), layout.order.size());
    layout.order.insert(layout.order.begin() + static_cast<std::ptrdiff_t>(position), *number);
    if (layout.mode.isStack()) layout.stackWeights.clear();
    tiling_.tiledDisplays[d] = layout;
    tiling_.dirtyDisplays.insert(d);
    refreshAutoTiling();
}

void WindowManager::resizeTiledWindow(const LentoraWindow& window, const Rect& from) {
    if (!autoTiling_.isOn()) return;
    auto now = window.frame(accessibility_);
    auto number = windowNumber(window);
    auto screen = window.screen(accessibility_, screens_);
    if (!now || !number || !screen || !screen->displayID) return;
    auto next = planTileResize(tiling_, *screen->displayID, *number, from, *now);
    if (!next) return;
    tiling_ = std::move(*next);
    refreshAutoTiling();
}

} // namespace corvane
