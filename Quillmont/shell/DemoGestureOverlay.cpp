/*
 * Keeps two independent displays going through one view: a badge with a one-shot hiding timer, and
 * a touch tracker fed by a repeating timer. Each uses its own state as its on/off mark: dismiss_
 * is set while a badge waits to hide, and lastContactUpdate_ holds a value while the tracker is
 * up. Each tick copies the pipeline's sample under its lock and works on the copy, so the view is
 * called with the lock released.
 */
#include "Quillmont/shell/DemoGestureOverlay.h"

#include <algorithm>
#include <cmath>

namespace corvane {

DemoGestureOverlay::DemoGestureOverlay(Sources sources) : sources_(sources) {}

std::optional<platform::Screen> DemoGestureOverlay::screenUnderPointer(platform::Screens& screens,
                                                                       platform::Pointer& pointer) {
    Point location = pointer.location();
    for (const auto& screen : screens.screens()) {
        if (screen.frame.contains(location)) return screen;
    }
    // The pointer can lie in no frame, and there may be no main screen either; callers then show
    // nothing.
    return screens.mainScreen();
}

Rect DemoGestureOverlay::badgeFrame(const platform::Screen& screen, double height, double bottom) {
    // A visible width of 1440 gives the full 380, while 350 gives 318, which leaves 16 on either
    // side.
    double width = std::min(screen.visibleFrame.width() - badgeSideRoom, maximumBadgeWidth);
    return Rect(screen.frame.midX() - width / 2, screen.visibleFrame.minY() + bottom, width, height);
}

std::string DemoGestureOverlay::fingerCountText(std::int64_t fingers) {
    if (fingers == 1) return "1 finger";
    return std::to_string(fingers) + " fingers";
}

std::optional<Point> DemoGestureOverlay::trackerCentre(const Touch& touch, Size layer) {
    double x = touch.x;
    double y = touch.y;
    // Tested before the clamp, because std::clamp would let a NaN through into the centre.
    if (!std::isfinite(x) || !std::isfinite(y)) return std::nullopt;
    auto place = [](double coordinate, double extent) {
        // On a layer 1440 wide, 0 lands at 35, 0.5 at 0.5 * 1370 + 35 = 720 and 1 at 1405. A layer
        // narrower than 70 has no room left, so each contact sits at 35.
        return std::clamp(coordinate, 0.0, 1.0) * std::max(0.0, extent - 2 * trackerInset) + trackerInset;
    };
    return Point{place(x, layer.width), place(y, layer.height)};
}

std::vector<Rect> DemoGestureOverlay::trackerMarks(const std::vector<OverlayContact>& contacts, Size layer) {
    std::vector<Rect> marks;
    for (const auto& contact : contacts) {
        auto centre = trackerCentre(contact.touch, layer);
        if (!centre) continue;
        constexpr double half = trackerMarkSide / 2;
        marks.emplace_back(centre->x - half, centre->y - half, trackerMarkSide, trackerMarkSide);
    }
    return marks;
}

void DemoGestureOverlay::show(const std::string& actionTitle) {
    showBadge(ActionBadge{actionTitle}, actionBadgeHeight, actionBadgeBottom);
}

void DemoGestureOverlay::showBadge(const Badge& badge, double height, double bottom) {
    auto screen = screenUnderPointer(sources_.screens, sources_.pointer);
    // Without a screen the badge already up and its pending hiding stay as they are.
    if (!screen) return;
    sources_.view.showBadge(badge, badgeFrame(*screen, height, bottom));
    // A new badge replaces the one shown and restarts the time until hiding.
    dismiss_.cancel();
    dismiss_ = sources_.scheduler.after(hideDelay,
                                        lifetime_.guard([](DemoGestureOverlay& overlay) { overlay.hideBadge(); }));
}

void DemoGestureOverlay::hideBadge() {
    // Both the timer and direct callers end here; clearing dismiss_ makes a second call do
    // nothing.
    if (!dismiss_) return;
    dismiss_.cancel();
    dismiss_ = {};
    sources_.view.hideBadge();
}

void DemoGestureOverlay::setTrackingEnabled(bool enabled) {
    if (enabled && !trackingTimer_) {
        trackingTimer_ = sources_.scheduler.every(trackerInterval, lifetime_.guard([](DemoGestureOverlay& overlay) {
            overlay.updateTracker();
        }));
    } else if (!enabled && trackingTimer_) {
        trackingTimer_.invalidate();
        trackingTimer_ = {};
        // No tick will come to take the tracker down once the timer is gone, so it is hidden here.
        hideTracker();
    }
}

void DemoGestureOverlay::updateTracker() {
    TrackpadOverlaySample sample;
    {
        // Only the copy happens under the lock; a tick with nothing new copies nothing.
        auto state = sources_.pipeline.lock();
        if (lastContactUpdate_ && *lastContactUpdate_ == state->overlaySample.updatedAt) return;
        sample = state->overlaySample;
    }

    std::vector<OverlayContact> contacts;
    if (sample.isTouching) {
        std::copy_if(sample.contacts.begin(), sample.contacts.end(), std::back_inserter(contacts),
                     [](const OverlayContact& contact) { return contact.accepted; });
    }
    if (contacts.empty()) {
        hideTracker();
        return;
    }
    // The contacts go in before the layer is first shown, so it appears with the current marks.
    sources_.view.setTrackerContacts(contacts);
    if (!lastContactUpdate_) {
        // It appears on the screen under the pointer and stays there until it hides; without
        // a screen it tries again on the next tick.
        auto screen = screenUnderPointer(sources_.screens, sources_.pointer);
        if (!screen) return;
        sources_.view.showTracker(screen->frame);
    }
    // Recorded only after the drawing succeeded; set any earlier, a tick without a screen would
    // mark the tracker as shown.
    lastContactUpdate_ = sample.updatedAt;
}

void DemoGestureOverlay::hideTracker() {
    if (!lastContactUpdate_) return;
    // Clearing the time also makes the next touch pick its screen afresh.
    lastContactUpdate_.reset();
    sources_.view.setTrackerContacts({});
    sources_.view.hideTracker();
}

} // namespace corvane
