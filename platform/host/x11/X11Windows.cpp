/*
 * Keeps a local copy of the window manager's list, the listed windows' properties and the root's
 * own, and reads again what events have marked. handle turns events into marks, on Root or on a
 * window's Entry; questions such as stacking and window call refresh, which dispatches events,
 * then runs readRoot, readWindows and resolveFrames. That order matters: readRoot creates the
 * entries and learns the root size that the later steps use. known, changes and lastChange answer
 * from the copy without asking the server. Requests such as moveResize or activate leave the copy
 * alone; their effect arrives as later events.
 */
#include "platform/host/x11/X11Windows.h"

#include "platform/host/x11/XcbAccess.h"

#include <unistd.h>
#include <xcb/res.h>

#include <poll.h>
#include <algorithm>
#include <cmath>
#include <set>

namespace corvane {

namespace platform::host {

namespace {

using Clock = std::chrono::steady_clock;

// What a property change or a structure change says to read again.
enum Field : std::uint32_t {
    nameField = 1u << 0,
    pidField = 1u << 1,
    typeField = 1u << 2,
    stateField = 1u << 3,
    desktopField = 1u << 4,
    extentsField = 1u << 5,
    hintsField = 1u << 6,
    opacityField = 1u << 7,
    strutField = 1u << 8,
    transientField = 1u << 9,
    mappedField = 1u << 10,
    geometryField = 1u << 11,
    frameField = 1u << 12,
    classField = 1u << 13,
    // The X client that made the window: asked once, it never changes.
    ownerField = 1u << 14,
    // Bits 0 to 14, so 32767. A field added at bit 15 needs a larger shift here, or new entries
    // would not start with it marked.
    everyField = (1u << 15) - 1,
};

// Property changes feed propertyChanged; structure events bring the moves, maps, reparentings and
// destruction that handle sorts.
constexpr std::uint32_t clientEvents = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
// The EWMH value of _NET_WM_DESKTOP for a window that is on all desktops.
constexpr std::uint32_t allDesktops = 0xFFFFFFFFu;
constexpr std::uint8_t badWindow = 3;
// GetGeometry takes any drawable, so a missing window comes back from it as this error rather than
// as badWindow.
constexpr std::uint8_t badDrawable = 9;

// Frees an error, noting when it says that the window no longer exists.
void note(xcb_generic_error_t* error, bool& gone) {
    if (!error) return;
    // The flag is set here but not cleared, so one flag can gather the outcome of many replies.
    // Other errors leave it as it was.
    if (error->error_code == badWindow || error->error_code == badDrawable) gone = true;
    std::free(error);
}

// `error` by reference: it is read once the call that fills it has returned, whatever order the
// arguments are evaluated in.
template <typename Reply>
XcbPointer<Reply> checked(Reply* reply, xcb_generic_error_t*& error, bool& gone) {
    note(error, gone);
    return XcbPointer<Reply>(reply);
}

// A property's reply in that format; null for an error or a missing property.
XcbPointer<xcb_get_property_reply_t> propertyReply(xcb_connection_t* c, xcb_get_property_cookie_t cookie,
                                                   std::uint8_t format, bool& gone) {
    xcb_generic_error_t* error = nullptr;
    auto reply = checked(xcb_get_property_reply(c, cookie, &error), error, gone);
    // A property of another type than the one asked for still comes back with its real type and
    // format, but without a value. Such a reply can pass this test, so callers must cope with a
    // length of zero.
    if (!reply || reply->type == XCB_NONE || reply->format != format) return nullptr;
    return reply;
}

std::optional<std::vector<std::uint32_t>> values32(xcb_connection_t* c, xcb_get_property_cookie_t cookie, bool& gone) {
    auto reply = propertyReply(c, cookie, 32, gone);
    if (!reply) return std::nullopt;
    const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    // The length is in bytes: 16 bytes make 4 values. They are copied out because the reply is
    // freed on return.
    int length = xcb_get_property_value_length(reply.get()) / 4;
    return std::vector<std::uint32_t>(data, data + length);
}

std::optional<std::string> text8(xcb_connection_t* c, xcb_get_property_cookie_t cookie, bool& gone) {
    auto reply = propertyReply(c, cookie, 8, gone);
    if (!reply) return std::nullopt;
    return decodeText(xcb::valueOf(*reply));
}

// A property's value as bytes for a decoder: empty when it is missing or of another format.
std::vector<std::uint8_t> bytes(xcb_connection_t* c, xcb_get_property_cookie_t cookie, std::uint8_t format,
                                bool& gone) {
    auto reply = propertyReply(c, cookie, format, gone);
    if (!reply) return {};
    PropertyBytes value = xcb::valueOf(*reply);
    // Copied, since the reply does not outlive this function.
    return {value.begin(), value.end()};
}

// The process a client-ids answer names (its local client pid), when it names one.
std::optional<std::int32_t> localPid(const xcb_res_query_client_ids_reply_t& reply) {
    for (auto it = xcb_res_query_client_ids_ids_iterator(&reply); it.rem; xcb_res_client_id_value_next(&it)) {
        // The length counts bytes, so anything under 4 holds no whole pid.
        if (!(it.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) || it.data->length < 4) continue;
        std::uint32_t pid = *xcb_res_client_id_value_value(it.data);
        // Zero names no process, and a value above INT32_MAX, such as 0x80000000, would turn
        // negative in the cast; both are passed over and the search goes on.
        if (pid > 0 && pid <= static_cast<std::uint32_t>(INT32_MAX)) return static_cast<std::int32_t>(pid);
    }
    return std::nullopt;
}

// An absent property and an empty one give the same answer, so callers need no length test of
// their own.
std::optional<std::uint32_t> first(const std::optional<std::vector<std::uint32_t>>& list) {
    if (!list || list->empty()) return std::nullopt;
    return list->front();
}

} // namespace

// One listed window: the copy handed to callers, and the raw answers from which parts of it are
// worked out. The claimed and the owning pid are kept apart because settleProcess compares them
// whenever either is read.
struct X11Windows::Entry {
    Window window;
    // _NET_WM_PID as the window wrote it; the process of its X client as the server knows it.
    std::int32_t claimedPid = 0;
    std::optional<std::int32_t> ownerPid;
    // A new entry starts with all fields marked, so the next readWindows and resolveFrames fill it
    // completely.
    std::uint32_t dirty = everyField;
    // Kept raw because the final type also depends on transientFor, which is read in a separate
    // answer.
    std::vector<xcb_atom_t> types;
    std::uint64_t changes = 0;
    Clock::time_point last = Clock::now();

