/*
 * Turns a resting gesture into a rectangle on the preview panel. update() finds the action
 * assigned to the gesture, matches its shortcut against a fixed table, measures the focused
 * window, picks a screen and computes the target; a step that yields nothing ends in hide().
 * show() and hide() are the two places that change targetFrame_ and the panel, which keeps both in
 * step and lets repeated calls pass without effect.
 */
#include "Quillmont/shell/QuadrantWindowPreview.h"

#include "Quillmont/actions/Store.h"
#include "Quillmont/windows/AXReader.h"
#include "Quillmont/windows/Geo.h"
#include "Quillmont/windows/LentoraIntegration.h"
#include "Quillmont/windows/LentoraWindow.h"
#include "Quillmont/windows/WindowManager.h"
#include "ZadizezIved/KeyCombo.h"
#include "platform/AXNames.h"
#include "platform/Accessibility.h"
#include "platform/Pointer.h"
#include "platform/Services.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace corvane {

namespace {

using Placement = WindowPlacementPreview::Placement;

// The window manager's placement shortcuts, parsed once, in the order they are compared.
const std::vector<std::pair<KeyCombo, Placement>>& placementShortcuts() {
    // Built on the first call and kept for the life of the process, so later lookups compare
    // combos without parsing the table again.
    static const auto table = [] {
        using Kind = Placement::Kind;
        std::vector<std::pair<std::string, Placement>> texts = {
            {"ctrl+opt+u", {.kind = Kind::quadrant, .quadrant = Gesture::Quadrant::upperLeft}},
            {"ctrl+opt+i", {.kind = Kind::quadrant, .quadrant = Gesture::Quadrant::upperRight}},
            {"ctrl+opt+j", {.kind = Kind::quadrant, .quadrant = Gesture::Quadrant::lowerLeft}},
            {"ctrl+opt+k", {.kind = Kind::quadrant, .quadrant = Gesture::Quadrant::lowerRight}},
        };
        // The side's raw value doubles as the key name in the shortcut, so it has to stay a word
        // that parseKeyCombo understands.
        for (Gesture::Direction side : Gesture::Direction::allCases()) {
            texts.push_back({"ctrl+opt+" + std::string(side.rawValue()), {.kind = Kind::half, .side = side}});
        }
        texts.push_back({"ctrl+opt+return", {.kind = Kind::maximize}});
        texts.push_back({"ctrl+opt+f", {.kind = Kind::fullScreen}});
        texts.push_back({"ctrl+opt+c", {.kind = Kind::center}});
        std::vector<std::pair<KeyCombo, Placement>> parsed;
        // The parse result is dereferenced unchecked: each text above must be a valid combo,
        // including one added later.
        for (const auto& [text, placement] : texts) parsed.emplace_back(*parseKeyCombo(text), placement);
        return parsed;
    }();
    return table;
}

} // namespace

// Members are initialised in the order of their declaration, so scheduler_ is bound before panel_
// takes it.
QuadrantWindowPreview::QuadrantWindowPreview(const platform::Services& services, SnapPreviewView& view)
    : scheduler_(services.requireScheduler()),
      workspace_(services.requireWorkspace()),
      accessibility_(services.requireAccessibility()),
      screens_(services.requireScreens()),
      pointer_(services.requirePointer()),
      preferences_(services.requirePreferences()),
      probes_(services),
      panel_(scheduler_, view, 0) {}

void QuadrantWindowPreview::update(const std::optional<Gesture>& gesture, Store& store) {
    // Read once, so that the gesture profile and the measured window belong to the same
    // application.
    auto frontmost = workspace_.frontmostApplication();
    if (!gesture) {
        hide();
        return;
    }
    auto chosen = placementFor(store.activeGestureAction(gesture->name(), probes_.gestureProfileID(frontmost)));
    // Only a window manager that would carry the shortcut out gets a preview.
    bool carriedOut = store.windowManager().isActive() ||
                      !workspace_.applicationsWithBundleIdentifier(LentoraIntegration::bundleIdentifier).empty();
    if (!chosen || !carriedOut) {
        hide();
        return;
    }
    // Without a frontmost application the window stays empty; a placement can still be previewed,
    // on the screen chosen by the pointer.
    auto window = frontmost ? focusedWindowFrame(*frontmost) : std::nullopt;
    auto on = screen(window);
    auto rect = on ? frame(*chosen, *on, window, WindowManager::gap(preferences_)) : std::nullopt;
    if (!rect) {
        hide();
        return;
    }
    show(*rect);
}

void QuadrantWindowPreview::show(const Rect& rect) {
    // The same target again leaves a running animation alone.
    if (targetFrame_ == rect) return;
    targetFrame_ = rect;
    panel_.show(rect);
}

void QuadrantWindowPreview::hide() {
    // A repeated hide stops here and so does not raise the panel's generation.
    if (!targetFrame_) return;
    // Cleared at once although the panel may still be fading out; otherwise show() would take the
    // same rectangle for one already on display and ignore it.
    targetFrame_.reset();
    panel_.hide();
}

