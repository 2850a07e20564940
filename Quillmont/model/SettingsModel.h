#pragma once

#include "Quillmont/model/Action.h"
#include "Quillmont/model/ActionKind.h"
#include "Quillmont/model/AutoTilingOptions.h"
#include "Quillmont/model/SavedWindowLayout.h"
#include "Quillmont/model/StoreFields.h"
#include "ZadizezIved/Gesture.h"
#include "ZadizezIved/Recognizer.h"
#include "ZadizezIved/Result.h"
#include "ZadizezIved/Signal.h"
#include "platform/Defaults.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

namespace platform {
class Diagnostics;
class Files;
class Workspace;
struct Services;
}

// The program's one observable model: every user setting, the gesture assignments, the status
// texts the settings window and the status menu show, and the run-time state of the features
// that act on gestures. It lies below every feature; the action dispatcher (Store, in actions/)
// extends it with performing gestures and running their actions. Main thread only.
//
// Observers hear of every assignment of an observable field before the field changes (also when
// the new value equals the old one), so they can queue work that reads the new state later.
// Persistent settings are written to the standard user defaults under their own name on every
// assignment and read back once, when the store is created.
//
// The header is in sections, one per feature; a feature that adds members to the model adds its
// own section.
class SettingsModel {
public:
    // ---- Creation and observation ------------------------------------------------------------

    // The observable fields, in declaration order, and sets of them (see StoreFields.h).
    using Field = StoreField;
    using Fields = StoreFields;
    static constexpr std::size_t fieldCount = storeFieldCount;
    // The field's property name; a persistent setting's user-defaults key is this name.
    static std::string_view name(Field field);

    // Reads every persistent setting from the standard user defaults of the services, and the
    // saved window layouts (those that do not decode are named in the window manager's log).
    explicit SettingsModel(const platform::Services& services);
    virtual ~SettingsModel();
    SettingsModel(const SettingsModel&) = delete;
    SettingsModel& operator=(const SettingsModel&) = delete;

    // Calls the observer with the field before each assignment of an observable field.
    Connection observeWillChange(std::function<void(Field)> observer);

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
    // Minimum travel of a swipe, as a fraction of the trackpad. Each assignment also goes to
    // swipeDistanceAssigned() (where the dispatcher hands it to the gesture pipeline); reading
    // it at creation does not.
    double swipeDistance() const { return swipeDistance_; }
    void setSwipeDistance(double value);

    // The swipe distance used when none, or no usable one, is stored.
    static constexpr double defaultSwipeDistance = Recognizer::defaultSwipeDistance;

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

    // ---- Assignments and the configuration file ---------------------------------------------

    // Assignment key → action (see ConfigurationFile for the keys). Observable; replaced as a
    // whole by loading and saving.
    using ActionMap = std::map<std::string, Action>;
    const ActionMap& actions() const { return actions_; }

    // Quillmont/config.json in the application-support folder: ~/Library/Application Support,
    // or $XDG_CONFIG_HOME on a Linux host.
    const std::filesystem::path& configURL() const { return configURL_; }

    // Loads the configuration file, writing the default one first when there is none (the
    // default assignments of a Mac or, on a Linux desktop, their Linux counterparts). A file
    // that does not load keeps the previous assignments, sets configError (also printed) and
    // refuses edits until a load or save succeeds.
    void reload();
    // The filtered assignments of a file.
    Result<ActionMap> loadConfiguration(const std::filesystem::path& url);
    // Writes the whole map to the configuration file; only then it becomes the assignments.
    Status save(ActionMap actions);
    // The file form of a map: pretty-printed with keys sorted at every level.
    static std::string encoded(const ActionMap& actions);

    // Assigns one key, or clears it (a key with a built-in default keeps an empty record, so it
    // stays cleared), and saves. Nothing while the file failed to load; a failed save sets
    // configError and leaves the assignments as they were.
    void set(std::optional<Action> action, const std::string& key);

