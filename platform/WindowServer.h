#pragma once

#include "ZadizezIved/Geometry.h"
#include "platform/Subscription.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace corvane {

namespace platform {

// One entry of the window server's window list. Any field may be missing from an entry.
// Bounds are in window-server coordinates: origin at the top-left corner of the first screen,
// y downwards (the same as Accessibility coordinates).
struct WindowInfo {
    std::optional<std::uint32_t> number;
    std::optional<std::int32_t> ownerPID;
    std::optional<std::int64_t> layer;
    std::optional<Rect> bounds;
    std::optional<std::string> name;
    std::optional<std::string> ownerName;
    // 0 is fully transparent, 1 opaque.
    std::optional<double> alpha;
    // Whether the window is on screen now: on the current desktop, neither minimized nor hidden.
    std::optional<bool> isOnScreen;

    friend bool operator==(const WindowInfo&, const WindowInfo&) = default;
};

// The window server's list of windows. Main thread.
class WindowServer {
public:
    virtual ~WindowServer() = default;

    // The on-screen windows without desktop elements, front to back; none when the list
    // cannot be read.
    virtual std::optional<std::vector<WindowInfo>> onScreenWindows() = 0;
    // The entry of one window, on screen or not; none when the window server does not know it
    // (it closed) or cannot answer.
    virtual std::optional<WindowInfo> windowInfo(std::uint32_t number) = 0;
    // Every window, on screen or not (minimized and hidden ones too), without desktop
    // elements, front to back; none when the list cannot be read.
    virtual std::optional<std::vector<WindowInfo>> allWindows() = 0;

    // Calls the observer on the main thread each time a window's frame, its being on screen,
    // the focused window or the current desktop may have changed, until the subscription ends;
    // so a caller that follows a window can stop looking while nothing changes. The observer is
    // called from the window server's own event handling: it notes the change and looks later
    // (on a timer), never calling back into the window server. An empty subscription when this
    // window server cannot tell; the caller then keeps looking on its own.
    virtual Subscription observeWindowChanges(std::function<void()> observer) {
        (void)observer;
        return {};
    }
};

} // namespace platform

} // namespace corvane
