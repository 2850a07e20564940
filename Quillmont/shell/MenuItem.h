#pragma once

#include <optional>
#include <string>
#include <vector>

namespace corvane {

// What a menu item does when chosen. The application delegate carries out its own commands;
// `terminate` goes to the application, which then shuts down; the edit actions go to the
// focused control of the key window (its text field, or the window itself for performClose).
enum class MenuAction {
    // The delegate's commands.
    toggleGesturePause,
    stopShortcutLoop,
    toggleAutoScrollFromMenu,
    togglePinFromMenu,
    toggleTrackpadOverlay,
    toggleOverlayMovement,
    toggleDemoMode,
    pickLayout, // a window action of the layout panel (its represented object names it)
    runLentoraMenuAction,
    toggleAutoTileWindows,
    toggleSecondaryAutoTile,
    promoteTiledWindow,
    toggleTiledWindowFloat,
    retileFloatingWindows,
    openSettings,
    // The application's.
    terminate,
    // The key window's.
    undo,
    redo,
    cut,
    copy,
    paste,
    selectAll,
    performClose,
};

// One item of a menu as it should be shown now. Menus are fixed lists of these, derived afresh
// whenever the state behind them may have changed; the toolkit only renders them.
struct MenuItem {
    enum class Kind {
        command, // chosen to run `action` (an item without an action shows disabled)
        separator,
        submenu, // opens `submenu`
        heading, // an inert title of the items that follow
    };

    Kind kind = Kind::command;
    std::string title;
    // A key that runs the item with the Command modifier ("q"); an upper-case letter adds Shift.
    std::string keyEquivalent;
    std::optional<MenuAction> action;
    // The text the action reads, e.g. a window action's raw value.
    std::optional<std::string> representedObject;
    bool visible = true;
    bool enabled = true;
    // Whether the item can carry a check mark, and whether it does.
    bool checkable = false;
    bool checked = false;
    // One of the items the layout panel's picture buttons stand for. A menu that can hold the
    // panel shows it in place of the first such item of a menu and leaves the others out; one
    // that cannot (a tray menu handed to the desktop over D-Bus) lists them as they are.
    bool layoutPanel = false;
    std::vector<MenuItem> submenu;

    static MenuItem separatorItem() {
        MenuItem item;
        item.kind = Kind::separator;
        return item;
    }

    friend bool operator==(const MenuItem&, const MenuItem&) = default;
};

} // namespace corvane