    // Counts an event, whether or not the value turns out different. Passing 0 counts it without
    // asking for a read, as destroyed does for a window that can no longer be read.
    void changed(std::uint32_t fields) {
        dirty |= fields;
        ++changes;
        last = Clock::now();
    }
};

// The flags say which root values to read again; they start true, so the first refresh reads them
// all. A value whose flag is false stands as it was last read.
struct X11Windows::Root {
    bool list = true;
    bool active = true;
    bool desktop = true;
    bool workArea = true;
    bool supported = true;
    bool windowManager = true;
    bool geometry = true;
    std::optional<std::uint32_t> activeWindow;
    std::optional<std::uint32_t> currentDesktop;
    // _NET_WORKAREA's value.
    std::vector<std::uint8_t> workAreas;
    std::set<xcb_atom_t> supportedAtoms;
    // The window named by _NET_SUPPORTING_WM_CHECK; 0 when there is none.
    std::uint32_t check = 0;
    bool windowManagerRuns = false;
    Size size;
};

// The client area grown by the decorations. A client at (100, 120) of 400 by 300 with extents left
// 2, right 2, top 20 and bottom 4 gives (98, 100) and 404 by 324.
Rect X11Windows::Window::bounds() const {
    return Rect(client.minX() - extentLeft, client.minY() - extentTop, client.width() + extentLeft + extentRight,
                client.height() + extentTop + extentBottom);
}

bool X11Windows::Window::belongsToApplication() const {
    switch (type) {
    case Type::normal:
    case Type::dialog:
    case Type::utility:
    case Type::toolbar:
    case Type::menu:
    case Type::splash:
        return true;
    case Type::dock:
    case Type::desktop:
    case Type::notification:
    case Type::other:
        break;
    }
    return false;
}

bool X11Windows::Window::isShown(std::optional<std::uint32_t> currentDesktop) const {
    return mapped && !hidden && isOnDesktop(currentDesktop);
}

// A number missing on either side counts as a match, so that under a window manager without
// desktops no window is taken for being elsewhere. With current desktop 1, a window on 0 fails,
// while one on 1 or on all desktops passes.
bool X11Windows::Window::isOnDesktop(std::optional<std::uint32_t> current) const {
    return !desktop || *desktop == allDesktops || !current || *desktop == *current;
}

X11Windows::X11Windows(std::shared_ptr<XConnection> connection)
    : connection_(std::move(connection)), root_(std::make_unique<Root>()) {
    // Property events tell of the lists, the active window and the desktop; structure events tell
    // of a new root size.
    connection_->selectRootEvents(XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY);
    // Interned now, so that hearing an event never waits for the server.
    for (const char* name : {"_NET_WM_WINDOW_OPACITY", "_NET_MOVERESIZE_WINDOW", "_NET_WM_STATE", "_NET_ACTIVE_WINDOW",
                             "WM_CHANGE_STATE", "_NET_CLOSE_WINDOW", "_NET_RESTACK_WINDOW"}) {
        (void)connection_->atom(name);
    }
    // The handler only sets marks and leaves the reading to refresh. It holds `this`, so the
    // destructor has to end the subscription.
    events_ = connection_->addEventHandler([this](const XEventRef& event) { handle(event); }, true);
    // ask and take both test this value and must see the same one: otherwise take would wait for
    // the answer to a request that was not sent.
    serverKnowsProcesses_ = ownProcessIsKnown();
}

bool X11Windows::ownProcessIsKnown() {
    xcb_connection_t* c = xcbOf(*connection_);
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_res_id);
    // Presence is tested before any request of the extension, because xcb shuts the connection
    // down when asked to send one that the server does not have.
    if (!extension || !extension->present) return false;
    requests_ += 2;
    XcbPointer<xcb_res_query_version_reply_t> version(
        xcb_res_query_version_reply(c, xcb_res_query_version(c, 1, 2), nullptr));
    // Client ids came with version 1.2.
    if (!version || version->server_major < 1 || (version->server_major == 1 && version->server_minor < 2)) {
        // A failed query and version 1.1 end here; 1.2 and 2.0 go on.
        return false;
    }
    // The server's processes are ours only when it names this program's own process: on a
    // remote display, or in another pid namespace, its numbers mean other processes here.
    auto own = ownerOf(xcb_get_setup(c)->resource_id_base);
    return own && *own == static_cast<std::int32_t>(::getpid());
}

std::optional<std::int32_t> X11Windows::ownerOf(std::uint32_t resource) {
    xcb_connection_t* c = xcbOf(*connection_);
    xcb_res_client_id_spec_t spec{resource, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
    // This waits a full round trip, which is acceptable once at the start. For listed windows, ask
    // sends the same question together with the others.
    ++requests_;
    XcbPointer<xcb_res_query_client_ids_reply_t> reply(
        xcb_res_query_client_ids_reply(c, xcb_res_query_client_ids(c, 1, &spec), nullptr));
    return reply ? localPid(*reply) : std::nullopt;
}

X11Windows::~X11Windows() { events_.cancel(); }

// Null for a window that is not listed, which is how the event code passes over news of other
// windows. The pointer holds until readClientList drops or replaces the entry.
X11Windows::Entry* X11Windows::entry(std::uint32_t id) {
    auto found = entries_.find(id);
    return found == entries_.end() ? nullptr : found->second.get();
}

void X11Windows::handle(const XEventRef& event) {
    // Any news may have marked a window to read again.
    windowsMarked_ = true;
    switch (event.type) {
    case XCB_PROPERTY_NOTIFY: {
        const auto& notify = *static_cast<const xcb_property_notify_event_t*>(event.event);
        propertyChanged(notify.window, notify.atom);
        return;
    }
    case XCB_CONFIGURE_NOTIFY: {
        const auto& notify = *static_cast<const xcb_configure_notify_event_t*>(event.event);
        if (notify.window == connection_->root()) {
            root_->geometry = true;
        } else if (Entry* e = entry(notify.window)) {
            e->changed(geometryField);
        } else if (auto frame = frames_.find(notify.window); frame != frames_.end()) {
            // A moving frame carries its client along without changing the client's place inside
            // it, so the client's position on the root must be read again as well.
            if (Entry* client = entry(frame->second)) client->changed(geometryField);
        }
        return;
    }
    case XCB_MAP_NOTIFY:
    case XCB_UNMAP_NOTIFY: {
        // Both events start alike: the window that changed follows the event window.
        const auto& notify = *static_cast<const xcb_map_notify_event_t*>(event.event);
        if (Entry* e = entry(notify.window)) e->changed(mappedField);
        return;
    }
    case XCB_REPARENT_NOTIFY: {
        const auto& notify = *static_cast<const xcb_reparent_notify_event_t*>(event.event);
        // The parent is new, the place on the root may differ, and the server unmaps and remaps a
        // mapped window while reparenting it, so all three are read again.
        if (Entry* e = entry(notify.window)) e->changed(frameField | geometryField | mappedField);
        return;
    }
    case XCB_DESTROY_NOTIFY:
        destroyed(static_cast<const xcb_destroy_notify_event_t*>(event.event)->window);
        return;
    default:
        return;
    }
}

void X11Windows::propertyChanged(std::uint32_t window, std::uint32_t atom) {
    XConnection& x = *connection_;
    const xcb_ewmh_connection_t& ewmh = ewmhOf(x);
    if (window == x.root()) {
        Root& root = *root_;
        // Either list marks both, since readRoot asks for the two together and chooses between
        // them.
        if (atom == ewmh._NET_CLIENT_LIST_STACKING || atom == ewmh._NET_CLIENT_LIST) root.list = true;
        if (atom == ewmh._NET_ACTIVE_WINDOW) root.active = true;
        if (atom == ewmh._NET_CURRENT_DESKTOP) root.desktop = true;
        if (atom == ewmh._NET_WORKAREA) root.workArea = true;
        if (atom == ewmh._NET_SUPPORTED) root.supported = true;
        if (atom == ewmh._NET_SUPPORTING_WM_CHECK) root.windowManager = true;
        return;
    }
    Entry* e = entry(window);
    if (!e) return;
    // Which of the window's fields the property feeds.
    const std::pair<xcb_atom_t, std::uint32_t> fieldOf[] = {
        {ewmh._NET_WM_NAME, nameField},
        {XCB_ATOM_WM_NAME, nameField},
        {XCB_ATOM_WM_CLASS, classField},
        {ewmh._NET_WM_PID, pidField},
        {ewmh._NET_WM_WINDOW_TYPE, typeField},
        {ewmh._NET_WM_STATE, stateField},
        {ewmh._NET_WM_DESKTOP, desktopField},
        {ewmh._NET_FRAME_EXTENTS, extentsField},
        {XCB_ATOM_WM_NORMAL_HINTS, hintsField},
        {ewmh._NET_WM_STRUT_PARTIAL, strutField},
        {ewmh._NET_WM_STRUT, strutField},
        {XCB_ATOM_WM_TRANSIENT_FOR, transientField | typeField},
        {x.atom("_NET_WM_WINDOW_OPACITY"), opacityField},
    };
    for (const auto& [property, field] : fieldOf) {
        if (property != atom) continue;
        // WM_TRANSIENT_FOR marks two fields at once, because a window without a known type is a
        // dialog or a normal window depending on it.
        e->changed(field);
        return;
    }
}

// Three roles are checked in turn, since the id may be a listed client, the frame of one, or the
// window manager's check window.
void X11Windows::destroyed(std::uint32_t window) {
    if (Entry* e = entry(window)) {
        // The entry stays for now, hidden from answers by this flag. The next reading of the list
        // either drops it or, if the number is still listed, puts a fresh entry in its place.
        e->window.gone = true;
        e->changed(0);
        root_->list = true;
    }
    if (auto frame = frames_.find(window); frame != frames_.end()) {
        // The client may outlive its frame, for example when the window manager puts it back on
        // the root, so its frame is looked for again. The client id is taken from the mapping
        // before that is erased.
        if (Entry* client = entry(frame->second)) client->changed(frameField | geometryField);
        frames_.erase(frame);
    }
    // Losing the check window suggests that the window manager went away, so the next refresh asks
    // whether one runs.
    if (window == root_->check) root_->windowManager = true;
}

void X11Windows::refresh() {
    XConnection& x = *connection_;
    x.dispatch();
    // Without a connection the copy stays as last read, and questions go on answering from it.
    if (!x.isConnected()) return;
    // This comes before the test below because a newly listed window sets windowsMarked_ in here.
    readRoot();
    // Only news or a newly listed window marks windows to read: without them, looking at every
    // window again would make each question cost as much as the list is long.
    if (!windowsMarked_) return;
    // Cleared before the reads, so that a mark set while they run is kept for the next refresh.
    windowsMarked_ = false;
    readWindows();
    // Frames come last, so that a window just found gone is not walked up the tree.
    resolveFrames();
}

void X11Windows::readRoot() {
    XConnection& x = *connection_;
    xcb_connection_t* c = xcbOf(x);
    const xcb_ewmh_connection_t& ewmh = ewmhOf(x);
    Root& root = *root_;
    const xcb_window_t w = x.root();
    // Sends the request when its flag is set, and leaves the cookie empty otherwise. The flag is
    // cleared before sending, so a later change sets it again. The length counts 32-bit units: 1
    // is a single value, 65536 is 256 KiB.
    auto ask = [&](bool& dirty, xcb_atom_t property, xcb_atom_t type, std::uint32_t length) {
        std::optional<xcb_get_property_cookie_t> cookie;
        if (dirty) {
            dirty = false;
            cookie = xcb_get_property(c, 0, w, property, type, 0, length);
            ++requests_;
        }
        return cookie;
    };
    auto stacking = ask(root.list, ewmh._NET_CLIENT_LIST_STACKING, XCB_ATOM_WINDOW, 65536);
    std::optional<xcb_get_property_cookie_t> clients;
    // Both lists are asked for together, which is why the answers below may use the second cookie
    // whenever the first one is there.
    if (stacking) {
        clients = xcb_get_property(c, 0, w, ewmh._NET_CLIENT_LIST, XCB_ATOM_WINDOW, 0, 65536);
        ++requests_;
    }
    auto active = ask(root.active, ewmh._NET_ACTIVE_WINDOW, XCB_ATOM_WINDOW, 1);
    auto desktop = ask(root.desktop, ewmh._NET_CURRENT_DESKTOP, XCB_ATOM_CARDINAL, 1);
    auto workArea = ask(root.workArea, ewmh._NET_WORKAREA, XCB_ATOM_CARDINAL, 4096);
    auto supported = ask(root.supported, ewmh._NET_SUPPORTED, XCB_ATOM_ATOM, 65536);
    auto check = ask(root.windowManager, ewmh._NET_SUPPORTING_WM_CHECK, XCB_ATOM_WINDOW, 1);
    std::optional<xcb_get_geometry_cookie_t> geometry;
    if (root.geometry) {
        root.geometry = false;
        geometry = xcb_get_geometry(c, w);
        ++requests_;
    }
    bool ignored = false;
    if (stacking) {
        auto list = values32(c, *stacking, ignored);
        // This answer is taken even when the stacking list arrived, since xcb would otherwise hold
        // it in memory.
        auto plain = values32(c, *clients, ignored);
        // Without the stacking order, the client list's order stands in for it.
        readClientList(list ? *list : plain.value_or(std::vector<std::uint32_t>{}));
    }
    if (active) {
        auto id = first(values32(c, *active, ignored));
        // The window manager writes 0 when no window is active; callers see that as none.
        root.activeWindow = id && *id != 0 ? id : std::nullopt;
    }
    if (desktop) root.currentDesktop = first(values32(c, *desktop, ignored));
    // Kept as raw bytes because workArea picks the current desktop's part when asked, and the
    // desktop can change while this property does not.
    if (workArea) root.workAreas = bytes(c, *workArea, 32, ignored);
    if (supported) {
        auto atoms = values32(c, *supported, ignored).value_or(std::vector<std::uint32_t>{});
        root.supportedAtoms = std::set<xcb_atom_t>(atoms.begin(), atoms.end());
    }
    if (check) {
        root.check = first(values32(c, *check, ignored)).value_or(0);
        root.windowManagerRuns = false;
        // Listening to the check window's structure lets destroyed hear of its end and ask for
        // this check again.
        if (root.check != 0) {
            // A stale property names a window that is gone, or one that does not name itself.
            x.selectWindowEvents(root.check, XCB_EVENT_MASK_STRUCTURE_NOTIFY);
            ++requests_;
            auto self = xcb_get_property(c, 0, root.check, ewmh._NET_SUPPORTING_WM_CHECK, XCB_ATOM_WINDOW, 0, 1);
            ++requests_;
            bool gone = false;
            auto named = first(values32(c, self, gone));
            // If the root names window 0x400001, that window must name 0x400001 too. An error
            // leaves no value, so a vanished window answers false without a look at `gone`.
            root.windowManagerRuns = named && *named == root.check;
        }
    }
    if (geometry) {
        xcb_generic_error_t* error = nullptr;
        auto reply = checked(xcb_get_geometry_reply(c, *geometry, &error), error, ignored);
        // On an error the former size stays. It has to be settled before the windows are read,
        // because take hands it to decodeStrut.
        if (reply) root.size = Size{static_cast<double>(reply->width), static_cast<double>(reply->height)};
    }
}

void X11Windows::readClientList(const std::vector<std::uint32_t>& list) {
    XConnection& x = *connection_;
    std::set<std::uint32_t> listed(list.begin(), list.end());
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (listed.contains(it->first)) {
            ++it;
            continue;
        }
        // Frame mappings go along with their client. This runs before the erase below, because it
        // still reads the client's id through the iterator.
        std::erase_if(frames_, [&](const auto& frame) { return frame.second == it->first; });
        it = entries_.erase(it);
    }
    for (std::uint32_t id : list) {
        // A window that went away and is still listed may be a new one that took its number:
        // it is read afresh as another window, and goes again if it is the old one after all.
        if (Entry* known = entry(id); known && !known->window.gone) continue;
        // Any frame still mapped to this number belonged to the window that had it before.
        std::erase_if(frames_, [&](const auto& frame) { return frame.second == id; });
        auto created = std::make_unique<Entry>();
        created->window.id = id;
        // Serials rise in the order in which windows are first seen, which is what clients sorts
        // by. A reused number gets a new one, so the two windows can be told apart.
        created->window.serial = nextSerial_++;
        // Replaces the entry of a window that is gone, which ends any pointer to the old one.
        entries_.insert_or_assign(id, std::move(created));
        windowsMarked_ = true;
        // Listening first: a change after this is heard, one before it is read below.
        x.selectWindowEvents(id, clientEvents);
        ++requests_;
    }
    // The order is stored as received and may name a window that has since gone; stacking filters
    // those out.
    stacking_ = list;
}

// The requests sent for one window's fields, answered after all of them went out.
struct X11Windows::Asked {
    // Borrowed from entries_. It stays valid because no entry is added or removed between ask and
    // take.
    Entry* entry = nullptr;
    // Tells which cookies below belong to requests that were sent. The others are zero and must
    // not be waited for.
    std::uint32_t fields = 0;
    xcb_get_property_cookie_t name{}, legacyName{}, windowClass{}, pid{}, type{}, state{}, desktop{}, extents{},
        hints{}, opacity{}, strut{}, legacyStrut{}, transient{};
    xcb_get_window_attributes_cookie_t attributes{};
    xcb_res_query_client_ids_cookie_t owner{};
    xcb_get_geometry_cookie_t geometry{};
    xcb_translate_coordinates_cookie_t position{};
};

namespace {

// The EWMH window states this program follows, from _NET_WM_STATE's atoms.
void applyStates(X11Windows::Window& w, const std::vector<std::uint32_t>& states, const xcb_ewmh_connection_t& ewmh) {
    // Each flag is written anew from the whole list, so a state that is no longer listed is
    // cleared, and an empty list clears them all.
    auto has = [&](xcb_atom_t atom) { return std::find(states.begin(), states.end(), atom) != states.end(); };
    w.hidden = has(ewmh._NET_WM_STATE_HIDDEN);
    w.fullScreen = has(ewmh._NET_WM_STATE_FULLSCREEN);
    w.maximizedVertically = has(ewmh._NET_WM_STATE_MAXIMIZED_VERT);
    w.maximizedHorizontally = has(ewmh._NET_WM_STATE_MAXIMIZED_HORZ);
    w.above = has(ewmh._NET_WM_STATE_ABOVE);
    w.below = has(ewmh._NET_WM_STATE_BELOW);
}

// The first type the window lists that is known counts (others are extensions); without one a
// window is normal, or a dialog when it is transient for another.
X11Windows::Type typeOf(const std::vector<xcb_atom_t>& types, bool transient, const xcb_ewmh_connection_t& ewmh) {
    using Type = X11Windows::Type;
    // Drop-down menus, pop-ups, tooltips and the like are listed as `other` so that they count as
    // known; left out, they would fall through to normal or dialog and pass for application
    // windows.
    const std::pair<xcb_atom_t, Type> known[] = {
        {ewmh._NET_WM_WINDOW_TYPE_NORMAL, Type::normal},
        {ewmh._NET_WM_WINDOW_TYPE_DIALOG, Type::dialog},
        {ewmh._NET_WM_WINDOW_TYPE_UTILITY, Type::utility},
        {ewmh._NET_WM_WINDOW_TYPE_TOOLBAR, Type::toolbar},
        {ewmh._NET_WM_WINDOW_TYPE_MENU, Type::menu},
        {ewmh._NET_WM_WINDOW_TYPE_SPLASH, Type::splash},
        {ewmh._NET_WM_WINDOW_TYPE_DOCK, Type::dock},
        {ewmh._NET_WM_WINDOW_TYPE_DESKTOP, Type::desktop},
        {ewmh._NET_WM_WINDOW_TYPE_NOTIFICATION, Type::notification},
        {ewmh._NET_WM_WINDOW_TYPE_DROPDOWN_MENU, Type::other},
        {ewmh._NET_WM_WINDOW_TYPE_POPUP_MENU, Type::other},
        {ewmh._NET_WM_WINDOW_TYPE_TOOLTIP, Type::other},
        {ewmh._NET_WM_WINDOW_TYPE_COMBO, Type::other},
        {ewmh._NET_WM_WINDOW_TYPE_DND, Type::other},
    };
    // The window's order decides, not the table's: an unknown atom, then utility, then normal
    // gives utility.
    for (xcb_atom_t atom : types) {
        auto match = std::find_if(std::begin(known), std::end(known),
                                  [&](const auto& entry) { return entry.first == atom; });
        if (match != std::end(known)) return match->second;
    }
    return transient ? Type::dialog : Type::normal;
}

} // namespace

void X11Windows::readWindows() {
    // Every request goes out first, then every answer is read: one round trip for them all.
    std::vector<Asked> asked;
    for (auto& [id, owned] : entries_) {
        Entry& e = *owned;
        // The frame mark is left standing for resolveFrames, which needs several rounds instead of
        // one answer.
        std::uint32_t fields = e.dirty & ~frameField;
        if (e.window.gone || fields == 0) continue;
        // Cleared when the requests go out, so that an event dispatched later marks the field
        // again.
        e.dirty &= frameField;
        asked.push_back(ask(id, e, fields));
    }
    for (const Asked& a : asked) take(a);
}

// Sends the requests for the marked fields and waits for none of them. take must read the answers
// under the same conditions, so a field added here needs its counterpart there.
X11Windows::Asked X11Windows::ask(std::uint32_t id, Entry& e, std::uint32_t fields) {
    XConnection& x = *connection_;
    xcb_connection_t* c = xcbOf(x);
    const xcb_ewmh_connection_t& ewmh = ewmhOf(x);
    Asked a;
    a.entry = &e;
    a.fields = fields;
    auto get = [&](xcb_atom_t property, xcb_atom_t type, std::uint32_t length) {
        ++requests_;
        return xcb_get_property(c, 0, id, property, type, 0, length);
    };
    // Both names are asked for at once: waiting to learn that the first is missing would cost a
    // second round trip. Any type is accepted, since text properties come in several encodings.
    if (fields & nameField) {
        a.name = get(ewmh._NET_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 4096);
        a.legacyName = get(XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 4096);
    }
    if (fields & classField) a.windowClass = get(XCB_ATOM_WM_CLASS, XCB_GET_PROPERTY_TYPE_ANY, 1024);
    if (fields & pidField) a.pid = get(ewmh._NET_WM_PID, XCB_ATOM_CARDINAL, 1);
    if (fields & typeField) a.type = get(ewmh._NET_WM_WINDOW_TYPE, XCB_ATOM_ATOM, 64);
    if (fields & stateField) a.state = get(ewmh._NET_WM_STATE, XCB_ATOM_ATOM, 64);
    if (fields & desktopField) a.desktop = get(ewmh._NET_WM_DESKTOP, XCB_ATOM_CARDINAL, 1);
    if (fields & extentsField) a.extents = get(ewmh._NET_FRAME_EXTENTS, XCB_ATOM_CARDINAL, 4);
    // WM_SIZE_HINTS is 18 values of 32 bits.
    if (fields & hintsField) a.hints = get(XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 18);
    if (fields & opacityField) a.opacity = get(x.atom("_NET_WM_WINDOW_OPACITY"), XCB_ATOM_CARDINAL, 1);
    if (fields & strutField) {
        // The partial strut has 12 values, the older one 4. Both are fetched and left to
        // decodeStrut.
        a.strut = get(ewmh._NET_WM_STRUT_PARTIAL, XCB_ATOM_CARDINAL, 12);
        a.legacyStrut = get(ewmh._NET_WM_STRUT, XCB_ATOM_CARDINAL, 4);
    }
    if (fields & transientField) a.transient = get(XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 1);
    if ((fields & ownerField) && serverKnowsProcesses_) {
        ++requests_;
        xcb_res_client_id_spec_t spec{id, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
        a.owner = xcb_res_query_client_ids(c, 1, &spec);
    }
    if (fields & mappedField) {
        ++requests_;
        // Unchecked: a window destroyed just before answers with an error, read and freed as
        // an event like the others; the other requests tell that the window is gone.
        a.attributes = xcb_get_window_attributes_unchecked(c, id);
    }
    if (fields & geometryField) {
        // GetGeometry gives the size, but its position is relative to the parent, which may be a
        // frame. Translating the window's own (0, 0) to the root gives the place on the screen.
        requests_ += 2;
        a.geometry = xcb_get_geometry(c, id);
        a.position = xcb_translate_coordinates(c, id, x.root(), 0, 0);
    }
    return a;
}

void X11Windows::take(const Asked& a) {
    xcb_connection_t* c = xcbOf(*connection_);
    const xcb_ewmh_connection_t& ewmh = ewmhOf(*connection_);
    Window& w = a.entry->window;
    bool gone = false;
    if (a.fields & nameField) {
        auto utf8 = text8(c, a.name, gone);
        auto legacy = text8(c, a.legacyName, gone);
        // _NET_WM_NAME wins whenever it gives a text, even an empty one; WM_NAME is the fallback,
        // and a window with neither has an empty name.
        w.name = utf8 ? *utf8 : legacy.value_or("");
    }
    if (a.fields & classField) w.windowClass = decodeWindowClass(bytes(c, a.windowClass, 8, gone));
    // A missing or undecodable pid becomes 0, which settleProcess takes as no claim.
    if (a.fields & pidField) a.entry->claimedPid = decodePid(bytes(c, a.pid, 32, gone)).value_or(0);
    if ((a.fields & ownerField) && serverKnowsProcesses_) {
        xcb_generic_error_t* error = nullptr;
        auto reply = checked(xcb_res_query_client_ids_reply(c, a.owner, &error), error, gone);
        if (reply) a.entry->ownerPid = localPid(*reply);
    }
    // Runs when either pid was read, and after both were stored, since the outcome rests on the
    // two together.
    if (a.fields & (pidField | ownerField)) settleProcess(*a.entry);
    if (a.fields & typeField) a.entry->types = values32(c, a.type, gone).value_or(std::vector<std::uint32_t>{});
    if (a.fields & stateField) applyStates(w, values32(c, a.state, gone).value_or(std::vector<std::uint32_t>{}), ewmh);
    if (a.fields & desktopField) w.desktop = first(values32(c, a.desktop, gone));
    if (a.fields & extentsField) {
        auto extents = values32(c, a.extents, gone).value_or(std::vector<std::uint32_t>{});
        // A window without the property, or with fewer than four values, counts as having no
        // decorations.
        if (extents.size() < 4) extents.assign(4, 0);
        // The property's order is left, right, top, bottom.
        w.extentLeft = extents[0];
        w.extentRight = extents[1];
        w.extentTop = extents[2];
        w.extentBottom = extents[3];
    }
    if (a.fields & hintsField) w.hints = decodeSizeHints(bytes(c, a.hints, 32, gone));
    if (a.fields & opacityField) {
        auto opacity = first(values32(c, a.opacity, gone));
        // The full 32-bit range maps to 0 to 1: 0xFFFFFFFF gives 1.0 and 0x7FFFFFFF about 0.5.
        // Without the property the value stays empty, which leaves the default to the caller.
        w.opacity = opacity ? std::optional<double>(*opacity / 4294967295.0) : std::nullopt;
    }
    if (a.fields & strutField) {
        auto partial = bytes(c, a.strut, 32, gone);
        auto plain = bytes(c, a.legacyStrut, 32, gone);
        w.strut = decodeStrut(partial, plain, root_->size);
    }
    if (a.fields & transientField) {
        auto owner = first(values32(c, a.transient, gone));
        // A value of 0 names no window and is treated like a missing property.
        w.transientFor = owner && *owner != 0 ? owner : std::nullopt;
    }
    if (a.fields & mappedField) {
        XcbPointer<xcb_get_window_attributes_reply_t> reply(xcb_get_window_attributes_reply(c, a.attributes, nullptr));
        // A window that is mapped inside an unmapped parent is reported as unviewable and counts
        // as mapped here. An error counts as not mapped.
        w.mapped = reply && reply->map_state != XCB_MAP_STATE_UNMAPPED;
    }
    if (a.fields & geometryField) takeGeometry(a, gone);
    // Left until both the types and transientFor are stored, because typeOf falls back on the
    // second when the first has no known type.
    if (a.fields & (typeField | transientField)) w.type = typeOf(a.entry->types, w.transientFor.has_value(), ewmh);
    // The fields above were then filled with defaults, but callers do not see them, as answers
    // skip a window marked gone. The next refresh reads the list again to drop or replace it.
    if (gone) {
        w.gone = true;
        root_->list = true;
    }
}

void X11Windows::takeGeometry(const Asked& a, bool& gone) {
    xcb_connection_t* c = xcbOf(*connection_);
    xcb_generic_error_t* error = nullptr;
    auto geometry = checked(xcb_get_geometry_reply(c, a.geometry, &error), error, gone);
    // note has already freed an error from the first answer; clearing the pointer keeps it from
    // being freed twice.
    error = nullptr;
    auto position = checked(xcb_translate_coordinates_reply(c, a.position, &error), error, gone);
    // Both answers are needed for a rectangle. If either failed, the former one stays instead of
    // mixing an old place with a new size.
    if (geometry && position) {
        a.entry->window.client = Rect(position->dst_x, position->dst_y, geometry->width, geometry->height);
    }
}

void X11Windows::settleProcess(Entry& e) {
    Window& w = e.window;
    if (!serverKnowsProcesses_) {
        // The server cannot tell: the window's word stands for its application, but nothing
        // that would act on that process believes it.
        w.pid = e.claimedPid;
        w.processConfirmed = false;
        return;
    }
    // The server knows which process made the window; what the window says counts only where it
    // agrees. A client the server cannot place (one from another machine) belongs to none.
    w.pid = e.ownerPid.value_or(0);
    // With owner 500, a claim of 500 or no claim is confirmed; a claim of 7 leaves pid 500 but
    // unconfirmed. Without an owner the pid is 0 and unconfirmed.
    w.processConfirmed = e.ownerPid && (e.claimedPid == 0 || e.claimedPid == *e.ownerPid);
}

void X11Windows::resolveFrames() {
    XConnection& x = *connection_;
    xcb_connection_t* c = xcbOf(x);
    // Pairs each entry with the window its walk has reached, starting at the client itself.
    std::vector<std::pair<Entry*, xcb_window_t>> walking;
    for (auto& [id, owned] : entries_) {
        Entry& e = *owned;
        if (e.window.gone || !(e.dirty & frameField)) continue;
        e.dirty &= ~frameField;
        walking.emplace_back(&e, id);
    }
    // Up the tree to the child of the root, one level for every window at a time.
    for (int depth = 0; depth < 8 && !walking.empty(); ++depth) {
        // One round trip serves all windows in a round. A client inside a frame takes two: the
        // first finds the frame as its parent, the second finds the root as the frame's parent.
        std::vector<xcb_query_tree_cookie_t> cookies;
        for (const auto& step : walking) {
            cookies.push_back(xcb_query_tree(c, step.second));
            ++requests_;
        }
        std::vector<std::pair<Entry*, xcb_window_t>> next;
        for (std::size_t i = 0; i < walking.size(); ++i) {
            auto [e, at] = walking[i];
            bool gone = false;
            xcb_generic_error_t* error = nullptr;
            auto reply = checked(xcb_query_tree_reply(c, cookies[i], &error), error, gone);
            if (!reply) {
                // Only a failure on the client itself means that it is gone. If an ancestor
                // vanished during the walk, the client may live on, and its reparenting event
                // marks the frame to be looked for again.
                if (at == e->window.id) e->window.gone = true;
                continue;
            }
            if (reply->parent == x.root() || reply->parent == XCB_NONE) {
                const std::uint32_t client = e->window.id;
                // Drops the former frame before the new one is stored, so that a client has at
                // most one frame pointing to it.
                std::erase_if(frames_, [client](const auto& frame) { return frame.second == client; });
                e->window.frame = at;
                // A window directly on the root is its own frame. It needs no mapping, as its own
                // events already lead to its entry.
                if (at != e->window.id) {
                    frames_[at] = e->window.id;
                    // Without this the frame's moves would not be heard, and the client's position
                    // would go stale.
                    x.selectWindowEvents(at, XCB_EVENT_MASK_STRUCTURE_NOTIFY);
                    ++requests_;
                }
                continue;
            }
            next.emplace_back(e, reply->parent);
        }
        walking = std::move(next);
    }
}

std::vector<X11Windows::Window> X11Windows::stacking() {
    refresh();
    std::vector<Window> result;
    for (std::uint32_t id : stacking_) {
        // The result holds copies, so a caller may keep them across later refreshes.
        if (Entry* e = entry(id); e && !e->window.gone) result.push_back(e->window);
    }
    return result;
}

std::vector<X11Windows::Window> X11Windows::clients() {
    auto result = stacking();
    // Sorted by when each window was first seen, so raising a window does not change its place
    // here.
    std::sort(result.begin(), result.end(), [](const Window& a, const Window& b) { return a.serial < b.serial; });
    return result;
}

std::optional<X11Windows::Window> X11Windows::window(std::uint32_t id) {
    refresh();
    Entry* e = entry(id);
    if (!e || e->window.gone) return std::nullopt;
    return e->window;
}

// Answers from the copy without dispatching events, so it may lag behind the server. The pointer
// leads into the entry and should not be kept past the next refresh, which may drop it.
const X11Windows::Window* X11Windows::known(std::uint32_t id) const {
    auto found = entries_.find(id);
    return found != entries_.end() && !found->second->window.gone ? &found->second->window : nullptr;
}

std::optional<std::uint32_t> X11Windows::knownActiveWindow() const { return root_->activeWindow; }

std::optional<std::uint32_t> X11Windows::activeWindow() {
    refresh();
    return root_->activeWindow;
}

std::optional<std::uint32_t> X11Windows::currentDesktop() {
    refresh();
    return root_->currentDesktop;
}

std::optional<Rect> X11Windows::workArea() {
    refresh();
    // Without a current desktop the first one's area is used.
    return decodeWorkArea(root_->workAreas, root_->currentDesktop.value_or(0));
}

bool X11Windows::windowManagerRuns() {
    refresh();
    return root_->windowManagerRuns;
}

bool X11Windows::supports(std::string_view atom) {
    refresh();
    return root_->supportedAtoms.contains(connection_->atom(atom));
}

Size X11Windows::rootSize() {
    refresh();
    return root_->size;
}

std::uint64_t X11Windows::changes(std::uint32_t id) const {
    auto found = entries_.find(id);
    // An unlisted window gives 0, and so does a new entry before its first event; a window listed
    // anew starts counting again.
    return found == entries_.end() ? 0 : found->second->changes;
}

std::chrono::steady_clock::time_point X11Windows::lastChange(std::uint32_t id) const {
    auto found = entries_.find(id);
    // An unlisted window gives the clock's epoch instead of a recent time.
    return found == entries_.end() ? Clock::time_point() : found->second->last;
}

void X11Windows::message(std::uint32_t window, std::string_view type, std::vector<std::uint32_t> data) {
    ++requests_;
    // Counts the changes asked for, apart from requests_, which also counts the reads.
    ++asks_;
    xcb::rootMessage(*connection_, window, connection_->atom(type), data);
}

void X11Windows::moveResize(std::uint32_t id, Point frameOrigin, Size clientSize) {
    // North-west gravity names the frame's own corner. Static gravity would name the client
    // area's, but window managers count that from the border the client had before they took
    // it, which Xt programs set to one pixel: they would land a pixel off.
    constexpr std::uint32_t northWestGravity = 1;
    // Bits 12 to 15 name who asks, and 2 stands for a pager. With gravity 1 and the four bits for
    // x, y, width and height, the flags come to 0x2F01.
    constexpr std::uint32_t fromPager = 2u << 12;
    // The place and the size always go together: fluxbox takes a place alone as a new height
    // too (its title bar's), and openbox a size alone as one for the frame's corner.
    const std::uint32_t flags = northWestGravity | fromPager | XCB_EWMH_MOVERESIZE_WINDOW_X |
                                XCB_EWMH_MOVERESIZE_WINDOW_Y | XCB_EWMH_MOVERESIZE_WINDOW_WIDTH |
                                XCB_EWMH_MOVERESIZE_WINDOW_HEIGHT;
    // Positions pass through a signed integer so that negative ones survive: -9.6 rounds to -10
    // and is sent as 0xFFFFFFF6. Sizes are at least 1, as X has no windows of size zero.
    message(id, "_NET_MOVERESIZE_WINDOW",
            {flags, static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(frameOrigin.x))),
             static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(frameOrigin.y))),
             static_cast<std::uint32_t>(std::max(1L, std::lround(clientSize.width))),
             static_cast<std::uint32_t>(std::max(1L, std::lround(clientSize.height)))});
}

