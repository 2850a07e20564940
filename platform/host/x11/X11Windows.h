#pragma once

#include "ZadizezIved/Geometry.h"
#include "platform/Subscription.h"
#include "platform/host/x11/X11Geometry.h"
#include "platform/host/x11/X11PropertyDecoding.h"
#include "platform/host/x11/XConnection.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace corvane {

namespace platform::host {

// The windows an EWMH window manager manages on an X display, as this program knows them, and
// the requests that ask the window manager to change them.
//
// What it knows it keeps: the client list, each window's name, process, type, state, desktop,
// frame extents, size hints and place, the active window, the current desktop and the work area.
// It listens to the server's notifications about each (property changes and the structure of
// the clients and their frames) and reads again only what they said changed, all of it in one
// batch of requests; so asking about windows that did not change costs no request at all.
// refresh() brings the picture up to date and is called at the start of every question.
//
// Requests go to the window manager as EWMH client messages from a pager (source 2); the
// window manager answers when it likes, so waitUntil() waits for the picture to show the answer,
// with a deadline. Every pixel value is in root-window coordinates (origin top left, y down).
// Main thread.
class X11Windows {
public:
    enum class Type { normal, dialog, utility, toolbar, menu, splash, dock, desktop, notification, other };

    struct Window {
        std::uint32_t id = 0;
        // This record's own number, never given twice: a window that takes a closed one's X id
        // is another window with another serial. Serials grow in the order windows were first
        // seen.
        std::uint64_t serial = 0;
        // The window's process: on a display whose server shares this machine's processes, the
        // one the X server says made the window (the X Resource extension), whatever the window
        // claims in _NET_WM_PID; 0 when the server cannot say (a client of another machine):
        // such a window belongs to no application. Elsewhere _NET_WM_PID, 0 when it has none.
        std::int32_t pid = 0;
        // Whether that process surely runs the window: the server named it and _NET_WM_PID, when
        // set, agrees. Only such a process may be made to quit by force: a window whose X client
        // is a relay for others (ssh, a nested server) names their processes, not the relay's.
        bool processConfirmed = false;
        // _NET_WM_NAME, else WM_NAME (valid UTF-8).
        std::string name;
        // WM_CLASS (valid UTF-8); empty names when it has none.
        WindowClass windowClass;
        // _NET_WM_WINDOW_TYPE; a window without one is normal, or a dialog when it is transient
        // for another.
        Type type = Type::normal;
        // _NET_WM_STATE.
        bool hidden = false;
        bool fullScreen = false;
        bool maximizedVertically = false;
        bool maximizedHorizontally = false;
        bool above = false;
        bool below = false;
        // _NET_WM_DESKTOP; 0xFFFFFFFF is every desktop; none when the window does not say.
        std::optional<std::uint32_t> desktop;
        // Mapped (shown, though maybe on another desktop or covered).
        bool mapped = false;
        // The client area in root coordinates.
        Rect client;
        // _NET_FRAME_EXTENTS: the decorations around the client area.
        double extentLeft = 0;
        double extentRight = 0;
        double extentTop = 0;
        double extentBottom = 0;
        SizeHints hints;
        // _NET_WM_WINDOW_OPACITY, 0 to 1; none when unset (opaque).
        std::optional<double> opacity;
        // _NET_WM_STRUT_PARTIAL (or _NET_WM_STRUT): a panel's reservation at the screen edges.
        std::optional<Strut> strut;
        std::optional<std::uint32_t> transientFor;
        // The window's top-level ancestor (its frame; the client itself without one).
        std::uint32_t frame = 0;
        // The window went away; it is left out until the client list no longer holds it, or
        // holds a new window of that number.
        bool gone = false;

        // The frame: the client area with its decorations.
        Rect bounds() const;
        // Whether it is one of an application's own windows (not a dock, the desktop, a
        // notification or a pop-up).
        bool belongsToApplication() const;
        // Mapped, not minimised, and on that desktop (or on all of them).
        bool isShown(std::optional<std::uint32_t> currentDesktop) const;
        bool isOnDesktop(std::optional<std::uint32_t> current) const;
    };

    explicit X11Windows(std::shared_ptr<XConnection> connection);
    ~X11Windows();
    X11Windows(const X11Windows&) = delete;
    X11Windows& operator=(const X11Windows&) = delete;

    XConnection& connection() { return *connection_; }

    // Hands over the events that arrived and reads again what they said changed.
    void refresh();

