#pragma once

#include "Quillmont/model/StoreFields.h"
#include "Quillmont/shell/MenuItem.h"
#include "Quillmont/windows/LentoraAction.h"
#include "Quillmont/windows/interaction/LayoutPanelContent.h"
#include "ZadizezIved/KeyCombo.h"

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace corvane {

class Store;

// The status item's menu: what it shows, derived from the store and from the state of the
// window manager and the frozen windows. Its titles, visibility, enabling and check marks keep
// no state of their own; the delegate derives them again each time the menu opens and after
// every change of a store field it shows. Main thread.
class StatusMenu {
public:
    // Positions in the menu.
    enum Position : std::size_t {
        info,
        takenHotkeys,
        pauseGestures,
        stopShortcutLoop,
        autoScroll,
        pin,
        overlay = pin + 2,
        moveOverlay,
        demo,
        layouts,
        settings,
        quit = settings + 2,
        count,
    };

    // The store's fields the menu shows; a change of any other field leaves it as it is.
    static constexpr StoreFields storeFields{StoreField::configError,         StoreField::sleepStatus,
                                             StoreField::lastGesture,         StoreField::deviceCount,
                                             StoreField::gesturesPaused,      StoreField::isShortcutLoopRunning,
                                             StoreField::isAutoScrolling,     StoreField::showTrackpadOverlay,
                                             StoreField::moveTrackpadOverlay, StoreField::showDemoOverlay,
                                             StoreField::lentoraAutoTile,     StoreField::lentoraAutoTileSecondary};
    // Of those, the ones only the first line shows (infoLine()).
    static constexpr StoreFields infoLineFields{StoreField::configError, StoreField::sleepStatus,
                                                StoreField::lastGesture, StoreField::deviceCount};

    // What the menu shows besides the store, read when it is derived.
    struct Context {
        // The focused window is frozen (PinOnTop::isFocusedPinned).
        bool focusedWindowPinned = false;
        // WindowManager::isActive().
        bool lentoraActive = false;
        // The window manager's auto-tiling is on for some display.
        bool autoTilingOn = false;
        // The window manager's hot keys that another program holds (Hotkeys::taken).
        std::vector<LentoraAction> takenHotkeys = {};
        // How the desktop shows key combinations.
        KeyComboStyle keyStyle = KeyComboStyle::symbols;
    };

    // The window actions of the layout panel, in its two sections. Where the menu cannot hold
    // the panel's picture buttons, each action is a plain item under its section's title.
    static constexpr auto arrangeActions = LayoutPanelContent::arrangeActions;
    static constexpr auto focusedWindowActions = LayoutPanelContent::focusedWindowActions;

    // The whole menu, `count` items in order.
    static std::vector<MenuItem> items(const Store& store, const Context& context);
    // The "Lentora Layouts" submenu.
    static std::vector<MenuItem> layoutItems(const Store& store, const Context& context);

    // The line under it, shown only while another program holds some of the window manager's
    // hot keys: which ones ("Held by another program: ⌃⌥← Left").
    static std::string takenHotkeysLine(const std::vector<LentoraAction>& taken,
                                        KeyComboStyle style = KeyComboStyle::symbols);

    // The first line: a configuration error, else a sleep report, else the trackpad count and
    // the last gesture ("2 trackpad(s) · last: 3-Finger Swipe Left").
    static std::string infoLine(const Store& store);
};

} // namespace corvane
