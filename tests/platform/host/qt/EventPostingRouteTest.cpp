/*
 * Checks how a program picks its way of posting keys, clicks and scrolls from a description of the
 * desktop session, and the line it tells the user about that pick. Small builders turn environment
 * values and lists of Wayland globals into a PostingSession, and one table pairs such sessions
 * with the expected route and the exact line. A single loop passes each session to
 * chooseEventPostingRoute and compares both results. The sessions are plain values, so no display,
 * compositor or bus is needed and the cases do not depend on their order.
 */
#include "platform/host/EventPostingRoute.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace corvane {

namespace {

using platform::host::chooseEventPostingRoute;
using platform::host::EventPostingRoute;
using platform::host::PostingSession;

// The two manager globals at the end are what this list has beyond the basic ones, and with them
// the table expects the wlroots route. The desktop name is not needed for it: the case with an
// empty name expects the same route and prints wayland-0 in the name's place.
const std::vector<std::string> swayGlobals{"wl_compositor", "wl_seat", "wl_output", "zwp_virtual_keyboard_manager_v1",
                                           "zwlr_virtual_pointer_manager_v1"};
// Offers no global that can post input. With these the outcome hangs on the X display: ":0" gives
// XTest on XWayland, an empty one gives no route.
const std::vector<std::string> plainGlobals{"wl_compositor", "wl_seat", "wl_output", "xdg_wm_base"};

// A session: its WAYLAND_DISPLAY, XDG_SESSION_TYPE, XDG_CURRENT_DESKTOP and DISPLAY, and the
// globals of its compositor when the program reached it.
PostingSession session(std::string wayland, std::string type, std::string desktop, std::string x,
                       std::optional<std::vector<std::string>> globals = std::nullopt) {
    // Leaving the globals out means that the compositor was not reached. An empty list would mean
    // something else, a compositor that was reached and offered nothing, so the two must not be
    // merged: their lines give different reasons.
    return {.waylandDisplay = std::move(wayland),
            .sessionType = std::move(type),
            .currentDesktop = std::move(desktop),
            .xDisplay = std::move(x),
            .compositorReached = globals.has_value(),
            .globals = globals.value_or(std::vector<std::string>{})};
}

// The last entry decides: with it the table expects KWin's fake input even when the desktop name
// is empty.
const std::vector<std::string> kwinGlobals{
    "wl_compositor", "wl_seat", "wl_output", "xdg_wm_base", "org_kde_plasma_shell", "org_kde_kwin_fake_input"};
// The same list without the fake input. With the KDE name and a session bus, the expected route
// falls to the portal, and the line says what the desktop entry needs.
const std::vector<std::string> kwinRefusingGlobals{"wl_compositor", "wl_seat", "wl_output", "xdg_wm_base",
                                                   "org_kde_plasma_shell"};
// Has none of the posting globals, so the GNOME route rests on the desktop name and the session
// bus. Without the bus, the same list ends at XWayland.
const std::vector<std::string> mutterGlobals{"wl_compositor", "wl_seat", "wl_output", "xdg_wm_base", "gtk_shell1"};

// The same session with its bus named.
PostingSession withBus(PostingSession given) {
    // session() does not set this member, so a case without this wrapper stands for a session
    // whose bus is not named.
    given.sessionBus = true;
    return given;
}

// One row of the table. The name is used only in failure messages; the line is compared in full,
// so a change of wording in the program has to be made here too.
struct RouteCase {
    const char* name;
    PostingSession session;
    EventPostingRoute route;
    const char* line;
};

} // namespace

