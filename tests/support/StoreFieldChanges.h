#pragma once

#include "Quillmont/actions/Store.h"
#include "Quillmont/model/SavedWindowLayout.h"

#include <functional>
#include <vector>

namespace corvane {

// One change of an observable field of the store, away from its value at creation.
struct StoreFieldChange {
    StoreField field;
    std::function<void(Store&)> make;
};

// A change of every observable field, for tests of which fields a part of the program shows or
// derives something from: applied one after the other, each changes what it can show. The
// assignments are saved, so the configuration's folder must exist. Of the menu's first line, the
// configuration error hides the sleep report, which hides the trackpads and the last gesture:
// those come last, in that order. The overlay's movability comes before the overlay switch,
// which sets it too.
inline std::vector<StoreFieldChange> storeFieldChanges() {
    using F = StoreField;
    SavedWindowLayout layout;
    layout.name = "Work";
    return {
        {F::actions,
         [](Store& s) {
             (void)s.save({{"1-tap", Action{.keys = "cmd+k"}}});
         }},
        {F::deviceCount, [](Store& s) { s.setDeviceCount(2); }},
        {F::lastGesture, [](Store& s) { s.setLastGesture("3-swipe-left"); }},
        {F::isAutoScrolling, [](Store& s) { s.setIsAutoScrolling(true); }},
        {F::autoScrollStatus, [](Store& s) { s.setAutoScrollStatus("No scroll bar."); }},
        {F::gesturesPaused, [](Store& s) { s.setGesturesPaused(true); }},
        {F::showGestureFeedback, [](Store& s) { s.setShowGestureFeedback(true); }},
        {F::gestureHaptics, [](Store& s) { s.setGestureHaptics(true); }},
        {F::gestureHapticPulses, [](Store& s) { s.setGestureHapticPulses(2); }},
        {F::savedWindowLayouts, [layout](Store& s) { s.setSavedWindowLayouts({layout}); }},
        {F::lentoraEnabled, [](Store& s) { s.setLentoraEnabled(false); }},
        {F::lentoraAutoTile, [](Store& s) { s.setLentoraAutoTile(true); }},
        {F::lentoraAutoTileSecondary, [](Store& s) { s.setLentoraAutoTileSecondary(true); }},
        {F::lentoraPrimaryTilingStyle, [](Store& s) { s.setLentoraPrimaryTilingStyle(PrimaryTilingStyle::quadrants); }},
        {F::lentoraPrimaryLimit, [](Store& s) { s.setLentoraPrimaryLimit(3); }},
        {F::lentoraSecondaryRows, [](Store& s) { s.setLentoraSecondaryRows(3); }},
        {F::lentoraSecondaryColumns, [](Store& s) { s.setLentoraSecondaryColumns(5); }},
        {F::lentoraStatus, [](Store& s) { s.setLentoraStatus("Lentora integration is off."); }},
        {F::listenForSnaps, [](Store& s) { s.setListenForSnaps(true); }},
        {F::snapStatus, [](Store& s) { s.setSnapStatus("Microphone access was denied."); }},
        {F::moveTrackpadOverlay, [](Store& s) { s.setMoveTrackpadOverlay(true); }},
        {F::showTrackpadOverlay, [](Store& s) { s.setShowTrackpadOverlay(true); }},
        {F::showDockHoverPreviews, [](Store& s) { s.setShowDockHoverPreviews(true); }},
        {F::showDockBrowserTabs, [](Store& s) { s.setShowDockBrowserTabs(true); }},
        {F::showDemoOverlay, [](Store& s) { s.setShowDemoOverlay(true); }},
        {F::showQuadrantWindowPreview, [](Store& s) { s.setShowQuadrantWindowPreview(false); }},
        {F::isShortcutLoopRunning, [](Store& s) { s.setIsShortcutLoopRunning(true); }},
        {F::flashing, [](Store& s) { s.setFlashing("3-swipe-left"); }},
        {F::animateSystemPinches, [](Store& s) { s.setAnimateSystemPinches(false); }},
        {F::pauseGesturesWhileTyping, [](Store& s) { s.setPauseGesturesWhileTyping(false); }},
        {F::typingMonitorAvailable, [](Store& s) { s.setTypingMonitorAvailable(true); }},
        {F::palmDetection, [](Store& s) { s.setPalmDetection(false); }},
        {F::edgeDetection, [](Store& s) { s.setEdgeDetection(true); }},
        {F::swipeDistance, [](Store& s) { s.setSwipeDistance(0.2); }},
        {F::sleepStatus, [](Store& s) { s.setSleepStatus("Music is keeping the Mac awake."); }},
        {F::configError, [](Store& s) { s.setConfigError("The file is damaged."); }},
    };
}

} // namespace corvane