void X11Windows::configure(std::uint32_t id, Point frameOrigin, Size clientSize) {
    const Window* window = known(id);
    if (!window) return;
    // A configure request's position is read according to the window's gravity, so the wanted
    // frame corner is converted using the extents last read. Stale extents would shift the window.
    const Point origin = configureRequestOrigin(frameOrigin,
                                                FrameExtents{window->extentLeft, window->extentRight, window->extentTop,
                                                             window->extentBottom},
                                                window->hints.gravity);
    // The values follow the mask's bits from the lowest up: x, y, width, height.
    const std::uint32_t values[] = {static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(origin.x))),
                                    static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(origin.y))),
                                    static_cast<std::uint32_t>(std::max(1L, std::lround(clientSize.width))),
                                    static_cast<std::uint32_t>(std::max(1L, std::lround(clientSize.height)))};
    xcb_configure_window(xcbOf(*connection_), id,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                         values);
    ++requests_;
    ++asks_;
    // xcb only queues the request, and no reply is awaited that would push it out.
    connection_->flush();
}

void X11Windows::changeState(std::uint32_t id, bool add, std::string_view first, std::string_view second) {
    // 1 adds and 0 removes. Two states can travel in one message, such as both directions of
    // maximizing, so that the window manager handles them as one change; 0 stands for no second
    // state. The last value names a pager as the source.
    message(id, "_NET_WM_STATE",
            {add ? 1u : 0u, connection_->atom(first), second.empty() ? 0u : connection_->atom(second), 2});
}

