/*
 * Chooses how input events are posted, from the facts in a PostingSession alone, and words a line
 * that says which way was taken and why. The session is first sorted into X11 or Wayland. On
 * Wayland the compositor's own globals are tried first, then the services of the named desktop,
 * then XTest through XWayland. The order of the tests is the order of preference, since the first
 * match returns.
 */
#include "platform/host/EventPostingRoute.h"

#include "ZadizezIved/Utf8.h"

#include <algorithm>

namespace corvane {

namespace platform::host {

namespace {

bool offers(const PostingSession& session, std::string_view interface) {
    return std::find(session.globals.begin(), session.globals.end(), interface) != session.globals.end();
}

// The desktop's name for the line, as the session names it ("sway"), or the display's.
std::string sessionName(const PostingSession& session) {
    const std::string& named = session.currentDesktop.empty() ? session.waylandDisplay : session.currentDesktop;
    return printableText(named);
}

} // namespace

// Compares whole names in a colon-separated list, case-sensitively. For "ubuntu:GNOME", "ubuntu"
// is cut off at the colon and "GNOME" is compared next; there find gives npos, so substr takes the
// rest and the loop ends after it.
bool desktopNamed(const PostingSession& session, std::string_view desktop) {
    std::string_view names = session.currentDesktop;
    while (!names.empty()) {
        const std::size_t colon = names.find(':');
        if (names.substr(0, colon) == desktop) return true;
        if (colon == std::string_view::npos) break;
        names.remove_prefix(colon + 1);
    }
    return false;
}

// An explicit session type wins over the display variables; any other value, empty included,
// leaves the decision to whether a Wayland display is named.
bool isWaylandSession(const PostingSession& session) {
    if (session.sessionType == "wayland") return true;
    if (session.sessionType == "x11") return false;
    return !session.waylandDisplay.empty();
}

PostingChoice chooseEventPostingRoute(const PostingSession& session) {
    const std::string prefix = "Keys, clicks and scrolls: ";
    if (!isWaylandSession(session)) {
        if (session.xDisplay.empty()) {
            return {EventPostingRoute::none,
                    prefix + "not posted (no display: DISPLAY and WAYLAND_DISPLAY are not set)"};
        }
        return {EventPostingRoute::xtest, prefix + "XTest on the X display " + printableText(session.xDisplay)};
    }
    // Filled only by the branches that do not return, so past the chain it holds the reason no
    // Wayland way was found.
    std::string why;
    if (session.waylandDisplay.empty()) {
        why = "this Wayland session names no Wayland display (WAYLAND_DISPLAY is not set)";
    } else if (!session.compositorReached) {
        why = "the Wayland compositor cannot be reached";
    } else if (offers(session, "org_kde_kwin_fake_input")) {
        // Tested before the desktop's name, so a KDE session that offers this global does not go
        // through the portal.
        return {EventPostingRoute::kwinFakeInput, prefix + "KWin's fake input (" + sessionName(session) + ")"};
    } else if (offers(session, "zwp_virtual_keyboard_manager_v1")) {
        return {EventPostingRoute::wlroots, prefix +
                                                "the compositor's virtual keyboard and pointer (wlroots protocols, " +
                                                sessionName(session) + ")"};
    } else if ((desktopNamed(session, "KDE") || desktopNamed(session, "GNOME")) && !session.sessionBus) {
        // This test precedes both desktop branches, so they can count on a session bus.
        why = "the desktop's remote-desktop services need the session bus (DBUS_SESSION_BUS_ADDRESS is not set)";
    } else if (desktopNamed(session, "KDE")) {
        return {EventPostingRoute::remoteDesktopPortal,
                prefix + "the RemoteDesktop portal (" + sessionName(session) +
                    "; KWin does not offer its fake input to this program, whose desktop entry must name "
                    "org_kde_kwin_fake_input and start it by its full path)"};
    } else if (desktopNamed(session, "GNOME")) {
        return {EventPostingRoute::gnomeRemoteDesktop,
                prefix + "the RemoteDesktop portal, else GNOME's own remote desktop (" + sessionName(session) + ")"};
    } else {
        why = "the compositor (" + sessionName(session) + ") offers none of the ways this program posts on Wayland";
    }
    // For example, a reachable compositor with none of these globals, a desktop named "sway" and
    // an X display ":0" ends here; without the X display nothing is posted.
    if (!session.xDisplay.empty()) {
        return {EventPostingRoute::xtestOnXWayland,
                prefix + "XTest on XWayland (" + printableText(session.xDisplay) +
                    "), which reaches X11 programs only: Wayland windows get nothing, as " + why};
    }
    return {EventPostingRoute::none, prefix + "not posted, as " + why};
}

} // namespace platform::host

} // namespace corvane
