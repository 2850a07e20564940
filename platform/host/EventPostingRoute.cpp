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
    std::string why;
    if (session.waylandDisplay.empty()) {
        why = "this Wayland session names no Wayland display (WAYLAND_DISPLAY is not set)";
    } else if (!session.compositorReached) {
        why = "the Wayland compositor cannot be reached";
    } else if (offers(session, "zwp_virtual_keyboard_manager_v1")) {
        return {EventPostingRoute::wlroots, prefix +
                                                "the compositor's virtual keyboard and pointer (wlroots protocols, " +
                                                sessionName(session) + ")"};
    } else {
        why = "the compositor (" + sessionName(session) + ") offers none of the ways this program posts on Wayland";
    }
    if (!session.xDisplay.empty()) {
        return {EventPostingRoute::xtestOnXWayland,
                prefix + "XTest on XWayland (" + printableText(session.xDisplay) +
                    "), which reaches X11 programs only: Wayland windows get nothing, as " + why};
    }
    return {EventPostingRoute::none, prefix + "not posted, as " + why};
}

} // namespace platform::host

} // namespace corvane