    // Bundle identifiers of the applications that have a profile.
    std::set<std::string> gestureProfileIDs() const;
    // Whether gestureProfileIDs() names this application; a lookup, not a scan.
    bool hasGestureProfile(const std::string& bundleID) const;
    // The profile's assignments by gesture name (its marker is not one).
    ActionMap gestureOverrides(const std::string& bundleID) const;
    // Stores the assignments into the profile, keeping its other assignments, and saves.
    // Refused while the file failed to load.
    Status pasteGestureOverrides(const ActionMap& overrides, const std::string& bundleID);
    // Writes the assignments to another file, naming the bundle of every application given only
    // by its path. Refused while the file failed to load.
    Status exportConfiguration(const std::filesystem::path& url);
    // Merges a file's assignments into the current ones (its keys replace, others stay) and
    // saves. When the configuration file failed to load, it is first kept beside itself as
    // "config.json.bak" (replacing an older one), since the import overwrites it.
    Status importConfiguration(const std::filesystem::path& url);

    // The error of operations refused while the configuration file failed to load.
    static Error corruptFileError();

    // ---- Resolving a gesture -----------------------------------------------------------------

    // The global assignment of a gesture (or any key): its entry, else its built-in default.
    std::optional<Action> action(const std::string& key) const;
    // What a gesture runs with the profile of this application (none: the desktop) frontmost.
    std::optional<Action> activeGestureAction(const std::string& gesture,
                                              const std::optional<std::string>& bundleID) const;

    // Resolves many gestures for one profile, each as activeGestureAction() does, for callers
    // that go through a list of gestures: whether the application has a profile is asked at most
    // once, and the lookup keys are built in buffers kept from one gesture to the next. It
    // refers to the store, whose assignments must not change while it is in use.
    class Resolver {
    public:
        Resolver(const SettingsModel& store, const std::optional<std::string>& bundleID);

        // The action the gesture runs in this profile, or null. It points into the store's
        // assignments (or at a built-in default) and stays valid while they do not change.
        const Action* activeAction(const Gesture& gesture) const;
        const Action* activeAction(std::string_view gesture) const;

    private:
        // `hasDefault`: the gesture has a built-in default (the pinches that open the launcher).
        const Action* activeAction(std::string_view gesture, bool hasDefault) const;
        const Action* globalAction(std::string_view gesture, bool hasDefault) const;

        const SettingsModel& store_;
        std::optional<std::string> bundleID_;
        mutable std::optional<bool> hasProfile_;
        // "app-gesture:" + bundle identifier + ":", then the gesture's name.
        mutable std::string profileKey_;
        std::size_t prefixLength_ = 0;
        mutable std::string globalKey_;
    };
    // Whether a global assignment of this kind also runs inside applications.
    static bool appliesInsideApplications(ActionKind kind);
    // The system's app launcher: the first of Apps.app and Launchpad.app that exists. Looked
    // up once.
    const std::optional<std::string>& appsLauncherPath() const;

    // ---- Tiling settings bridge -------------------------------------------------------------

    // The six tiling settings as the window manager takes them, read now.
    AutoTilingOptions autoTilingOptions() const;

protected:
    // Called after each assignment of the swipe distance, with the new value.
    virtual void swipeDistanceAssigned(double value);

private:
    // Tells the observers that the field is about to change.
    void announce(Field field);
    // Announces the change, then assigns.
    template <typename T>
    void assign(Field field, T& member, T value);
    // Assigns the setting's field, then writes the setting (see SettingsTable.h).
    template <typename Setting, typename T>
    void assignPersistent(const Setting& setting, T& member, T value);
    void setActions(ActionMap value);

    void readSettings();
    std::optional<Action> defaultAction(std::string_view key) const;

    platform::Defaults defaults_;
    platform::Files& files_;
    platform::Diagnostics& diagnostics_;
    platform::Workspace& workspace_;
    const std::filesystem::path configURL_;
    // What a first launch writes: the default assignments for the desktop the program runs on.
    const std::string_view defaultConfiguration_;
    mutable std::optional<std::optional<std::string>> appsLauncherPath_;
    Signal<Field> willChange_;

    // Fields in declaration order.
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
    // The last load succeeded, or a save has succeeded since.
    bool configLoaded_ = false;
};

} // namespace corvane
