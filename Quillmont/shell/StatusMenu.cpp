/*
 * Derives the status menu afresh from a store and a context, without keeping anything between
 * calls. items() lays out the top level in the order of StatusMenu::Position and nests the result
 * of layoutItems() as a submenu, while small helpers fill in the common kinds of item. Rows that
 * do not apply are made invisible instead of being left out, so positions stay fixed whatever the
 * state.
 */
#include "Quillmont/shell/StatusMenu.h"

#include "Quillmont/actions/Store.h"
#include "Quillmont/windows/Hotkeys.h"
#include "ZadizezIved/Gesture.h"

#include <string_view>

namespace corvane {

namespace {

// The base for the clickable items: kind, enabling and visibility keep their MenuItem defaults
// until a caller changes them.
MenuItem command(std::string title, MenuAction action) {
    MenuItem item;
    item.title = std::move(title);
    item.action = action;
    return item;
}

MenuItem checkable(std::string title, MenuAction action, bool checked) {
    MenuItem item = command(std::move(title), action);
    item.checkable = true;
    item.checked = checked;
    return item;
}

MenuItem heading(std::string title) {
    MenuItem item;
    item.kind = MenuItem::Kind::heading;
    item.title = std::move(title);
    item.enabled = false;
    return item;
}

// The window actions share one menu action, so the raw value in representedObject is what tells
// them apart when one is picked.
MenuItem windowAction(LentoraAction action) {
    // Like the panel's buttons these stay enabled; a pick does nothing while the integration
    // is inactive.
    MenuItem item = command(std::string(action.title()), MenuAction::pickLayout);
    item.representedObject = std::string(action.rawValue());
    item.layoutPanel = true;
    return item;
}

MenuItem panelHeading(std::string_view title) {
    MenuItem item = heading(std::string(title));
    item.layoutPanel = true;
    return item;
}

} // namespace

// The first match wins: a configuration error hides a sleep report, and either one hides the
// trackpad count and last gesture.
std::string StatusMenu::infoLine(const Store& store) {
    if (store.configError()) return *store.configError();
    if (store.sleepStatus()) return *store.sleepStatus();
    std::string last = "none yet";
    if (const auto& name = store.lastGesture()) {
        // Finger snaps have no gesture and show as their trigger names.
        auto gesture = Gesture::fromName(*name);
        last = gesture ? gesture->title() : *name;
    }
    return std::to_string(store.deviceCount()) + " trackpad(s) \u00b7 last: " + last;
}

// An empty list gives an empty text; items() still adds the row but hides it.
std::string StatusMenu::takenHotkeysLine(const std::vector<LentoraAction>& taken, KeyComboStyle style) {
    return taken.empty() ? std::string() : "Held by another program: " + Hotkeys::describe(taken, style);
}

// The panel's sections come first, then quitting all, then the tiling items. Enabling follows two
// different flags of the context: lentoraActive for quitting and the auto-tile switches,
// autoTilingOn for the commands that act on tiles.
std::vector<MenuItem> StatusMenu::layoutItems(const Store& store, const Context& context) {
    std::vector<MenuItem> items;
    for (const auto& section : LayoutPanelContent::sections()) {
        items.push_back(panelHeading(section.title));
        for (auto action : section.actions) items.push_back(windowAction(action));
    }

    MenuItem quitAll = command(std::string(LentoraAction(LentoraAction::quitAll).title()),
                               MenuAction::runLentoraMenuAction);
    // Travels with runLentoraMenuAction to name the action to run, as the raw values of the layout
    // items do with pickLayout.
    quitAll.representedObject = std::string(LentoraAction(LentoraAction::quitAll).rawValue());
    quitAll.enabled = context.lentoraActive;
    items.push_back(std::move(quitAll));
    items.push_back(MenuItem::separatorItem());

    // The check mark comes from the stored setting and the enabling from the context, so the item
    // can be checked and dimmed at once.
    MenuItem primary = checkable("Auto-Tile Primary Display", MenuAction::toggleAutoTileWindows,
                                 store.lentoraAutoTile());
    primary.enabled = context.lentoraActive;
    items.push_back(std::move(primary));
    MenuItem secondary = checkable("Auto-Tile Secondary Displays", MenuAction::toggleSecondaryAutoTile,
                                   store.lentoraAutoTileSecondary());
    secondary.enabled = context.lentoraActive;
    items.push_back(std::move(secondary));

    for (auto [title, action] : {std::pair{"Promote Focused Window", MenuAction::promoteTiledWindow},
                                 std::pair{"Toggle Float for Focused Window", MenuAction::toggleTiledWindowFloat},
                                 std::pair{"Repopulate Tiles", MenuAction::retileFloatingWindows}}) {
        MenuItem item = command(title, action);
        item.enabled = context.autoTilingOn;
        items.push_back(std::move(item));
    }
    return items;
}

// The pushes must match Position one for one, separators included, and add up to `count`. A store
// field newly read here or in layoutItems() also belongs in storeFields, since a change of a field
// not listed there leaves the menu as it was.
std::vector<MenuItem> StatusMenu::items(const Store& store, const Context& context) {
    std::vector<MenuItem> items;
    items.reserve(count);

    MenuItem infoItem;
    infoItem.title = infoLine(store);
    // Without an action it shows disabled, and choosing it does nothing.
    infoItem.enabled = false;
    items.push_back(std::move(infoItem));

    // Inert like the info line.
    MenuItem taken;
    taken.title = takenHotkeysLine(context.takenHotkeys, context.keyStyle);
    taken.enabled = false;
    // Hidden rather than skipped, so the rows below keep their positions.
    taken.visible = !context.takenHotkeys.empty();
    items.push_back(std::move(taken));

    // The title names what a click will do, not the current state; the action is the same toggle
    // both ways.
    items.push_back(
        command(store.gesturesPaused() ? "Resume Gestures" : "Pause Gestures", MenuAction::toggleGesturePause));
    MenuItem stopLoop = command("Stop Shortcut Loop", MenuAction::stopShortcutLoop);
    stopLoop.visible = store.isShortcutLoopRunning();
    items.push_back(std::move(stopLoop));
    items.push_back(command(store.isAutoScrolling() ? "Stop Auto Scroll" : "Start Auto Scroll",
                            MenuAction::toggleAutoScrollFromMenu));
    items.push_back(
        command(context.focusedWindowPinned ? "Unfreeze Window" : "Freeze Window", MenuAction::togglePinFromMenu));
    // Takes the position after `pin`, which is why `overlay` is declared as pin + 2.
    items.push_back(MenuItem::separatorItem());

    items.push_back(checkable("Show Trackpad Overlay", MenuAction::toggleTrackpadOverlay, store.showTrackpadOverlay()));
    MenuItem move = checkable("Move Trackpad Overlay", MenuAction::toggleOverlayMovement, store.moveTrackpadOverlay());
    // Moving needs a visible overlay. The check mark still shows the stored setting while the item
    // is disabled.
    move.enabled = store.showTrackpadOverlay();
    items.push_back(std::move(move));
    items.push_back(checkable("Demo Mode", MenuAction::toggleDemoMode, store.showDemoOverlay()));

    MenuItem layouts;
    layouts.kind = MenuItem::Kind::submenu;
    layouts.title = "Lentora Layouts";
    layouts.submenu = layoutItems(store, context);
    items.push_back(std::move(layouts));

    MenuItem settingsItem = command("Settings\u2026", MenuAction::openSettings);
    settingsItem.keyEquivalent = ",";
    items.push_back(std::move(settingsItem));
    // Takes the position between `settings` and `quit`, hence settings + 2.
    items.push_back(MenuItem::separatorItem());
    MenuItem quitItem = command("Quit Corvane", MenuAction::terminate);
    quitItem.keyEquivalent = "q";
    items.push_back(std::move(quitItem));
    return items;
}

} // namespace corvane
