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
};

struct PostingChoice {
    EventPostingRoute route = EventPostingRoute::none;
    // The one line the program writes at start to say which route posts, or why none does.
    std::string line;
};

// Whether the session is a Wayland one: it says so, or names a Wayland display without saying
// it is an X11 one.
bool isWaylandSession(const PostingSession& session);

// The route for the session: on a Wayland session the compositor's own protocols, never XTest
// unless nothing else posts and XWayland is there (and then the line says that only X11 programs
// get the keys); XTest on an X11 session; none without a display.
PostingChoice chooseEventPostingRoute(const PostingSession& session);

} // namespace platform::host

} // namespace corvane
