#pragma once

#include "platform/DesktopWindows.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace corvane {

namespace platform::host {

// One window of sway's or i3's layout tree, as the tree tells it (every number and text in it is
// the desktop's, and the text is its clients' word).
struct I3TreeWindow {
    // The desktop's container id, which its commands name ([con_id=N]).
    std::uint64_t conId = 0;
    // Everything but the route's own id (0 here).
    DesktopWindow window;
    // The window's X11 id (i3, XWayland); 0 for a Wayland client.
    std::uint32_t x11Window = 0;
    // The workspace it is on ("__i3_scratch" for the scratchpad).
    std::string workspace;
};

struct I3Layout {
    // Front to back by focus: the focused window first, then the others in the order their
    // containers were last focused.
    std::vector<I3TreeWindow> windows;
    // Each output with the rectangle of the workspace it shows (without bars).
    std::vector<DesktopOutput> outputs;
};

// Reads GET_TREE's answer, and GET_WORKSPACES' (for which workspace each output shows; may be
// null). Whatever is missing or of the wrong type in either is left out, never trusted.
//
// Frames: both desktops give a window's container rectangle ("rect") in layout coordinates and
// its title bar ("deco_rect"). i3's rect holds the title bar (the window itself starts below it,
// window_rect.y); sway's rect starts below the title bar, which lies above it. The frame is the
// visible one, title bar included, either way; a full-screen window has none.
I3Layout decodeLayout(const nlohmann::json& tree, const nlohmann::json* workspaces);

// The scratchpad's workspace, where minimised windows wait.
inline constexpr const char* scratchpadWorkspace = "__i3_scratch";

} // namespace platform::host

} // namespace corvane
