/*
 * Owns one XCB connection to an X server, shares its events among handlers and offers helpers that
 * read window properties as plain values. open() connects, finds the root window and resolves the
 * EWMH atoms before it hands out an object, so later code can rely on all three. Events are read
 * by dispatch(), which passes each to the registered handlers and copes with being called again
 * from inside one of them. Event masks are gathered in the shared state, so that one service's
 * selection does not undo another's. The functions in the xcb namespace build on the same
 * connection, and most of them wait for a reply from the server.
 */
#include "platform/host/x11/XConnection.h"

#include "platform/host/x11/XcbAccess.h"

#include <poll.h>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>
#include <map>
#include <vector>

namespace corvane {

namespace platform::host {

struct XConnection::State {
    xcb_connection_t* connection = nullptr;
    xcb_ewmh_connection_t ewmh{};
    // Set once the atoms have been resolved; the destructor wipes ewmh only then.
    bool ewmhReady = false;
    int screenNumber = 0;
    xcb_window_t root = 0;
    // The transparent comparison lets atom() search with a string_view without building a string.
    std::map<std::string, xcb_atom_t, std::less<>> atoms;
    // The union of the masks asked for so far. The server replaces a client's whole mask on each
    // change, so the full union has to be sent every time.
    std::uint32_t rootMask = 0;
    std::map<xcb_window_t, std::uint32_t> windowMasks;
    struct Handler {
        std::uint64_t id;
        // Shared, so that a handler which cancels itself or another during delivery does not
        // destroy a function that is still to be called or is running.
        std::shared_ptr<EventHandler> handler;
        // True for handlers that also hear events read while another handler is running.
        bool nested;
    };
    std::vector<Handler> handlers;
    std::uint64_t nextHandler = 1;
    // How deep dispatch() is nested; the events a nested one read, which the handlers that are
    // not nested hear once the outer dispatch goes on.
    int depth = 0;
    struct Deferred {
        XcbPointer<xcb_generic_event_t> event;
        bool nestedHeard;
    };
    std::deque<Deferred> deferred;

    // Passes one event to the handlers of the chosen kinds. An event read by a nested dispatch
    // comes through here twice, once for each kind, so each handler hears it once.
    void deliver(xcb_generic_event_t* event, bool toNested, bool toOthers) {
        // The top bit only marks events sent by another client with SendEvent; it is cut off so
        // that types compare equal either way.
        XEventRef ref{static_cast<std::uint8_t>(event->response_type & 0x7f), event};
        if (ref.type == XCB_DESTROY_NOTIFY) {
            // The server may give the number to a new window, which starts with no selection. A
            // remembered mask would make selectWindowEvents() skip a request that is needed.
            windowMasks.erase(reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window);
        }
        // A copy: a handler may add or remove handlers.
        std::vector<std::shared_ptr<EventHandler>> chosen;
        chosen.reserve(handlers.size());
        for (const auto& entry : handlers) {
            if (entry.nested ? toNested : toOthers) chosen.push_back(entry.handler);
        }
        for (const auto& handler : chosen) (*handler)(ref);
    }

