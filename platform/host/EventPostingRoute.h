#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace corvane {

namespace platform::host {

// How keys, clicks and scrolls are posted on this session, chosen once at start.
enum class EventPostingRoute {
    // The X server's XTest extension: an X11 session.
    xtest,
    // A wlroots compositor's virtual keyboard and virtual pointer (sway, Hyprland, labwc, river,
    // wayfire).
    wlroots,
    // KDE Plasma: KWin's fake input, which KWin offers to programs whose desktop entry asks for it.
    kwinFakeInput,
    // KDE Plasma where KWin does not offer its fake input: the RemoteDesktop portal.
    remoteDesktopPortal,
    // GNOME: the RemoteDesktop portal, else GNOME's own remote desktop (mutter's) where the
    // session bus has no portal.
    gnomeRemoteDesktop,
    // A Wayland session with XWayland but no Wayland route: XTest, which reaches X11 programs only.
    xtestOnXWayland,
    // Nothing posts: the session offers no route (the line says why).
    none,
};

// What the session says of itself: its environment and what its compositor offers.
struct PostingSession {
    std::string waylandDisplay; // WAYLAND_DISPLAY
    std::string sessionType;    // XDG_SESSION_TYPE
    std::string currentDesktop; // XDG_CURRENT_DESKTOP
    std::string xDisplay;       // DISPLAY
    // Whether the program reached the Wayland compositor, and the interfaces of the globals it
    // offers (empty when not reached).
    bool compositorReached = false;
    std::vector<std::string> globals;
    // Whether the session names its bus (DBUS_SESSION_BUS_ADDRESS), which the remote-desktop
    // routes talk on.
    bool sessionBus = false;
};

struct PostingChoice {
    EventPostingRoute route = EventPostingRoute::none;
    // The one line the program writes at start to say which route posts, or why none does.
    std::string line;
};

// Whether the session is a Wayland one: it says so, or names a Wayland display without saying
// it is an X11 one.
bool isWaylandSession(const PostingSession& session);

// Whether XDG_CURRENT_DESKTOP (a colon-separated list, "ubuntu:GNOME") names the desktop.
bool desktopNamed(const PostingSession& session, std::string_view desktop);

// The route for the session: on a Wayland session the compositor's own protocols (KWin's fake
// input when offered, the wlroots protocols), else the desktop's remote-desktop services on the
// session bus (KDE Plasma: the portal; GNOME: the portal, else mutter's own), never XTest
// unless nothing else posts and XWayland is there (and then the line says that only X11 programs
// get the keys); XTest on an X11 session; none without a display.
PostingChoice chooseEventPostingRoute(const PostingSession& session);

} // namespace platform::host

} // namespace corvane
