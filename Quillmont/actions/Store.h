#pragma once

#include "Quillmont/actions/Action.h"
#include "Quillmont/windows/AutoTilingOptions.h"
#include "Quillmont/windows/SavedWindowLayout.h"
#include "Quillmont/windows/WindowManager.h"
#include "ZadizezIved/Signal.h"
#include "platform/Defaults.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class GesturePipeline;

namespace platform {
struct Services;
}

// The program's one observable model: every user setting, the gesture assignments, the status
// texts the settings window and the status menu show, and the run-time state of the features
// that act on gestures. Main thread only.
//
// Observers hear of every assignment of an observable field before the field changes (also when
// the new value equals the old one), so they can queue work that reads the new state later.
// Persistent settings are written to the standard user defaults under their own name on every
// assignment and read back once, when the store is created.
//
// The header is in sections, one per feature; a feature that adds members to the store adds its
// own section (large behaviour goes into a component class the store owns).
class Store final {
public:
    // ---- Creation and observation ------------------------------------------------------------

    // The observable fields, in declaration order.
    enum class Field {
        actions,
        configError,
        sleepStatus,
        deviceCount,
        isAutoScrolling,
        autoScrollStatus,
        gesturesPaused,
        showGestureFeedback,
        gestureHaptics,
        gestureHapticPulses,
        savedWindowLayouts,
        lentoraEnabled,
        lentoraAutoTile,
        lentoraAutoTileSecondary,
        lentoraPrimaryTilingStyle,
        lentoraPrimaryLimit,
        lentoraSecondaryRows,
        lentoraSecondaryColumns,
        lentoraStatus,
        listenForSnaps,
        snapStatus,
        showTrackpadOverlay,
        showDockHoverPreviews,
        showDockBrowserTabs,
        showDemoOverlay,
        moveTrackpadOverlay,
        showQuadrantWindowPreview,
        isShortcutLoopRunning,
        lastGesture,
        flashing,
        animateSystemPinches,
        pauseGesturesWhileTyping,
        typingMonitorAvailable,
        palmDetection,
        edgeDetection,
        swipeDistance,
    };
    static constexpr std::size_t fieldCount = static_cast<std::size_t>(Field::swipeDistance) + 1;
    // The field's property name; a persistent setting's user-defaults key is this name.
    static std::string_view name(Field field);

    // The store built from the installed platform services and the program's gesture pipeline,
    // created on first use.
    static Store& shared();
    // A store of its own over the given services and pipeline (tests build one on a simulated
    // desktop). Reads every persistent setting from the standard user defaults.
    Store(const platform::Services& services, GesturePipeline& pipeline);
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // Calls the observer with the field before each assignment of an observable field.
    Connection observeWillChange(std::function<void(Field)> observer);
    // Calls the observer with each newly assigned last gesture, as it is assigned.
    Connection observeLastGesture(std::function<void(const std::optional<std::string>&)> observer);

    // ---- Settings (persistent) ---------------------------------------------------------------

    bool showGestureFeedback() const { return showGestureFeedback_; }
    void setShowGestureFeedback(bool value);
    bool gestureHaptics() const { return gestureHaptics_; }
    void setGestureHaptics(bool value);
    // 1 or 2 pulses per action (any other stored value reads as 1 at the next launch).
    std::int64_t gestureHapticPulses() const { return gestureHapticPulses_; }
    void setGestureHapticPulses(std::int64_t value);

    // Saved window layouts; assigning stores the whole list.
    const std::vector<SavedWindowLayout>& savedWindowLayouts() const { return savedWindowLayouts_; }
    void setSavedWindowLayouts(std::vector<SavedWindowLayout> value);


    bool lentoraEnabled() const { return lentoraEnabled_; }
    void setLentoraEnabled(bool value);
    bool lentoraAutoTile() const { return lentoraAutoTile_; }
    void setLentoraAutoTile(bool value);
    bool lentoraAutoTileSecondary() const { return lentoraAutoTileSecondary_; }
    void setLentoraAutoTileSecondary(bool value);
    PrimaryTilingStyle lentoraPrimaryTilingStyle() const { return lentoraPrimaryTilingStyle_; }
    void setLentoraPrimaryTilingStyle(PrimaryTilingStyle value);
    // The integer settings are written as assigned; their ranges apply when read back.
    std::int64_t lentoraPrimaryLimit() const { return lentoraPrimaryLimit_; }
    void setLentoraPrimaryLimit(std::int64_t value);
    std::int64_t lentoraSecondaryRows() const { return lentoraSecondaryRows_; }
    void setLentoraSecondaryRows(std::int64_t value);
    std::int64_t lentoraSecondaryColumns() const { return lentoraSecondaryColumns_; }
    void setLentoraSecondaryColumns(std::int64_t value);

    bool listenForSnaps() const { return listenForSnaps_; }
    void setListenForSnaps(bool value);
    // Turning the overlay on or off also makes it movable or not.
    bool showTrackpadOverlay() const { return showTrackpadOverlay_; }
    void setShowTrackpadOverlay(bool value);
    bool showDockHoverPreviews() const { return showDockHoverPreviews_; }
    void setShowDockHoverPreviews(bool value);
    bool showDockBrowserTabs() const { return showDockBrowserTabs_; }
    void setShowDockBrowserTabs(bool value);
    bool showDemoOverlay() const { return showDemoOverlay_; }
    void setShowDemoOverlay(bool value);
    bool showQuadrantWindowPreview() const { return showQuadrantWindowPreview_; }
    void setShowQuadrantWindowPreview(bool value);

