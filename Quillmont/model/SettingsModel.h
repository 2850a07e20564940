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
#include <type_traits>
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
    // What a getter gives: a small value itself, anything else by reference.
    template <typename T>
    using Returned = std::conditional_t<std::is_trivially_copyable_v<T>, T, const T&>;

    // Reads every persistent setting from the standard user defaults of the services, and the
    // saved window layouts (those that do not decode are named in the window manager's log).
    explicit SettingsModel(const platform::Services& services);
    virtual ~SettingsModel();
    SettingsModel(const SettingsModel&) = delete;
    SettingsModel& operator=(const SettingsModel&) = delete;

    // Calls the observer with the field before each assignment of an observable field.
    Connection observeWillChange(std::function<void(Field)> observer);

    // ---- Settings (persistent) ---------------------------------------------------------------

    // A getter and a setter for each row of StoreSettings.h: `name()` and `setName(value)`.
    // Assigning announces the field, keeps the value and writes it in its stored form; the
    // integer settings are written as assigned, their ranges apply when read back. Saved window
    // layouts are assigned and stored as a whole list; turning the overlay on or off also makes
    // it movable or not; each assignment of the swipe distance also goes to
    // swipeDistanceAssigned() (where the dispatcher hands it to the gesture pipeline), while
    // reading it at creation does not.
#define CORVANE_SETTINGS_MODEL_ACCESSORS(name, Name, Kept, ...) \
    Returned<Kept> name() const { return name##_; }             \
    void set##Name(Kept value);
    CORVANE_STORE_SETTINGS(CORVANE_SETTINGS_MODEL_ACCESSORS)
#undef CORVANE_SETTINGS_MODEL_ACCESSORS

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
    // Announces the field of the setting's entry (see SettingsTable.h), assigns it and writes it.
    template <const auto& entry, typename T>
    void assignSetting(T& member, T value);
    void setActions(ActionMap value);

    // At creation, once every setting has read its own entry: what some read or write besides.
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

    // The settings, each read from its entry when the model is created.
#define CORVANE_SETTINGS_MODEL_MEMBER(name, Name, Kept, ...) Kept name##_;
    CORVANE_STORE_SETTINGS(CORVANE_SETTINGS_MODEL_MEMBER)
#undef CORVANE_SETTINGS_MODEL_MEMBER
    // The state.
    ActionMap actions_;
    std::optional<std::string> configError_;
    std::optional<std::string> sleepStatus_;
    std::int64_t deviceCount_ = 0;
    bool isAutoScrolling_ = false;
    std::optional<std::string> autoScrollStatus_;
    bool gesturesPaused_ = false;
    std::string lentoraStatus_;
    std::optional<std::string> snapStatus_;
    bool moveTrackpadOverlay_ = false;
    bool isShortcutLoopRunning_ = false;
    std::optional<std::string> lastGesture_;
    std::optional<std::string> flashing_;
    bool typingMonitorAvailable_ = false;
    // The last load succeeded, or a save has succeeded since.
    bool configLoaded_ = false;
};

} // namespace corvane
