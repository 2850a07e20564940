/*
 * Carries out what the menus send and gathers the state the status menu is built from. A chosen
 * item goes through perform(), which hands its action to one method; that method changes a stored
 * setting, calls the window manager or the gesture pipeline, or passes the work to the Host.
 * Methods that need the window manager or auto tiling check for it themselves and do nothing when
 * it is off, since a command can be called without its menu item.
 */
#include "Quillmont/shell/MenuController.h"

#include "Quillmont/actions/Store.h"
#include "Quillmont/input/GesturePipeline.h"
#include "Quillmont/windows/AXReader.h"
#include "Quillmont/windows/WindowManager.h"
#include "Quillmont/windows/interaction/PinOnTop.h"
#include "platform/AXNames.h"

#include <limits>

namespace corvane {

// Apart from the desktop conventions, everything is kept by reference and must outlive the
// controller.
MenuController::MenuController(Store& store, GesturePipeline& pipeline, WindowManager& windowManager,
                               PinOnTop& pinOnTop, platform::Accessibility& accessibility, platform::Screens& screens,
                               Host& host, DesktopConventions desktop)
    : store_(store),
      pipeline_(pipeline),
      windowManager_(windowManager),
      pinOnTop_(pinOnTop),
      accessibility_(accessibility),
      screens_(screens),
      host_(host),
      desktop_(desktop) {}

// Collected afresh on each call and not cached, so statusMenu() reflects the state at the moment
// it is asked.
StatusMenu::Context MenuController::context() {
    return {pinOnTop_.isFocusedPinned(), windowManager_.isActive(), autoTilingOn(), host_.takenHotkeys(),
            desktop_.keyComboStyle()};
}

std::vector<MenuItem> MenuController::statusMenu() { return StatusMenu::items(store_, context()); }

bool MenuController::perform(const MenuItem& item) {
    if (item.kind != MenuItem::Kind::command || !item.action) return false;
    return perform(*item.action, item.representedObject);
}

// True means that the action belongs to this class, not that it had an effect: pickLayout returns
// true even when the window manager is inactive and nothing happens.
bool MenuController::perform(MenuAction action, const std::optional<std::string>& representedObject) {
    switch (action) {
    case MenuAction::toggleGesturePause:
        toggleGesturePause();
        return true;
    case MenuAction::stopShortcutLoop:
        stopShortcutLoop();
        return true;
    case MenuAction::toggleAutoScrollFromMenu:
        toggleAutoScrollFromMenu();
        return true;
    case MenuAction::togglePinFromMenu:
        togglePinFromMenu();
        return true;
    case MenuAction::toggleTrackpadOverlay:
        toggleTrackpadOverlay();
        return true;
    case MenuAction::toggleOverlayMovement:
        toggleOverlayMovement();
        return true;
    case MenuAction::toggleDemoMode:
        toggleDemoMode();
        return true;
    case MenuAction::pickLayout:
        pickLayout(representedObject);
        return true;
    case MenuAction::runLentoraMenuAction:
        runLentoraMenuAction(representedObject);
        return true;
    case MenuAction::toggleAutoTileWindows:
        toggleAutoTileWindows();
        return true;
    case MenuAction::toggleSecondaryAutoTile:
        toggleSecondaryAutoTile();
        return true;
    case MenuAction::promoteTiledWindow:
        promoteTiledWindow();
        return true;
    case MenuAction::toggleTiledWindowFloat:
        toggleTiledWindowFloat();
        return true;
    case MenuAction::retileFloatingWindows:
        retileFloatingWindows();
        return true;
    case MenuAction::openSettings:
        host_.openSettings();
        return true;
    case MenuAction::terminate:
        host_.terminate();
        return true;
    // Returning false tells the caller to send these to the key window instead.
    case MenuAction::undo:
    case MenuAction::redo:
    case MenuAction::cut:
    case MenuAction::copy:
    case MenuAction::paste:
    case MenuAction::selectAll:
    case MenuAction::performClose:
        return false;
    }
    return false;
}

// The pause is kept twice, as a flag in the pipeline's state and as a setting in the store, and
// both must change together. Pausing also ends whatever a gesture may have left running or on
// screen; resuming starts none of it again.
void MenuController::toggleGesturePause() {
    const bool paused = store_.gesturesPaused();
    if (paused) {
        pipeline_.lock()->manualGesturePause = false;
        store_.setGesturesPaused(false);
    } else {
        {
            // The inner block ends the hold on the pipeline state before the store and the host
            // are called, so their work does not run under the lock.
            auto state = pipeline_.lock();
            state->manualGesturePause = true;
            // What rests on a trackpad now stays ignored after resuming, until its fingers lift.
            state->resetGesturePipeline(true);
        }
        store_.setGesturesPaused(true);
        host_.cancelDockPinch();
        host_.stopAutoScroll();
        host_.stopShortcutLoop();
        host_.cancelPendingHaptic();
        host_.hideQuadrantWindowPreview();
        host_.hideBadges();
    }
    host_.refreshMenu();
}

void MenuController::stopShortcutLoop() { host_.stopShortcutLoop(); }

void MenuController::toggleAutoScrollFromMenu() {
    if (store_.isAutoScrolling()) {
        host_.stopAutoScroll();
    } else {
        host_.startAutoScroll();
    }
}

void MenuController::togglePinFromMenu() { (void)pinOnTop_.toggleFocused(); }

void MenuController::toggleTrackpadOverlay() { store_.setShowTrackpadOverlay(!store_.showTrackpadOverlay()); }

void MenuController::toggleOverlayMovement() {
    // With the overlay hidden the movement setting keeps its value.
    if (!store_.showTrackpadOverlay()) return;
    store_.setMoveTrackpadOverlay(!store_.moveTrackpadOverlay());
}

void MenuController::toggleDemoMode() { store_.setShowDemoOverlay(!store_.showDemoOverlay()); }

void MenuController::pickLayout(const std::optional<std::string>& rawValue) { performWindowAction(rawValue); }

void MenuController::runLentoraMenuAction(const std::optional<std::string>& representedObject) {
    performWindowAction(representedObject);
}

// Shared by the layout panel and the menu commands. Text that names no known window action is
// ignored, as is a missing one.
void MenuController::performWindowAction(const std::optional<std::string>& rawValue) {
    if (!windowManager_.isActive() || !rawValue) return;
    if (auto action = LentoraAction::fromRawValue(*rawValue)) windowManager_.perform(*action);
}

void MenuController::toggleAutoTileWindows() {
    if (!windowManager_.isActive()) return;
    // The setting is stored first because refreshLentora() hands the stored settings on to the
    // window manager.
    store_.setLentoraAutoTile(!store_.lentoraAutoTile());
    host_.refreshLentora();
}

void MenuController::toggleSecondaryAutoTile() {
    if (!windowManager_.isActive()) return;
    store_.setLentoraAutoTileSecondary(!store_.lentoraAutoTileSecondary());
    host_.refreshLentora();
}

void MenuController::promoteTiledWindow() {
    if (!autoTilingOn()) return;
    auto window = windowManager_.focusedWindow();
    if (!window) return;
    // Position 0 puts the window first in the tiling order of the screen it is on. A window
    // without a screen is left alone.
    if (auto screen = window->screen(accessibility_, screens_)) windowManager_.joinTiling(*window, *screen, 0);
}

// Floating windows are tracked by window number, so a window whose number cannot be read is left
// as it is.
void MenuController::toggleTiledWindowFloat() {
    if (!autoTilingOn()) return;
    auto window = windowManager_.focusedWindow();
    if (!window) return;
    AXReader reader(accessibility_);
    auto number = reader.windowNumber(window->el);
    if (!number) return;
    // A full-screen window is neither floated nor tiled. If the attribute cannot be read, the
    // window counts as not full screen.
    if (reader.boolean(window->el, platform::AXAttribute::fullScreen).value_or(false)) return;
    if (windowManager_.floatingWindows().contains(*number)) {
        // Back at the end of its display's tiling order.
        if (auto screen = window->screen(accessibility_, screens_)) {
            windowManager_.joinTiling(*window, *screen, std::numeric_limits<std::int64_t>::max());
        }
    } else {
        // The refresh follows the float so that the tiling is worked out again without this
        // window.
        windowManager_.floatWindow(*window);
        windowManager_.refreshAutoTiling();
    }
}

void MenuController::retileFloatingWindows() {
    if (!autoTilingOn()) return;
    // The floating set must be emptied before tiling is repopulated, so that no window is still
    // marked as floating by then. The call then covers the primary and secondary displays, without
    // quadrants.
    windowManager_.floatingWindows().clear();
    host_.repopulateTiling(true, true, false);
}

bool MenuController::autoTilingOn() const { return windowManager_.autoTiling().isOn(); }

} // namespace corvane
