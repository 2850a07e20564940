#pragma once

#include "Quillmont/model/DesktopConventions.h"
#include "Quillmont/shell/MenuItem.h"
#include "Quillmont/shell/StatusMenu.h"

#include <optional>
#include <string>
#include <vector>

namespace corvane {

class GesturePipeline;
class PinOnTop;
class Store;
class WindowManager;

namespace platform {
class Accessibility;
class Screens;
}

// The status menu's and the main menu's side of the application delegate: what the menus show
// right now, and every command they send to the delegate. Main thread.
class MenuController {
public:
    // What the commands reach beyond the store's settings, the gesture pipeline and the window
    // manager: the delegate's own operations and the features it owns.
    class Host {
    public:
        virtual ~Host() = default;

        // Re-derives the status menu.
        virtual void refreshMenu() = 0;
        // Hands the window-manager settings to the built-in window manager.
        virtual void refreshLentora() = 0;
        // The window manager's hot keys that another program holds (Hotkeys::taken).
        virtual std::vector<LentoraAction> takenHotkeys() const = 0;
        virtual void openSettings() = 0;
        // Asks the application to terminate, which runs the shutdown.
        virtual void terminate() = 0;

        // The running shortcut loop (also releasing a held key), auto scroll and the pending
        // second haptic pulse.
        virtual void stopShortcutLoop() = 0;
        // Starts auto scroll at once, in the direction of the auto-scroll settings.
        virtual void startAutoScroll() = 0;
        virtual void stopAutoScroll() = 0;
        virtual void cancelPendingHaptic() = 0;
        virtual void repopulateTiling(bool primary, bool secondary, bool useQuadrants) = 0;

        // The synthetic Dock pinch, the window-placement preview and the two badges.
        virtual void cancelDockPinch() = 0;
        virtual void hideQuadrantWindowPreview() = 0;
        virtual void hideBadges() = 0;
    };

    // `desktop`: the desktop the menu is shown on (how it writes key combinations).
    MenuController(Store& store, GesturePipeline& pipeline, WindowManager& windowManager, PinOnTop& pinOnTop,
                   platform::Accessibility& accessibility, platform::Screens& screens, Host& host,
                   DesktopConventions desktop = {});
    MenuController(const MenuController&) = delete;
    MenuController& operator=(const MenuController&) = delete;

    // The status menu as it should show now (asks whether the focused window is frozen).
    std::vector<MenuItem> statusMenu();
    // What the status menu shows besides the store.
    StatusMenu::Context context();

    // Runs the command of a chosen item. False for actions that are not the delegate's (the
    // edit actions, which belong to the key window) and for items without an action.
    bool perform(const MenuItem& item);
    bool perform(MenuAction action, const std::optional<std::string>& representedObject = std::nullopt);

    // The commands.
    void toggleGesturePause();
    void stopShortcutLoop();
    void toggleAutoScrollFromMenu();
    void togglePinFromMenu();
    void toggleTrackpadOverlay();
    void toggleOverlayMovement();
    void toggleDemoMode();
    // A window action picked in the layout panel's place; runs only while the built-in window
    // manager is active.
    void pickLayout(const std::optional<std::string>& rawValue);
    void runLentoraMenuAction(const std::optional<std::string>& representedObject);
    void toggleAutoTileWindows();
    void toggleSecondaryAutoTile();
    void promoteTiledWindow();
    void toggleTiledWindowFloat();
    void retileFloatingWindows();

private:
    bool autoTilingOn() const;
    void performWindowAction(const std::optional<std::string>& rawValue);

    Store& store_;
    GesturePipeline& pipeline_;
    WindowManager& windowManager_;
    PinOnTop& pinOnTop_;
    platform::Accessibility& accessibility_;
    platform::Screens& screens_;
    Host& host_;
    DesktopConventions desktop_;
};

} // namespace corvane