    // Also cleans up after a failed open(): xcb_connect returns an object even when it cannot
    // connect, and that object must be released too.
    ~State() {
        if (ewmhReady) xcb_ewmh_connection_wipe(&ewmh);
        if (connection) xcb_disconnect(connection);
    }
};

// Returns null on failure, with the reason in why; on success why is left untouched.
std::shared_ptr<XConnection> XConnection::open(std::string& why, std::optional<std::string> display) {
    const char* name = display ? display->c_str() : std::getenv("DISPLAY");
    if (!name || !*name) {
        why = "DISPLAY is not set";
        return nullptr;
    }
    auto state = std::make_unique<State>();
    state->connection = xcb_connect(name, &state->screenNumber);
    if (!state->connection || xcb_connection_has_error(state->connection)) {
        why = std::string("the X display ") + name + " cannot be reached";
        return nullptr;
    }
    const xcb_setup_t* setup = xcb_get_setup(state->connection);
    auto screens = xcb_setup_roots_iterator(setup);
    // Steps to the screen the display name chose. With two screens and number 1, one step leaves
    // rem at 1; number 2 would bring rem to 0 and fail below.
    for (int i = 0; i < state->screenNumber && screens.rem > 0; ++i) xcb_screen_next(&screens);
    if (screens.rem <= 0 || !screens.data) {
        why = std::string("the X display ") + name + " has no screen";
        return nullptr;
    }
    state->root = screens.data->root;
    // Sends the requests for all EWMH atoms at once, then waits for the replies together, which
    // avoids a round trip for each atom.
    xcb_intern_atom_cookie_t* cookies = xcb_ewmh_init_atoms(state->connection, &state->ewmh);
    state->ewmhReady = cookies && xcb_ewmh_init_atoms_replies(&state->ewmh, cookies, nullptr) != 0;
    if (!state->ewmhReady) {
        why = std::string("the X display ") + name + " did not answer";
        return nullptr;
    }
    return std::shared_ptr<XConnection>(new XConnection(std::move(state)));
}

XConnection::XConnection(std::unique_ptr<State> state) : state_(std::move(state)) {}

XConnection::~XConnection() = default;

int XConnection::fileDescriptor() const { return xcb_get_file_descriptor(state_->connection); }

bool XConnection::isConnected() const { return xcb_connection_has_error(state_->connection) == 0; }

int XConnection::screenNumber() const { return state_->screenNumber; }

std::uint32_t XConnection::root() const { return state_->root; }

// Asks the server once per name and creates the atom if it does not exist yet. A failed request
// gives 0 and is not cached, so a later call asks again.
std::uint32_t XConnection::atom(std::string_view name) {
    if (auto found = state_->atoms.find(name); found != state_->atoms.end()) return found->second;
    auto cookie = xcb_intern_atom(state_->connection, 0, static_cast<std::uint16_t>(name.size()), name.data());
    XcbPointer<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(state_->connection, cookie, nullptr));
    if (!reply) return 0;
    state_->atoms.emplace(std::string(name), reply->atom);
    return reply->atom;
}

std::optional<std::string> XConnection::windowManagerName() {
    auto check = xcb::windowProperty(*this, root(), state_->ewmh._NET_SUPPORTING_WM_CHECK);
    if (!check || *check == 0) return std::nullopt;
    // A stale property names a window that is gone, or one that does not name itself.
    auto self = xcb::windowProperty(*this, *check, state_->ewmh._NET_SUPPORTING_WM_CHECK);
    if (!self || *self != *check) return std::nullopt;
    // A manager that proves itself but has no readable name gives an empty string, which callers
    // can tell from no manager at all.
    return xcb::text(*this, *check, state_->ewmh._NET_WM_NAME).value_or("");
}

std::optional<std::string> XConnection::rootText(std::string_view property) {
    const std::uint32_t name = atom(property);
    if (name == 0) return std::nullopt;
    return xcb::text(*this, root(), name);
}

void XConnection::selectRootEvents(std::uint32_t mask) {
    // Bits are only ever added: if the mask already covers the request, nothing is sent.
    if ((state_->rootMask | mask) == state_->rootMask) return;
    state_->rootMask |= mask;
    xcb_change_window_attributes(state_->connection, state_->root, XCB_CW_EVENT_MASK, &state_->rootMask);
    xcb_flush(state_->connection);
}

void XConnection::selectWindowEvents(std::uint32_t window, std::uint32_t mask) {
    // The root has its own mask field. Keeping a second one in windowMasks would let either
    // selection overwrite the other on the server.
    if (window == state_->root) {
        selectRootEvents(mask);
        return;
    }
    // A window seen for the first time gets an entry of 0. The change below is not flushed here,
    // so it leaves with a later flush or with a call that waits for a reply.
    std::uint32_t& selected = state_->windowMasks[window];
    if ((selected | mask) == selected) return;
    selected |= mask;
    xcb_change_window_attributes(state_->connection, window, XCB_CW_EVENT_MASK, &selected);
}

platform::Subscription XConnection::addEventHandler(EventHandler handler, bool nested) {
    // Ids are not reused, so an old subscription cannot remove a newer handler.
    std::uint64_t id = state_->nextHandler++;
    state_->handlers.push_back({id, std::make_shared<EventHandler>(std::move(handler)), nested});
    // The services that listen hold the connection, so it outlives their subscriptions.
    return platform::Subscription([this, id] {
        auto& handlers = state_->handlers;
        handlers.erase(std::remove_if(handlers.begin(), handlers.end(),
                                      [id](const State::Handler& h) { return h.id == id; }),
                       handlers.end());
    });
}

// Reads the waiting events without blocking and returns how many this call read. Suppose a handler
// for event 1 calls dispatch() and event 2 is read: nested handlers hear 2 at once, and it is
// deferred. When the outer loop resumes, it takes 2 from the queue and gives it to the others.
// Only the inner call counts 2.
int XConnection::dispatch() {
    State& state = *state_;
    int count = 0;
    if (state.depth > 0) {
        // Inside a handler: only the nested handlers hear the new events now.
        while (xcb_generic_event_t* raw = xcb_poll_for_event(state.connection)) {
            XcbPointer<xcb_generic_event_t> event(raw);
            ++count;
            state.deliver(event.get(), true, false);
            // The event is moved into the queue after delivery, because deliver() still needs the
            // pointer.
            state.deferred.push_back({std::move(event), true});
        }
        return count;
    }
    ++state.depth;
    for (;;) {
        XcbPointer<xcb_generic_event_t> event;
        bool nestedHeard = false;
        // Deferred events go before newly polled ones, since they were read earlier.
        if (!state.deferred.empty()) {
            event = std::move(state.deferred.front().event);
            nestedHeard = state.deferred.front().nestedHeard;
            state.deferred.pop_front();
        } else if (xcb_generic_event_t* raw = xcb_poll_for_event(state.connection)) {
            event.reset(raw);
            ++count;
        } else {
            break;
        }
        state.deliver(event.get(), !nestedHeard, true);
    }
    --state.depth;
    return count;
}

// Waits at most once, so 0 can mean a timeout, an interrupted wait or a lost connection. The flush
// comes first because the server cannot answer requests that are still buffered here.
int XConnection::waitAndDispatch(double seconds) {
    xcb_flush(state_->connection);
    // Events may already sit in XCB's own queue, read from the socket while some reply was
    // awaited. poll() would not notice those, so they are handled before waiting.
    int count = dispatch();
    if (count > 0 || !isConnected()) return count;
    pollfd wait{fileDescriptor(), POLLIN, 0};
    // The time is cut to whole milliseconds: 0.25 becomes 250, while anything from 0 to below
    // 0.001 becomes 0 and does not wait.
    if (::poll(&wait, 1, static_cast<int>(seconds * 1000)) > 0) count = dispatch();
    return count;
}

void XConnection::flush() { xcb_flush(state_->connection); }

// The reply itself is of no interest. The server handles a client's requests in order, so once it
// arrives, the earlier ones have been processed.
void XConnection::sync() {
    XcbPointer<xcb_get_input_focus_reply_t> reply(
        xcb_get_input_focus_reply(state_->connection, xcb_get_input_focus(state_->connection), nullptr));
}

xcb_connection_t* xcbOf(XConnection& connection) { return connection.state().connection; }

xcb_ewmh_connection_t& ewmhOf(XConnection& connection) { return connection.state().ewmh; }

namespace xcb {

// Sends the request without waiting, so that several can be under way before the first reply is
// read. The length counts units of four bytes, and the property is not deleted.
xcb_get_property_cookie_t askProperty(XConnection& connection, std::uint32_t window, std::uint32_t property,
                                      std::uint32_t type, std::uint32_t longLength) {
    return xcb_get_property(xcbOf(connection), 0, window, property, type, 0, longLength);
}

XcbPointer<xcb_get_property_reply_t> propertyReply(XConnection& connection, xcb_get_property_cookie_t cookie) {
    xcb_generic_error_t* error = nullptr;
    XcbPointer<xcb_get_property_reply_t> reply(xcb_get_property_reply(xcbOf(connection), cookie, &error));
    // A window that has vanished gives an error rather than a reply. The error belongs to the
    // caller and must be freed; freeing null does nothing.
    std::free(error);
    // Type none is the server's answer for a property that is not set, so callers see it as null
    // just like an error.
    if (!reply || reply->type == XCB_NONE) return nullptr;
    return reply;
}

XcbPointer<xcb_get_property_reply_t> property(XConnection& connection, std::uint32_t window, std::uint32_t property,
                                              std::uint32_t type, std::uint32_t longLength) {
    return propertyReply(connection, askProperty(connection, window, property, type, longLength));
}

namespace {

template <typename T>
std::optional<std::vector<T>> values(const xcb_get_property_reply_t* reply, std::uint8_t format) {
    if (!reply || reply->format != format) return std::nullopt;
    int length = xcb_get_property_value_length(reply);
    const auto* data = static_cast<const T*>(xcb_get_property_value(reply));
    return std::vector<T>(data, data + length / static_cast<int>(sizeof(T)));
}

std::optional<std::uint32_t> first(XConnection& connection, std::uint32_t window, std::uint32_t property,
                                   std::uint32_t type) {
    // A length of 1 fetches four bytes, enough for a single 32-bit value however long the property
    // is.
    auto reply = xcb::property(connection, window, property, type, 1);
    auto list = values<std::uint32_t>(reply.get(), 32);
    // A property of another type comes back with its real type and no data, so an empty list also
    // covers a type mismatch.
    if (!list || list->empty()) return std::nullopt;
    return list->front();
}

} // namespace

std::optional<std::uint32_t> cardinal(XConnection& connection, std::uint32_t window, std::uint32_t property) {
    return first(connection, window, property, XCB_ATOM_CARDINAL);
}

std::optional<std::uint32_t> windowProperty(XConnection& connection, std::uint32_t window, std::uint32_t property) {
    return first(connection, window, property, XCB_ATOM_WINDOW);
}

// No result means an absent property, a failed request or another format; an empty list means the
// property is there but gave no windows.
std::optional<std::vector<std::uint32_t>> windows(XConnection& connection, std::uint32_t window,
                                                  std::uint32_t property) {
    auto reply = xcb::property(connection, window, property, XCB_ATOM_WINDOW);
    return values<std::uint32_t>(reply.get(), 32);
}

std::optional<std::vector<std::uint32_t>> atoms(XConnection& connection, std::uint32_t window, std::uint32_t property) {
    return atoms(connection, askProperty(connection, window, property, XCB_ATOM_ATOM));
}

// Takes a cookie from askProperty(), which may be redeemed only once.
std::optional<std::vector<std::uint32_t>> atoms(XConnection& connection, xcb_get_property_cookie_t cookie) {
    auto reply = propertyReply(connection, cookie);
    return values<std::uint32_t>(reply.get(), 32);
}

std::optional<std::string> text(XConnection& connection, std::uint32_t window, std::uint32_t property) {
    // Any type is accepted because text properties come in several encodings; only the 8-bit
    // format is required.
    auto reply = xcb::property(connection, window, property, XCB_GET_PROPERTY_TYPE_ANY);
    if (!reply || reply->format != 8) return std::nullopt;
    return decodeText(valueOf(*reply));
}

std::optional<WindowClass> windowClass(XConnection& connection, std::uint32_t window) {
    auto reply = xcb::property(connection, window, XCB_ATOM_WM_CLASS, XCB_GET_PROPERTY_TYPE_ANY);
    if (!reply || reply->format != 8) return std::nullopt;
    WindowClass names = decodeWindowClass(valueOf(*reply));
    // One empty name is tolerated, but two count as no class.
    if (names.instance.empty() && names.className.empty()) return std::nullopt;
    return names;
}

// Climbs from a window to its ancestor directly below the root, with one round trip per level. For
// client 30 in frame 20 under root 1, the first query moves to 20, and the second finds the root
// as parent and returns 20.
std::optional<std::uint32_t> topLevel(XConnection& connection, std::uint32_t window) {
    if (!connection.isConnected() || window == 0) return std::nullopt;
    // Frames nest a client a few levels deep at most; a longer chain is a loop or a lie.
    constexpr int deepestNesting = 16;
    xcb_connection_t* c = xcbOf(connection);
    for (int level = 0; level < deepestNesting; ++level) {
        XcbPointer<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
        if (!tree) return std::nullopt;
        // The root has no parent and lands here as well; it is no top-level window, so it gives no
        // result.
        if (tree->parent == tree->root || tree->parent == XCB_NONE)
            return window == tree->root ? std::nullopt : std::optional(window);
        window = tree->parent;
    }
    return std::nullopt;
}

void rootMessage(XConnection& connection, std::uint32_t window, std::uint32_t type,
                 const std::vector<std::uint32_t>& data) {
    // Zeroed, so that data items the caller leaves out are sent as 0; items past the fifth are
    // dropped, as the message has room for five.
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = type;
    for (std::size_t i = 0; i < data.size() && i < 5; ++i) message.data.data32[i] = data[i];
    // The message names the window it is about but is sent to the root, with the substructure
    // masks that reach the window manager listening there.
    xcb_send_event(xcbOf(connection), 0, connection.root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(xcbOf(connection));
}

} // namespace xcb

} // namespace platform::host

} // namespace corvane
