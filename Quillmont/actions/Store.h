#pragma once

#include "Quillmont/actions/Action.h"
#include "Quillmont/actions/ActionKind.h"
#include "Quillmont/actions/ShortcutLoop.h"
#include "Quillmont/actions/StoreFields.h"
#include "Quillmont/actions/SystemProbes.h"
#include "Quillmont/windows/AutoTilingOptions.h"
#include "Quillmont/windows/SavedWindowLayout.h"
#include "Quillmont/windows/WindowManager.h"
#include "ZadizezIved/Gesture.h"
#include "ZadizezIved/Recognizer.h"
#include "ZadizezIved/Result.h"
#include "ZadizezIved/Signal.h"
#include "platform/Defaults.h"
#include "platform/MultitouchDevice.h"
#include "platform/Scheduler.h"
#include "platform/Services.h"
#include "platform/Workspace.h"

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

class ActionFeedback;
class ActionRunner;
class AllApplications;
class AutoScroller;
class GesturePerformer;
class GesturePipeline;
class KeyPoster;
class PinOnTop;
class SystemActions;

namespace platform {
class Accessibility;
class Diagnostics;
class Files;
class Workspace;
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

    // The observable fields, in declaration order, and sets of them (see StoreFields.h).
    using Field = StoreField;
    using Fields = StoreFields;
    static constexpr std::size_t fieldCount = storeFieldCount;
    // The field's property name; a persistent setting's user-defaults key is this name.
    static std::string_view name(Field field);

    // A store of its own over the given services and pipeline (tests build one on a simulated
    // desktop). Reads every persistent setting from the standard user defaults. Window actions
    // go to the given window manager and frozen-window controller; without them, to ones of the
    // store's own on the same services, made on first use.
    Store(const platform::Services& services, GesturePipeline& pipeline);
    Store(const platform::Services& services, GesturePipeline& pipeline, WindowManager& windowManager,
          PinOnTop& pinOnTop);
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // Calls the observer with the field before each assignment of an observable field.
    Connection observeWillChange(std::function<void(Field)> observer);
    // Calls the observer with each recognized gesture performed, as it becomes the last gesture
    // (not while gestures are paused). Finger snaps are no gestures and are not reported.
    Connection observePerformedGesture(std::function<void(const Gesture&)> observer);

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

    // Shows an action's label in the action badge; set once by the application delegate.
    using GestureFeedback = std::function<void(const std::string& label)>;
    const GestureFeedback& onGestureFeedback() const { return onGestureFeedback_; }
    void setOnGestureFeedback(GestureFeedback callback) { onGestureFeedback_ = std::move(callback); }

    // Windows the minimize-all action minimized, for a later repopulation to bring back.
    std::vector<WindowManager::MinimizedWindow>& windowsMinimizedByCorvane() { return windowsMinimizedByCorvane_; }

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
        Resolver(const Store& store, const std::optional<std::string>& bundleID);

        // The action the gesture runs in this profile, or null. It points into the store's
        // assignments (or at a built-in default) and stays valid while they do not change.
        const Action* activeAction(const Gesture& gesture) const;
        const Action* activeAction(std::string_view gesture) const;

    private:
        // `hasDefault`: the gesture has a built-in default (the pinches that open the launcher).
        const Action* activeAction(std::string_view gesture, bool hasDefault) const;
        const Action* globalAction(std::string_view gesture, bool hasDefault) const;