    bool animateSystemPinches() const { return animateSystemPinches_; }
    void setAnimateSystemPinches(bool value);
    bool pauseGesturesWhileTyping() const { return pauseGesturesWhileTyping_; }
    void setPauseGesturesWhileTyping(bool value);
    bool palmDetection() const { return palmDetection_; }
    void setPalmDetection(bool value);
    bool edgeDetection() const { return edgeDetection_; }
    void setEdgeDetection(bool value);
    // Minimum travel of a swipe, as a fraction of the trackpad. Assigning also hands the value
    // to the gesture pipeline (under its lock); creating the store does not.
    double swipeDistance() const { return swipeDistance_; }
    void setSwipeDistance(double value);

    // The swipe distance used when none, or no usable one, is stored.
    static constexpr double defaultSwipeDistance = 0.12;

    // ---- Status and run-time state (observable, not persisted) -------------------------------

    const std::optional<std::string>& configError() const { return configError_; }
    void setConfigError(std::optional<std::string> value);
    const std::optional<std::string>& sleepStatus() const { return sleepStatus_; }
    void setSleepStatus(std::optional<std::string> value);
    std::int64_t deviceCount() const { return deviceCount_; }
    void setDeviceCount(std::int64_t value);
    bool isAutoScrolling() const { return isAutoScrolling_; }
    void setIsAutoScrolling(bool value);
    const std::optional<std::string>& autoScrollStatus() const { return autoScrollStatus_; }
    void setAutoScrollStatus(std::optional<std::string> value);
    // Set by the status menu's pause command; the typing pause does not touch it.
    bool gesturesPaused() const { return gesturesPaused_; }
    void setGesturesPaused(bool value);
    const std::string& lentoraStatus() const { return lentoraStatus_; }
    void setLentoraStatus(std::string value);
    const std::optional<std::string>& snapStatus() const { return snapStatus_; }
    void setSnapStatus(std::optional<std::string> value);
    bool moveTrackpadOverlay() const { return moveTrackpadOverlay_; }
    void setMoveTrackpadOverlay(bool value);
    bool isShortcutLoopRunning() const { return isShortcutLoopRunning_; }
    void setIsShortcutLoopRunning(bool value);
    const std::optional<std::string>& lastGesture() const { return lastGesture_; }
    void setLastGesture(std::optional<std::string> value);
    const std::optional<std::string>& flashing() const { return flashing_; }
    void setFlashing(std::optional<std::string> value);
    bool typingMonitorAvailable() const { return typingMonitorAvailable_; }
    void setTypingMonitorAvailable(bool value);


    // Shows an action's label in the action badge; set once by the application delegate.
    using GestureFeedback = std::function<void(const std::string& label)>;
    const GestureFeedback& onGestureFeedback() const { return onGestureFeedback_; }
    void setOnGestureFeedback(GestureFeedback callback) { onGestureFeedback_ = std::move(callback); }

    // Windows the minimize-all action minimized, for a later repopulation to bring back.
    std::vector<WindowManager::MinimizedWindow>& windowsMinimizedByCorvane() { return windowsMinimizedByCorvane_; }

    // ---- Assignments (observable) ------------------------------------------------------------

    using ActionMap = std::map<std::string, Action>;
    const ActionMap& actions() const { return actions_; }

private:
    // Announces the change, then assigns.
    template <typename T>
    void assign(Field field, T& member, T value);
    // Assigns, then writes the setting under its own name.
    template <typename T>
    void assignPersistent(Field field, T& member, T value);
    void setActions(ActionMap value);

    void readSettings();

    platform::Defaults defaults_;
    GesturePipeline& pipeline_;
    Signal<Field> willChange_;
    Signal<const std::optional<std::string>&> lastGestureChanged_;

    // Fields in declaration order.
    std::vector<WindowManager::MinimizedWindow> windowsMinimizedByCorvane_;
    ActionMap actions_;
    std::optional<std::string> configError_;
    std::optional<std::string> sleepStatus_;
    std::int64_t deviceCount_ = 0;
    bool isAutoScrolling_ = false;
    std::optional<std::string> autoScrollStatus_;
    bool gesturesPaused_ = false;
    bool showGestureFeedback_ = false;
    bool gestureHaptics_ = false;
    std::int64_t gestureHapticPulses_ = 1;
    std::vector<SavedWindowLayout> savedWindowLayouts_;
    GestureFeedback onGestureFeedback_;
    bool lentoraEnabled_ = true;
    bool lentoraAutoTile_ = false;
    bool lentoraAutoTileSecondary_ = false;
    PrimaryTilingStyle lentoraPrimaryTilingStyle_ = PrimaryTilingStyle::mainLeft;
    std::int64_t lentoraPrimaryLimit_ = 4;
    std::int64_t lentoraSecondaryRows_ = 2;
    std::int64_t lentoraSecondaryColumns_ = 4;
    std::string lentoraStatus_;
    bool listenForSnaps_ = false;
    std::optional<std::string> snapStatus_;
    bool showTrackpadOverlay_ = false;
    bool showDockHoverPreviews_ = false;
    bool showDockBrowserTabs_ = false;
    bool showDemoOverlay_ = false;
    bool moveTrackpadOverlay_ = false;
    bool showQuadrantWindowPreview_ = true;
    bool isShortcutLoopRunning_ = false;
    std::optional<std::string> lastGesture_;
    std::optional<std::string> flashing_;
    bool animateSystemPinches_ = true;
    bool pauseGesturesWhileTyping_ = true;
    bool typingMonitorAvailable_ = false;
    bool palmDetection_ = true;
    bool edgeDetection_ = false;
    double swipeDistance_ = defaultSwipeDistance;
};
