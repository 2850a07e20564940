#pragma once

#include "Quillmont/input/GesturePipeline.h"
#include "Quillmont/shell/DemoOverlayView.h"
#include "ZadizezIved/Lifetime.h"
#include "ZadizezIved/Units.h"
#include "platform/Pointer.h"
#include "platform/Scheduler.h"
#include "platform/Screens.h"

#include <cstdint>
#include <optional>
#include <string>

namespace corvane {

// Badges that say what just happened, and the touch tracker that shows where the fingers rest:
// the action badge (a dark capsule naming the action a gesture ran), the demo badge (a larger
// card naming each recognised gesture) and, while demo mode is on, a transparent layer over the
// screen with a ring and a dot for every accepted finger. A badge hides 1.6 s after the most
// recent one; the tracker ticks 60 times a second and redraws only when the pipeline's overlay
// sample changed. Main thread.
class DemoGestureOverlay {
public:
    struct Sources {
        platform::Scheduler& scheduler;
        platform::Screens& screens;
        platform::Pointer& pointer;
        GesturePipeline& pipeline;
        DemoOverlayView& view;
    };

    static constexpr Seconds hideDelay = 1.6;
    static constexpr Seconds trackerInterval = 1.0 / 60;
    static constexpr Points maximumBadgeWidth = 380;
    // The badge keeps 16 points from either side of a narrow screen.
    static constexpr Points badgeSideRoom = 32;
    static constexpr Points actionBadgeHeight = 44;
    static constexpr Points actionBadgeBottom = 54;
    static constexpr Points demoBadgeHeight = 86;
    // The demo badge stands above the action badge while both are shown.
    static constexpr Points demoBadgeBottomAboveFeedback = 108;
    static constexpr Points demoBadgeBottom = 54;
    // The tracker keeps the centres this far from every edge of the screen.
    static constexpr Points trackerInset = 35;
    // A contact's ring on the tracker, and the square its drawing covers: the ring with its
    // 7-point outline and a point for smoothing.
    static constexpr Points trackerRingSide = 58;
    static constexpr Points trackerMarkSide = 68;

    explicit DemoGestureOverlay(Sources sources);
    DemoGestureOverlay(const DemoGestureOverlay&) = delete;
    DemoGestureOverlay& operator=(const DemoGestureOverlay&) = delete;

    // Shows the action badge for a performed action's label.
    void show(const std::string& actionTitle);
    // Shows the badge `height` points high, `bottom` points above the bottom of the visible
    // frame of the screen under the pointer, and schedules its hiding (restarting the 1.6 s).
    void showBadge(const Badge& badge, double height, double bottom);
    // Hides a badge whose hiding is pending; nothing otherwise.
    void hideBadge();

    // Starts or stops the touch tracker.
    void setTrackingEnabled(bool enabled);
    // One tick of the tracker.
    void updateTracker();
    void hideTracker();

    bool isBadgePending() const { return static_cast<bool>(dismiss_); }
    bool isTrackingEnabled() const { return static_cast<bool>(trackingTimer_); }
    bool isTrackerShown() const { return lastContactUpdate_.has_value(); }

    // The screen under the pointer: the first whose frame contains it, else the main screen.
    static std::optional<platform::Screen> screenUnderPointer(platform::Screens& screens, platform::Pointer& pointer);
    // Where a badge of that height and bottom offset sits on a screen.
    static Rect badgeFrame(const platform::Screen& screen, double height, double bottom);
    // The demo badge's second line: "1 finger", "3 fingers".
    static std::string fingerCountText(std::int64_t fingers);
    // The centre of a contact on a tracker layer of the given size, from the layer's bottom-left
    // corner; none for a contact whose coordinates are not finite. Coordinates are clamped to
    // 0...1 and kept 35 points from every edge.
    static std::optional<Point> trackerCentre(const Touch& touch, Size layer);
    // The squares (layer coordinates, as trackerCentre) that the contacts' drawings cover: what
    // must be drawn again when they appear, move or go.
    static std::vector<Rect> trackerMarks(const std::vector<OverlayContact>& contacts, Size layer);

private:
    Sources sources_;
    // The pending hiding of the badge; empty while none is scheduled.
    platform::WorkItem dismiss_;
    platform::Timer trackingTimer_;
    // The sample time the tracker last drew; none while it is hidden.
    std::optional<double> lastContactUpdate_;
    Lifetime<DemoGestureOverlay> lifetime_{*this};
};

} // namespace corvane