        const Store& store_;
        std::optional<std::string> bundleID_;
        mutable std::optional<bool> hasProfile_;
        // "app-gesture:" + bundle identifier + ":", then the gesture's name.
        mutable std::string profileKey_;
        std::size_t prefixLength_ = 0;
        mutable std::string globalKey_;
    };
    // Whether a pinch restores the desktop instead of running its action: "5-pinch-in" on the
    // desktop while it opens the launcher or search and Show Desktop has pushed the windows aside.
    bool restoresDesktop(const std::string& gesture, const std::optional<std::string>& profile);
    // Whether a global assignment of this kind also runs inside applications.
    static bool appliesInsideApplications(ActionKind kind);
    // The system's app launcher: the first of Apps.app and Launchpad.app that exists. Looked
    // up once.
    const std::optional<std::string>& appsLauncherPath() const;

    // ---- System-state probes ------------------------------------------------------------------

    SystemProbes& probes() { return probes_; }

    // ---- Window-manager services -------------------------------------------------------------

    // Where window actions and frozen-window toggles go.
    WindowManager& windowManager();
    PinOnTop& pinOnTop();

    // ---- Performing a gesture ----------------------------------------------------------------

    // Runs what the gesture means now: unless gestures are paused, records and highlights it,
    // prints "gesture: " and its name, resolves it for the frontmost application's profile (or,
    // `global`, the global assignment only), reports the action's label and runs the action.
    // `systemPinch` replaces the assignment with the kind a live Dock pinch stood for;
    // `touchingDevice` is the trackpad the fingers still rest on (for held shortcut loops).
    void perform(const Gesture& gesture, std::optional<ActionKind> systemPinch,
                 std::optional<platform::MultitouchDevice> touchingDevice, bool global);
    // The same for a trigger known by its name alone (a finger snap): no gesture is reported.
    void perform(const std::string& trigger, std::optional<ActionKind> systemPinch,
                 std::optional<platform::MultitouchDevice> touchingDevice, bool global);
    // A finger snap (count 1 or 2) while snaps are listened for: its global assignment, without
    // a haptic pulse.
    void performSnap(std::int64_t count);

    // ---- Gesture feedback ---------------------------------------------------------------------

    // Shows the label in the action badge (when feedback is on) and, when `haptics` allows and
    // haptics are on, plays one pulse, or two 0.14 s apart. Nothing while gestures are paused.
    void reportGestureAction(const std::string& label, bool haptics);
    // The scheduled second pulse (an empty handle when none); pausing gestures and changing the
    // pulse count cancel it.
    const platform::WorkItem& pendingHaptic() const;
    void cancelPendingHaptic();
    // The scheduled end of the highlight (flashing), or an empty handle.
    const platform::WorkItem& clearHighlight() const;

    // ---- Running an action --------------------------------------------------------------------

    // Runs one record for a gesture; `frontmost` is the application frontmost when the gesture
    // was recognized. Nothing for no record.
    void runAction(const std::optional<Action>& action, const std::string& gesture,
                   const std::optional<platform::RunningApplication>& frontmost,
                   std::optional<platform::MultitouchDevice> touchingDevice);

    // ---- Shortcut loops -----------------------------------------------------------------------

    // Starts the record's loop for the application (repeating its keys, or, with a touching
    // device and repeatWhileTouching, holding them), or stops the loop this gesture started.
    void startShortcutLoop(const Action& action, const std::string& gesture,
                           const std::optional<platform::RunningApplication>& app,
                           std::optional<platform::MultitouchDevice> touchingDevice);
    // Ends the running loop, releasing a held key.
    void stopShortcutLoop();
    // The running loop, with the device whose lift ends it.
    const std::optional<ShortcutLoop::State>& shortcutLoop() const;

    // ---- Auto scroll --------------------------------------------------------------------------

    // Starts scrolling the focused window's vertical scroll bar after the delay, up or down
    // (without a direction, as the "autoScrollUp" default says); replaces a running one.
    void startAutoScroll(double after, std::optional<bool> up);
    void stopAutoScroll();
    // The running auto-scroll timer, or an empty handle.
    const platform::Timer& autoScrollTimer() const;

    // ---- System actions ---------------------------------------------------------------------

    // Sets sleepStatus to the processes that keep the Mac awake (or none), then asks pmset to
    // sleep; a failure that follows is reported there unless a blocker was named.
    void requestSleep();
    // Presses the menu-bar clock (a line on standard output when there is none).
    void showNotifications();
    // Opens the ChatGPT application and sends it its voice shortcut once it is frontmost.
    void startChatGPTVoice();
    // Sends the named notification to the Dock ("com.apple.launchpad.toggle",
    // "com.apple.showdesktop.awake"), or, when the Dock's function is missing, opens a new
    // instance of the launcher with the arguments.
    void toggleDockAction(const std::string& name, const std::string& launcher,
                          const std::vector<std::string>& arguments);

    // ---- Tiling settings bridge -------------------------------------------------------------

    // The six tiling settings as the window manager takes them, read now.
    AutoTilingOptions autoTilingOptions() const;
    // Asks the window manager to lay out the tiled displays again, handing it the windows this
    // program minimized that are still minimized; those it restores leave the list.
    void repopulateTiling(bool primary, bool secondary, bool useQuadrants);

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
    GesturePipeline& pipeline_;
    SystemProbes probes_;
    const std::filesystem::path configURL_;
    // What a first launch writes: the default assignments for the desktop the program runs on.
    const std::string_view defaultConfiguration_;
    mutable std::optional<std::optional<std::string>> appsLauncherPath_;
    Signal<Field> willChange_;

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
    // The last load succeeded, or a save has succeeded since.
    bool configLoaded_ = false;

    // Window services; null until first use when none were given, then the store's own.
    WindowManager* windowManager_ = nullptr;
    PinOnTop* pinOnTop_ = nullptr;
    platform::Services services_;
    std::unique_ptr<WindowManager> ownWindowManager_;
    std::unique_ptr<PinOnTop> ownPinOnTop_;
    // Held weakly by the window manager's way back to repopulateTiling().
    std::shared_ptr<Store*> lifetime_ = std::make_shared<Store*>(this);

    // The components that carry out actions, created last.
    platform::Accessibility& accessibility_;
    std::unique_ptr<KeyPoster> keyPoster_;
    std::unique_ptr<SystemActions> systemActions_;
    std::unique_ptr<AllApplications> allApplications_;
    std::unique_ptr<ShortcutLoop> shortcutLoop_;
    std::unique_ptr<AutoScroller> autoScroller_;
    std::unique_ptr<ActionFeedback> feedback_;
    std::unique_ptr<ActionRunner> runner_;
    std::unique_ptr<GesturePerformer> performer_;
};

} // namespace corvane