std::optional<Placement> QuadrantWindowPreview::placement(const std::optional<Action>& action) const {
    return placementFor(action);
}

// Comparing parsed combos rather than text lets different spellings of one shortcut match. Text
// that does not parse counts as no placement.
std::optional<Placement> QuadrantWindowPreview::placementFor(const std::optional<Action>& action) {
    if (!action || !action->keys) return std::nullopt;
    auto combo = parseKeyCombo(*action->keys);
    if (!combo) return std::nullopt;
    for (const auto& [shortcut, placement] : placementShortcuts()) {
        if (shortcut == *combo) return placement;
    }
    return std::nullopt;
}

// Works with y growing upward, so the upper cells have the larger y. Maximize and full screen
// ignore the gap and return the screen's own rectangles without rounding.
std::optional<Rect> QuadrantWindowPreview::frame(const Placement& placement, const platform::Screen& screen,
                                                 const std::optional<Rect>& window, double g) {
    using Kind = Placement::Kind;
    const Rect& v = screen.visibleFrame;
    double width = v.width();
    double height = v.height();
    switch (placement.kind) {
    case Kind::maximize:
        return v;
    case Kind::fullScreen:
        return screen.frame;
    case Kind::center: {
        Rect base = window ? *window : v.insetBy(width / 6, height / 6);
        Size size{std::min(base.width(), width), std::min(base.height(), height)};
        return Rect(v.midX() - size.width / 2, v.midY() - size.height / 2, size.width, size.height).integral();
    }
    case Kind::quadrant:
    case Kind::half:
        break;
    }
    // Two cells share the width with three gaps: left, middle and right. For a visible width of
    // 1000 starting at 0 and a gap of 10, w is 485, the left cell covers 10 to 495 and the right
    // one 505 to 990.
    double w = (width - 3 * g) / 2;
    double h = (height - 3 * g) / 2;
    // Written as a negated comparison so that a NaN size is refused as well as zero or less. A
    // height of 30 with a gap of 10 leaves h at 0 and gives no frame.
    if (!(w > 0) || !(h > 0)) return std::nullopt;
    double left = v.minX() + g;
    double right = v.midX() + g / 2;
    double bottom = v.minY() + g;
    double top = v.midY() + g / 2;
    Rect cell;
    if (placement.kind == Kind::quadrant) {
        switch (placement.quadrant) {
        case Gesture::Quadrant::upperLeft:
            cell = Rect(left, top, w, h);
            break;
        case Gesture::Quadrant::upperRight:
            cell = Rect(right, top, w, h);
            break;
        case Gesture::Quadrant::lowerLeft:
            cell = Rect(left, bottom, w, h);
            break;
        case Gesture::Quadrant::lowerRight:
            cell = Rect(right, bottom, w, h);
            break;
        }
    } else {
        // A half spans both cells and the gap between them along one axis, so only the two outer
        // gaps come off: 980 of a width of 1000 with a gap of 10.
        switch (placement.side) {
        case Gesture::Direction::left:
            cell = Rect(left, bottom, w, height - 2 * g);
            break;
        case Gesture::Direction::right:
            cell = Rect(right, bottom, w, height - 2 * g);
            break;
        case Gesture::Direction::up:
            cell = Rect(left, top, width - 2 * g, h);
            break;
        case Gesture::Direction::down:
            cell = Rect(left, bottom, width - 2 * g, h);
            break;
        }
    }
    return cell.integral();
}

std::optional<Rect> QuadrantWindowPreview::focusedWindowFrame(const platform::RunningApplication& application) {
    AXReader reader(accessibility_);
    auto element = accessibility_.applicationElement(application.processIdentifier);
    auto window = reader.element(element, platform::AXAttribute::focusedWindow);
    if (!window) window = reader.element(element, platform::AXAttribute::mainWindow);
    auto list = screens_.screens();
    // The screen list is needed for the conversion below, so an empty one ends the lookup just as
    // a missing window does.
    if (!window || list.empty()) return std::nullopt;
    auto frame = LentoraWindow{*window}.frame(accessibility_);
    if (!frame) return std::nullopt;
    // Accessibility frames count y downward from the top of the primary screen; the rest of the
    // class expects y upward.
    return Geo::toCocoa(*frame, list);
}

std::optional<platform::Screen> QuadrantWindowPreview::screen(const std::optional<Rect>& window) {
    auto list = screens_.screens();
    if (window) {
        // The window is turned back into accessibility coordinates for this lookup. A window that
        // lies on no screen falls through to the pointer.
        if (auto most = Geo::screen(Geo::toAX(*window, list), list)) return most;
    }
    if (auto under = Geo::screen(pointer_.location(), list)) return under;
    return screens_.mainScreen();
}

} // namespace corvane
