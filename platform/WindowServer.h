#pragma once

#include "ZadizezIved/Geometry.h"

#include <cstdint>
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
};

} // namespace platform

} // namespace corvane
