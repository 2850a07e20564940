#pragma once

#include "Quillmont/actions/ShortcutLoop.h"
#include "Quillmont/actions/SystemProbes.h"
#include "Quillmont/actions/TilingRestore.h"
#include "Quillmont/actions/WindowServices.h"
#include "Quillmont/input/GestureActions.h"
#include "Quillmont/model/SettingsModel.h"
#include "Quillmont/windows/WindowManager.h"
#include "ZadizezIved/Gesture.h"
#include "ZadizezIved/Lifetime.h"
#include "platform/MultitouchDevice.h"
#include "platform/Scheduler.h"
#include "platform/Services.h"
#include "platform/Workspace.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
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
}

// The action dispatcher: the settings model (SettingsModel, below every feature) together with
// what performs a gesture and runs its action. Its constructor builds the components that carry
// out actions (GesturePerformer, ActionRunner, KeyPoster, ShortcutLoop, AutoScroller,
// SystemActions, ActionFeedback). Main thread only.
//
// The header is in sections, one per feature; large behaviour goes into a component class the
// store owns.
class Store final : public SettingsModel, public GestureActions, public WindowServices, public TilingRestore {
public:
    // ---- Creation and observation ------------------------------------------------------------

    // A store of its own over the given services and pipeline (tests build one on a simulated
    // desktop). Reads every persistent setting from the standard user defaults. Window actions
    // go to the given window manager and frozen-window controller; without them, to ones of the
    // store's own on the same services, made on first use.
    Store(const platform::Services& services, GesturePipeline& pipeline);
    Store(const platform::Services& services, GesturePipeline& pipeline, WindowManager& windowManager,
          PinOnTop& pinOnTop);
    ~Store() override;
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // Calls the observer with each recognized gesture performed, as it becomes the last gesture
    // (not while gestures are paused). Finger snaps are no gestures and are not reported.
    Connection observePerformedGesture(std::function<void(const Gesture&)> observer);

    // Shows an action's label in the action badge; set once by the application delegate.
    using GestureFeedback = std::function<void(const std::string& label)>;
    const GestureFeedback& onGestureFeedback() const;
    void setOnGestureFeedback(GestureFeedback callback);

    // Windows the minimize-all action minimized, for a later repopulation to bring back.
    std::vector<WindowManager::MinimizedWindow>& windowsMinimizedByCorvane() override {
        return windowsMinimizedByCorvane_;
    }

    // ---- Resolving a gesture -----------------------------------------------------------------

    // Whether a pinch restores the desktop instead of running its action: "5-pinch-in" on the
    // desktop while it opens the launcher or search and Show Desktop has pushed the windows aside.
    bool restoresDesktop(const std::string& gesture, const std::optional<std::string>& profile);

    // ---- System-state probes ------------------------------------------------------------------

    SystemProbes& probes() { return probes_; }
    std::optional<std::string> gestureProfileID(
        const std::optional<platform::RunningApplication>& application) override;

    // ---- Window-manager services -------------------------------------------------------------

    // Where window actions and frozen-window toggles go.
    WindowManager& windowManager() override;
    PinOnTop& pinOnTop() override;

    // ---- Performing a gesture ----------------------------------------------------------------

    // Runs what the gesture means now: unless gestures are paused, records and highlights it,
    // prints "gesture: " and its name, resolves it for the frontmost application's profile (or,
    // `global`, the global assignment only), reports the action's label and runs the action.
    // `systemPinch` replaces the assignment with the kind a live Dock pinch stood for;
    // `touchingDevice` is the trackpad the fingers still rest on (for held shortcut loops).
    void perform(const Gesture& gesture, std::optional<ActionKind> systemPinch,
                 std::optional<platform::MultitouchDevice> touchingDevice, bool global) override;
    // The same for a trigger known by its name alone (a finger snap): no gesture is reported.
    void perform(const std::string& trigger, std::optional<ActionKind> systemPinch,
                 std::optional<platform::MultitouchDevice> touchingDevice, bool global);
    // A finger snap (count 1 or 2) while snaps are listened for: its global assignment, without
    // a haptic pulse.
    void performSnap(std::int64_t count);

    // ---- Gesture feedback ---------------------------------------------------------------------

    // Shows the label in the action badge (when feedback is on) and, when `haptics` allows and
    // haptics are on, plays one pulse, or two 0.14 s apart. Nothing while gestures are paused.
    void reportGestureAction(const std::string& label, bool haptics) override;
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
    // What runs the records, for a host to give kinds handlers of its own.
    ActionRunner& actionRunner() { return *runner_; }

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
    // Ends the running loop when it is held on this trackpad.
    void liftedFrom(platform::MultitouchDevice device) override;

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
    void lockScreen();
    // Opens the ChatGPT application and sends it its voice shortcut once it is frontmost.
    void startChatGPTVoice();
    // Sends the named notification to the Dock ("com.apple.launchpad.toggle",
    // "com.apple.showdesktop.awake"), or, when the Dock's function is missing, opens a new
    // instance of the launcher with the arguments.
    void toggleDockAction(const std::string& name, const std::string& launcher,
                          const std::vector<std::string>& arguments);
    // What carries out the system actions, for the parts that open the launcher themselves.
    SystemActions& systemActions() { return *systemActions_; }

    // ---- Tiling -------------------------------------------------------------------------------

    // Asks the window manager to lay out the tiled displays again, handing it the windows this
    // program minimized that are still minimized; those it restores leave the list.
    void repopulateTiling(bool primary, bool secondary, bool useQuadrants) override;

private:
    // Hands each new swipe distance to the gesture pipeline (under its lock).
    void swipeDistanceAssigned(double value) override;

    GesturePipeline& pipeline_;
    SystemProbes probes_;
    std::vector<WindowManager::MinimizedWindow> windowsMinimizedByCorvane_;

    // Window services; null until first use when none were given, then the store's own.
    WindowManager* windowManager_ = nullptr;
    PinOnTop* pinOnTop_ = nullptr;
    platform::Services services_;
    std::unique_ptr<WindowManager> ownWindowManager_;
    std::unique_ptr<PinOnTop> ownPinOnTop_;
    // Held weakly by the window manager's way back to repopulateTiling().
    Lifetime<Store> lifetime_{*this};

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
