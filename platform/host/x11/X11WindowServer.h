#pragma once

#include "platform/WindowServer.h"
#include "platform/host/x11/X11Screens.h"
#include "platform/host/x11/X11Windows.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace corvane {

namespace platform::host {

// The window list of an X display with an EWMH window manager: its managed windows, front to
// back by _NET_CLIENT_LIST_STACKING. A window's number is its X window id; its bounds are its
// frame (the client area with the decorations of _NET_FRAME_EXTENTS) in Accessibility
// coordinates; its name is _NET_WM_NAME, else WM_NAME; its owner is its _NET_WM_PID (0 when it
// gives none) and the name of the application the workspace knows it by. It is on screen while
// mapped, not minimised (_NET_WM_STATE_HIDDEN) and on the current desktop or on all of them.
// Normal windows and dialogs are at layer 0 (3 when kept above the others), utility windows,
// toolbars, menus and splash screens at 3; docks, desktops, notifications and pop-ups are left
// out as desktop elements are. A window that goes away between two requests is skipped.
// Main thread.
class X11WindowServer final : public WindowServer {
public:
    // The name of the application a window belongs to; none when it is not known.
    using OwnerName = std::function<std::optional<std::string>(std::uint32_t window)>;

    X11WindowServer(X11Windows& windows, X11Screens& screens, OwnerName ownerName = nullptr);

    std::optional<std::vector<WindowInfo>> onScreenWindows() override;
    std::optional<WindowInfo> windowInfo(std::uint32_t number) override;
    std::optional<std::vector<WindowInfo>> allWindows() override;
    // From the structure and property events the connection already hears (X11WindowChanges).
    Subscription observeWindowChanges(std::function<void()> observer) override;

    // The layer of a window of that type and state; none for a window the list leaves out.
    static std::optional<std::int64_t> layer(const X11Windows::Window& window);

private:
    std::optional<std::vector<WindowInfo>> list(bool onScreenOnly);
    WindowInfo info(const X11Windows::Window& window, std::optional<std::uint32_t> desktop);

    X11Windows& windows_;
    X11Screens& screens_;
    OwnerName ownerName_;
};

} // namespace platform::host

} // namespace corvane