    // The managed windows, bottom to top (_NET_CLIENT_LIST_STACKING), gone ones left out. Copies:
    // the next question refreshes the picture and may drop any window of it.
    std::vector<Window> stacking();
    // The same in the order they were first seen (by serial).
    std::vector<Window> clients();
    // A managed window, copied; none when it is not (any more) managed.
    std::optional<Window> window(std::uint32_t id);
    // The same from what is known now, without refreshing (for the conditions of waitUntil).
    // Read it at once: the record goes away with the next refresh.
    const Window* known(std::uint32_t id) const;
    std::optional<std::uint32_t> knownActiveWindow() const;
    std::optional<std::uint32_t> activeWindow();
    std::optional<std::uint32_t> currentDesktop();
    // _NET_WORKAREA of the current desktop.
    std::optional<Rect> workArea();
    // Whether an EWMH window manager runs (_NET_SUPPORTING_WM_CHECK names a live window that
    // names itself).
    bool windowManagerRuns();
    // Whether the X server tells which process made a window (see Window::pid).
    bool serverKnowsProcesses() const { return serverKnowsProcesses_; }
    // Whether the window manager lists the atom in _NET_SUPPORTED.
    bool supports(std::string_view atom);
    Size rootSize();

    // How many times the server told of a change to the window (its properties, place or
    // mapping) since the program started, and when it last did.
    std::uint64_t changes(std::uint32_t id) const;
    std::chrono::steady_clock::time_point lastChange(std::uint32_t id) const;

    // Requests to the window manager. One request puts the frame's top left corner at
    // `frameOrigin` and gives the client area `clientSize` (_NET_MOVERESIZE_WINDOW).
    void moveResize(std::uint32_t id, Point frameOrigin, Size clientSize);
    // The same as the client's own configure request, for window managers that ignore the
    // EWMH request (sway's, among others): its position names the point of the frame that the
    // window's gravity says.
    void configure(std::uint32_t id, Point frameOrigin, Size clientSize);
    // Adds (true) or removes (false) states (_NET_WM_STATE_FULLSCREEN, …); one or two.
    void changeState(std::uint32_t id, bool add, std::string_view first, std::string_view second = {});
    void activate(std::uint32_t id);
    // Minimises (WM_CHANGE_STATE to IconicState).
    void iconify(std::uint32_t id);
    void close(std::uint32_t id);
    // Brings the window to the front of its layer, without focusing it.
    void raise(std::uint32_t id);

    // Refreshes until `done` holds or `seconds` pass, waiting for the server in between (and
    // looking again at least every `step` seconds); whether it held.
    bool waitUntil(double seconds, const std::function<bool()>& done, double step = 0.01);

    // The requests this object sent (reads and asks), for measurements.
    std::uint64_t requestsSent() const { return requests_; }
    // Of them, the asks to the window manager (moves, states, activation, …): what changes windows.
    std::uint64_t asksSent() const { return asks_; }

private:
    struct Entry;
    struct Root;
    struct Asked;
    void handle(const XEventRef& event);
    void propertyChanged(std::uint32_t window, std::uint32_t atom);
    void destroyed(std::uint32_t window);
    void readRoot();
    void readClientList(const std::vector<std::uint32_t>& list);
    // Reads again the fields the server's news marked, of every window, in one round trip:
    // ask() sends one window's requests, take() reads their answers.
    void readWindows();
    Asked ask(std::uint32_t id, Entry& entry, std::uint32_t fields);
    void take(const Asked& asked);
    void takeGeometry(const Asked& asked, bool& gone);
    void resolveFrames();
    Entry* entry(std::uint32_t id);
    void settleProcess(Entry& entry);
    bool ownProcessIsKnown();
    std::optional<std::int32_t> ownerOf(std::uint32_t resource);
    void message(std::uint32_t window, std::string_view type, std::vector<std::uint32_t> data);

    std::shared_ptr<XConnection> connection_;
    std::unique_ptr<Root> root_;
    std::map<std::uint32_t, std::unique_ptr<Entry>> entries_;
    // Frames (top-level ancestors) to the client they hold.
    std::map<std::uint32_t, std::uint32_t> frames_;
    std::vector<std::uint32_t> stacking_;
    std::uint64_t nextSerial_ = 1;
    // Whether some window may have fields to read again (set by the server's news and new entries).
    bool windowsMarked_ = true;
    // Whether the server tells which process made a window (X Resource extension 1.2, and the
    // same processes as this program's).
    bool serverKnowsProcesses_ = false;
    std::uint64_t requests_ = 0;
    std::uint64_t asks_ = 0;
    Subscription events_;
};

} // namespace platform::host

} // namespace corvane