TEST(EventPostingRoute, IsChosenFromTheSessionAndWhatItsCompositorOffers) {
    // Several rows differ in one point to pin a rule. "ubuntu:GNOME" counts as GNOME because one
    // part between colons matches whole, while "GNOME-Flashback-ish" does not. Session type "x11"
    // gives XTest although wayland-0 is named. In "sw\nay" the line break becomes one replacement
    // character, so the line stays a single line.
    const std::vector<RouteCase> cases{
        {"an X11 session", session("", "x11", "XFCE", ":0"), EventPostingRoute::xtest,
         "Keys, clicks and scrolls: XTest on the X display :0"},
        {"an X display without a session type", session("", "", "", ":1"), EventPostingRoute::xtest,
         "Keys, clicks and scrolls: XTest on the X display :1"},
        {"sway, with XWayland beside it", session("wayland-1", "wayland", "sway", ":0", swayGlobals),
         EventPostingRoute::wlroots,
         "Keys, clicks and scrolls: the compositor's virtual keyboard and pointer (wlroots protocols, sway)"},
        {"a Wayland display without a session type", session("wayland-0", "", "", "", swayGlobals),
         EventPostingRoute::wlroots,
         "Keys, clicks and scrolls: the compositor's virtual keyboard and pointer (wlroots protocols, wayland-0)"},
        {"a compositor without the protocols, with XWayland",
         session("wayland-0", "wayland", "Other", ":0", plainGlobals), EventPostingRoute::xtestOnXWayland,
         "Keys, clicks and scrolls: XTest on XWayland (:0), which reaches X11 programs only: Wayland windows get "
         "nothing, as the compositor (Other) offers none of the ways this program posts on Wayland"},
        {"a compositor without the protocols or XWayland", session("wayland-0", "wayland", "Other", "", plainGlobals),
         EventPostingRoute::none,
         "Keys, clicks and scrolls: not posted, as the compositor (Other) offers none of the ways this program posts "
         "on Wayland"},
        {"a compositor that cannot be reached", session("wayland-9", "wayland", "", ":0"),
         EventPostingRoute::xtestOnXWayland,
         "Keys, clicks and scrolls: XTest on XWayland (:0), which reaches X11 programs only: Wayland windows get "
         "nothing, as the Wayland compositor cannot be reached"},
        {"a Wayland session that names no display", session("", "wayland", "", ""), EventPostingRoute::none,
         "Keys, clicks and scrolls: not posted, as this Wayland session names no Wayland display (WAYLAND_DISPLAY "
         "is not set)"},
        {"an X11 session type wins over a stray Wayland display", session("wayland-0", "x11", "", ":0"),
         EventPostingRoute::xtest, "Keys, clicks and scrolls: XTest on the X display :0"},
        {"no display at all", session("", "", "", ""), EventPostingRoute::none,
         "Keys, clicks and scrolls: not posted (no display: DISPLAY and WAYLAND_DISPLAY are not set)"},
        {"KDE Plasma granting its fake input", withBus(session("wayland-0", "wayland", "KDE", ":1", kwinGlobals)),
         EventPostingRoute::kwinFakeInput, "Keys, clicks and scrolls: KWin's fake input (KDE)"},
        {"KDE Plasma without its fake input for us",
         withBus(session("wayland-0", "wayland", "KDE", ":1", kwinRefusingGlobals)),
         EventPostingRoute::remoteDesktopPortal,
         "Keys, clicks and scrolls: the RemoteDesktop portal (KDE; KWin does not offer its fake input to this "
         "program, whose desktop entry must name org_kde_kwin_fake_input and start it by its full path)"},
        {"GNOME", withBus(session("wayland-0", "wayland", "GNOME", ":0", mutterGlobals)),
         EventPostingRoute::gnomeRemoteDesktop,
         "Keys, clicks and scrolls: the RemoteDesktop portal, else GNOME's own remote desktop (GNOME)"},
        {"GNOME named among others", withBus(session("wayland-0", "wayland", "ubuntu:GNOME", "", mutterGlobals)),
         EventPostingRoute::gnomeRemoteDesktop,
         "Keys, clicks and scrolls: the RemoteDesktop portal, else GNOME's own remote desktop (ubuntu:GNOME)"},
        {"a desktop whose name only starts like GNOME's",
         withBus(session("wayland-0", "wayland", "GNOME-Flashback-ish", "", mutterGlobals)), EventPostingRoute::none,
         "Keys, clicks and scrolls: not posted, as the compositor (GNOME-Flashback-ish) offers none of the ways this "
         "program posts on Wayland"},
        {"GNOME without a session bus, with XWayland", session("wayland-0", "wayland", "GNOME", ":0", mutterGlobals),
         EventPostingRoute::xtestOnXWayland,
         "Keys, clicks and scrolls: XTest on XWayland (:0), which reaches X11 programs only: Wayland windows get "
         "nothing, as the desktop's remote-desktop services need the session bus (DBUS_SESSION_BUS_ADDRESS is not "
         "set)"},
        {"fake input wins wherever it is offered", withBus(session("wayland-0", "wayland", "", "", kwinGlobals)),
         EventPostingRoute::kwinFakeInput, "Keys, clicks and scrolls: KWin's fake input (wayland-0)"},
        {"an X11 KDE session keeps XTest", withBus(session("", "x11", "KDE", ":0")), EventPostingRoute::xtest,
         "Keys, clicks and scrolls: XTest on the X display :0"},
        {"a desktop name's control characters are not printed",
         session("wayland-0", "wayland", "sw\nay", "", swayGlobals), EventPostingRoute::wlroots,
         "Keys, clicks and scrolls: the compositor's virtual keyboard and pointer (wlroots protocols, sw\uFFFDay)"},
    };
    for (const auto& one : cases) {
        const auto choice = chooseEventPostingRoute(one.session);
        // Expectations that do not end the test, so one run reports each row that fails.
        EXPECT_EQ(choice.route, one.route) << one.name;
        EXPECT_EQ(choice.line, one.line) << one.name;
    }
}

} // namespace corvane
