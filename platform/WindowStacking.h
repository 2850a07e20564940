#pragma once

#include "platform/Subscription.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace corvane {

namespace platform {

// The order of the screen's top-level windows, and the restacking of windows the window manager
// leaves alone (panels it never manages, as the copies of frozen windows are). A top-level
// window is one whose parent is the root: the window manager's frame around a managed window,
// or a window nobody manages. Main thread.
class WindowStacking {
public:
    struct Level {
        std::uint32_t window = 0;
        // Whether it holds an application's window shown on this desktop (a normal window or a
        // dialog the window manager manages), not a dock, the desktop, a pop-up nobody manages
        // or a window on another desktop.
        bool application = false;

        friend bool operator==(const Level&, const Level&) = default;
    };
    struct Snapshot {
        // The top-level windows, bottom to top.
        std::vector<Level> bottomToTop;
        // The top-level window that holds each window asked about (itself when it is one); a
        // window that is gone is left out.
        std::map<std::uint32_t, std::uint32_t> topLevels;
    };

    virtual ~WindowStacking() = default;

    // The order now, and the top-level windows of `windows`; none when it cannot be read.
    virtual std::optional<Snapshot> snapshot(const std::vector<std::uint32_t>& windows) = 0;
    // Puts `window`, a top-level window nobody manages, directly below the top-level window
    // `sibling`; false when that is refused (one of them is gone, or not a top-level window).
    virtual bool placeBelow(std::uint32_t window, std::uint32_t sibling) = 0;
    // Puts it above every other top-level window.
    virtual bool raiseToTop(std::uint32_t window) = 0;
    // Calls the observer each time the order may have changed (a top-level window was mapped,
    // unmapped, restacked or moved), until the subscription ends. It is called from the event
    // handling: it notes the change and looks later, never calling back into this port.
    virtual Subscription observeStacking(std::function<void()> observer) = 0;
};

} // namespace platform

} // namespace corvane
