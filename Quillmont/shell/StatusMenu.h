#pragma once

#include "Quillmont/shell/MenuItem.h"
#include "Quillmont/windows/LentoraAction.h"

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace corvane {

class Store;

// The status item's menu: what it shows, derived from the store and from the state of the
// window manager and the frozen windows. Its titles, visibility, enabling and check marks keep
// no state of their own; the delegate derives them again each time the menu opens and after
// every store change. Main thread.
class StatusMenu {
public:
    // Positions in the menu.
    enum Position : std::size_t {
        info,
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

    // What the menu shows besides the store, read when it is derived.
    struct Context {
        // The focused window is frozen (PinOnTop::isFocusedPinned).
        bool focusedWindowPinned = false;
        // LentoraIntegration::active().
        bool lentoraActive = false;
        // The window manager's auto-tiling is on for some display.
        bool autoTilingOn = false;
    };

    // The window actions of the layout panel, in its two sections. A tray menu cannot hold the
    // panel's picture buttons, so each action is a plain item under its section's title.
    static constexpr std::array<LentoraAction, 4> arrangeActions = {LentoraAction::split, LentoraAction::stacked,
                                                                    LentoraAction::grid2, LentoraAction::grid2x3};
    static constexpr std::array<LentoraAction, 6> focusedWindowActions = {
        LentoraAction::left,   LentoraAction::right,    LentoraAction::top,
        LentoraAction::bottom, LentoraAction::maximize, LentoraAction::fullscreen};

    // The whole menu, `count` items in order.
    static std::vector<MenuItem> items(const Store& store, const Context& context);
    // The "Lentora Layouts" submenu.
    static std::vector<MenuItem> layoutItems(const Store& store, const Context& context);

    // The first line: a configuration error, else a sleep report, else the trackpad count and
    // the last gesture ("2 trackpad(s) · last: 3-Finger Swipe Left").
    static std::string infoLine(const Store& store);
};

} // namespace corvane
