#pragma once

#include "platform/DesktopWindows.h"
#include "platform/HotKeyService.h"
#include "platform/Scheduler.h"
#include "platform/host/EventPostingRoute.h"
#include "platform/host/i3/I3Windows.h"
#include "platform/host/wayland/WaylandConnection.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace corvane {

namespace platform::host {

// What a desktop's route to its own window list gets to start from.
struct DesktopWindowsSession {
    // The session as the environment and the compositor describe it.
    PostingSession session;
    // The environment (SWAYSOCK, I3SOCK, …).
    std::function<const char*(const char* name)> environment;
    Scheduler* mainQueue = nullptr;
    // One line for the log.
    std::function<void(std::string_view line)> say;
    // The program's own Wayland connection where the posting route kept one open (none
    // otherwise: a route that needs one opens its own).
    std::shared_ptr<WaylandConnection> wayland;
    // On an X display: the process of an X11 window as the X server tells it (i3's tree names
    // none); empty elsewhere.
    I3Windows::X11Process x11Process;
};

// A desktop's window list as HostServices runs it: the route's DesktopWindows, and how the Qt
// event loop hands it its news: when `descriptor` is readable the loop calls `dispatch`, and
// before it waits `flush` (requests made since then go out). A route whose news come some other
// way the loop already drives (the session bus) leaves them empty.
struct DesktopWindowsRoute {
    std::unique_ptr<DesktopWindows> windows;
    int descriptor = -1;
    std::function<void()> dispatch;
    std::function<void()> flush;
    // The desktop's global hot keys, where the route carries them too (GNOME's Shell extension).
    std::unique_ptr<HotKeyService> hotKeys;
    // Kept alive with the route and gone after its windows (a connection they share).
    std::shared_ptr<void> keep;
};

// The route to this session's own window list, chosen once at start: none where the session
// has none the program knows (an X11 session's EWMH window manager is not one: X11's own ports
// serve it).
std::optional<DesktopWindowsRoute> chooseDesktopWindowsRoute(const DesktopWindowsSession& session);

} // namespace platform::host

} // namespace corvane
