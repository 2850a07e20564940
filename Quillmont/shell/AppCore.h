#pragma once

#include "Quillmont/model/StoreFields.h"
#include "Quillmont/shell/MenuController.h"
#include "Quillmont/windows/LentoraAction.h"
#include "ZadizezIved/Gesture.h"
#include "ZadizezIved/Lifetime.h"
#include "ZadizezIved/Signal.h"
#include "ZadizezIved/Units.h"
#include "platform/Scheduler.h"
#include "platform/Subscription.h"
#include "platform/Workspace.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

class AppParts;
class AppView;
class GesturePipeline;
class Hotkeys;
class PinOnTop;
class Store;
class WindowManager;

namespace platform {
class Accessibility;
class Diagnostics;
struct Services;
}

// The application delegate's decisions: the start-up sequence, the 0.5 s maintenance tick, the
// refresh after a store change (of what depends on the changed field), application activation,
// the settings window, the built-in window manager's integration and status text, and the
// shutdown. It also carries out the menu
// commands (through its MenuController). The Qt application wires it to the tray, the menus and
// the windows (AppView) and to the controllers it drives (AppParts). Main thread only.
class AppCore final : public MenuController::Host {
public:
    // Everything the delegate reaches.
    struct Context {
        const platform::Services& services;
        Store& store;
        GesturePipeline& pipeline;
        WindowManager& windowManager;
        PinOnTop& pinOnTop;
        Hotkeys& hotkeys;
        AppParts& parts;
        AppView& view;
        // The process's command-line arguments.
        std::vector<std::string> arguments;
    };

    static constexpr Seconds maintenanceInterval = 0.5;
    // The symbol of the status item.
    static constexpr std::string_view statusSymbol = "hand.raised";
    // The gesture whose desktop-restoring meaning the option sets depend on.
    static constexpr Gesture restoreGesture = Gesture::fiveFingerPinchIn;

    explicit AppCore(Context context);
    ~AppCore() override;
    AppCore(const AppCore&) = delete;
    AppCore& operator=(const AppCore&) = delete;

    // Launching has finished: the start-up sequence.
    void applicationDidFinishLaunching();
    // The user asked for the application again (its Dock or tray icon): opens the settings
    // window; false, whatever windows are visible.
    bool applicationShouldHandleReopen();
    // A later start of the program handed over its command line (it ran no program of its own):
    // as when the user asks for the application again, the settings window opens.
    void applicationStartedAgain(const std::vector<std::string>& arguments);
    // The application terminates: switches off what reaches outside the process.
    void applicationWillTerminate();

    // Shows the settings window, making it on first use.
    void openSettings() override;
    // Applies the window-manager settings to the built-in window manager and updates the
    // integration's status text (only when it changes).
    void refreshLentora() override;
    std::vector<LentoraAction> takenHotkeys() const override;
    // The same with the running applications the caller listed.
    void refreshLentora(const std::vector<platform::RunningApplication>& running);
    // The body of the 0.5 s timer. It lists the running applications once and reads the
    // application in front once, for all its parts: on X11 each reads every window's state.
    void maintenanceTick();
    // Re-derives the status menu and shows it.
    void refreshMenu() override;
    // The status menu is about to open.
    void menuNeedsUpdate();

    MenuController& menu() { return menu_; }

    // The integration's status text: why the built-in window manager is off, which hot keys
    // are unavailable, or that it runs.
    static std::string lentoraStatusText(bool enabled, bool trusted, bool standaloneRunning,
                                         const std::vector<LentoraAction>& unavailable);

private:
    // The rest of MenuController::Host.
    void terminate() override;
    void stopShortcutLoop() override;
    void startAutoScroll() override;
    void stopAutoScroll() override;
    void cancelPendingHaptic() override;
    void repopulateTiling(bool primary, bool secondary, bool useQuadrants) override;
    void cancelDockPinch() override;
    void hideQuadrantWindowPreview() override;
    void hideBadges() override;

    // The frontmost application's profile and its desktop-restore flag.
    std::pair<std::optional<std::string>, bool> frontmostProfile();
    std::pair<std::optional<std::string>, bool> frontmostProfile(
        const std::optional<platform::RunningApplication>& frontmost);
    void refreshGestureOptionsForFrontmost();
    // Only when the frontmost application's profile or its desktop-restore flag changed since
    // the last derivation.
    void refreshGestureOptionsIfFrontmostChanged();
    void refreshGestureOptionsIfFrontmostChanged(const std::optional<platform::RunningApplication>& frontmost);
    void subscribeSnapListening();
    void deliverSnapListening();
    void storeWillChange(StoreField field);
    // The menu shows what it derives, unless that is what it shows already.
    void refreshMenuIfChanged();
    // The first line of the menu as shown takes a new text, when it has one.
    void refreshInfoLine();
    void applicationActivated();

    Context context_;
    platform::Scheduler& scheduler_;
    platform::Accessibility& accessibility_;
    platform::Workspace& workspace_;
    platform::Diagnostics& diagnostics_;
    MenuController menu_;

    Connection snapSubscription_;
    // The listening state last handed to the snap listener.
    std::optional<bool> snapListening_;
    Connection subscription_;
    // The status menu as last shown.
    std::vector<MenuItem> shownMenu_;
    // The hot keys another program held when last said.
    std::vector<LentoraAction> saidTakenHotkeys_;
    Connection demoSubscription_;
    platform::Subscription appFocusObserver_;
    platform::Timer maintenanceTimer_;
    // Callbacks and queued work hold the delegate through this and do nothing once it is gone.
    Lifetime<AppCore> lifetime_{*this};
};

} // namespace corvane