void X11Windows::activate(std::uint32_t id) {
    // The source comes first, then the time, then the window that was active when last read, or 0
    // for none.
    message(id, "_NET_ACTIVE_WINDOW", {2, XCB_CURRENT_TIME, root_->activeWindow.value_or(0)});
}

void X11Windows::iconify(std::uint32_t id) {
    // The ICCCM number for the iconic state.
    constexpr std::uint32_t iconicState = 3;
    message(id, "WM_CHANGE_STATE", {iconicState});
}

// Here the time precedes the source, the reverse of _NET_ACTIVE_WINDOW. The window manager is
// asked to close the window, so the program may still refuse or ask its user.
void X11Windows::close(std::uint32_t id) { message(id, "_NET_CLOSE_WINDOW", {XCB_CURRENT_TIME, 2}); }

void X11Windows::raise(std::uint32_t id) {
    // supports refreshes first, so the choice follows what the window manager now announces.
    if (supports("_NET_RESTACK_WINDOW")) {
        // Source 2 is a pager, and sibling 0 means above all others rather than above one window.
        message(id, "_NET_RESTACK_WINDOW", {2, 0, XCB_STACK_MODE_ABOVE});
        return;
    }
    // The window manager hears a stacking request of the client's own window as one from it.
    const std::uint32_t above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(xcbOf(*connection_), id, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    ++requests_;
    ++asks_;
    connection_->flush();
}

bool X11Windows::waitUntil(double seconds, const std::function<bool()>& done, double step) {
    auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    for (;;) {
        refresh();
        // Tested before the deadline, so a wait of zero seconds still gets one fresh look.
        if (done()) return true;
        XConnection& x = *connection_;
        if (!x.isConnected()) return false;
        // Cut to whole milliseconds, so a remainder under one millisecond counts as time run out.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        // Requests still queued would otherwise get no answer while this sleeps.
        x.flush();
        pollfd wait{x.fileDescriptor(), POLLIN, 0};
        // A step of 0.05 gives 50 ms, shortened to 30 when only 30 remain. The step limits each
        // sleep because poll does not wake for events xcb has already read from the socket; the
        // minimum of 1 ms keeps a step of zero from spinning.
        auto most = std::max<long long>(1, std::llround(step * 1000));
        (void)::poll(&wait, 1, static_cast<int>(std::min<long long>(left, most)));
    }
}

} // namespace platform::host

} // namespace corvane
