#pragma once

#include "Quillmont/model/StoreFields.h"

#include <functional>
#include <optional>
#include <string>

namespace corvane {

class Gesture;

// The controllers the application delegate owns besides the store and the window manager, as
// its decisions drive them: finger snaps, force click, the trackpads and the typing pause, the
// recognizers' option sets, the synthetic Dock pinch, the window-placement preview and the
// overlays. LiveAppParts holds the program's own; tests record the calls. Main thread.
class AppParts {
public:
    using SnapCallback = std::function<void(int count)>;
    using SnapStatusCallback = std::function<void(const std::optional<std::string>& status)>;

    virtual ~AppParts() = default;

    // Finger snaps: where a heard snap and the listener's status go, and listening on or off.
    virtual void setSnapCallbacks(SnapCallback onSnap, SnapStatusCallback onStatus) = 0;
    virtual void setSnapListening(bool enabled) = 0;

    // Force click's pressure monitors.
    virtual void startPressureMonitors() = 0;
    virtual void removePressureMonitors() = 0;

    // Picks up trackpads that came or went and the built-in-trackpad setting (starting the
    // devices, which sets the store's device count).
    virtual void refreshTrackpadDevices() = 0;
    // Creates or removes the typing monitor per the setting and re-reads secure input.
    virtual void refreshTypingMonitor() = 0;

    // Derives the recognizers' option sets for a profile (none: the desktop).
    virtual void refreshGestureOptions(const std::optional<std::string>& profile, bool restoresDesktop) = 0;
    // The arguments of the last derivation.
    virtual std::optional<std::string> cachedGestureProfileID() const = 0;
    virtual bool cachedDesktopRestore() const = 0;

    // Ends a device's Dock pinch as cancelled, or makes pending finishing steps stale.
    virtual void cancelDockPinch() = 0;
    virtual void hideQuadrantWindowPreview() = 0;

    // The overlays: the action badge, the demo badge, hiding both, and applying the overlay
    // settings to every overlay.
    virtual void showActionFeedback(const std::string& actionTitle) = 0;
    virtual void showDemoGesture(const Gesture& gesture) = 0;
    virtual void hideBadges() = 0;
    virtual void refreshTrackpadOverlay() = 0;
    // The store's fields refreshTrackpadOverlay() applies.
    static constexpr StoreFields overlayFields{StoreField::showDockHoverPreviews, StoreField::showDockBrowserTabs,
                                               StoreField::showTrackpadOverlay, StoreField::moveTrackpadOverlay,
                                               StoreField::showDemoOverlay};
};

} // namespace corvane
