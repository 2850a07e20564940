/*
 * Carries requests, replies and events over one non-blocking stream socket. request() adds a frame
 * to output_ and an entry to replies_ together, so the front of replies_ is the request that the
 * next message other than an event must answer. dispatch() cuts the bytes it reads into messages,
 * and handle() passes each one to that front entry or to the listeners of its event. A read, write
 * or framing failure ends in lose(), which gives null to the requests still in replies_ and then
 * calls the lost handlers. Callbacks run inside these calls and may call back into the connection.
 */
#include "platform/host/i3/I3Connection.h"

#include "ZadizezIved/Utf8.h"

#include <nlohmann/json.hpp>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace corvane {

namespace platform::host {

namespace {

// Requests are a few hundred bytes; a desktop that takes none of them for this long is gone.
constexpr std::size_t outputLimit = 4u << 20;
// How much one dispatch reads before it lets the event loop run again (the descriptor stays
// readable, so the rest comes with the next one).
constexpr std::size_t readPerDispatch = 1u << 20;

// The names go into the JSON list that listen() sends with the subscribe request, so a new kind of
// event needs its case here before it can be asked for.
std::string eventName(std::uint32_t event) {
    switch (event) {
    case i3ipc::workspaceEvent:
        return "workspace";
    case i3ipc::outputEvent:
        return "output";
    case i3ipc::windowEvent:
        return "window";
    case i3ipc::bindingEvent:
        return "binding";
    case i3ipc::shutdownEvent:
        return "shutdown";
    default:
        return "";
    }
}

} // namespace

// A variable that is set but empty counts as unset: with SWAYSOCK empty, I3SOCK is still tried.
std::string I3Connection::socketFromEnvironment(const Environment& environment) {
    for (const char* name : {"SWAYSOCK", "I3SOCK"}) {
        const char* value = environment(name);
        if (value && *value) return value;
    }
    return "";
}

// One request may hold several commands, and each has its entry in the answer: [{"success": true},
// {"success": false, "error": "x"}] gives "x". An entry that is no object, or has no error text,
// gives "refused"; an empty list gives none.
std::optional<std::string> I3Connection::commandRefusal(const nlohmann::json* reply) {
    if (!reply) return std::string("the connection ended before the answer");
    if (!reply->is_array()) return std::string("the answer was not understood");
    for (const auto& result : *reply) {
        if (result.is_object() && result.value("success", false) == true) continue;
        const auto error = result.is_object() ? result.find("error") : result.end();
        return error != result.end() && error->is_string() ? error->get<std::string>() : std::string("refused");
    }
    return std::nullopt;
}

// lstat() looks at the path itself and does not follow a symbolic link, so a link fails the test
// even when it points to the user's own socket. An empty or missing path gives false.
bool I3Connection::socketOwnedBy(const std::string& socketPath, unsigned user) {
    struct stat status {};
    if (socketPath.empty() || ::lstat(socketPath.c_str(), &status) != 0) return false;
    return S_ISSOCK(status.st_mode) && status.st_uid == user;
}

std::shared_ptr<I3Connection> I3Connection::open(std::string& why, const std::string& socketPath) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The name must leave room for its closing zero, which the zeroed address supplies: where
    // sun_path has 108 bytes, 107 characters is the longest path taken.
    if (socketPath.empty() || socketPath.size() >= sizeof address.sun_path) {
        why = socketPath.empty() ? "no IPC socket is named" : "the IPC socket's path is too long";
        return nullptr;
    }
    std::memcpy(address.sun_path, socketPath.data(), socketPath.size());
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (socket < 0) {
        why = std::string("no socket: ") + std::strerror(errno);
        return nullptr;
    }
    // For a Unix socket connect() succeeds or fails at once, even in non-blocking mode, so there
    // is no later completion to wait for.
    if (::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // The text is put together before close(), which may change errno.
        why = "the IPC socket " + printableText(socketPath) + " does not answer: " + std::strerror(errno);
        ::close(socket);
        return nullptr;
    }
    // The constructor is private, which rules out make_shared. The object has to live in a
    // shared_ptr because listen() uses weak_from_this(); from here on it owns the descriptor.
    return std::shared_ptr<I3Connection>(new I3Connection(socket));
}

I3Connection::I3Connection(int socket) : socket_(socket) {}

I3Connection::~I3Connection() {
    if (socket_ >= 0) ::close(socket_);
}

// On an ended connection the reply is called with null before request() returns, so a caller must
// have its own state ready before it asks.
void I3Connection::request(std::uint32_t type, std::string_view payload, Reply reply) {
    if (!connected_) {
        if (reply) reply(nullptr);
        return;
    }
    // The frame and its entry are both in place before anything is sent, because flush() may fail
    // and lose() then has to find the entry to answer it.
    output_ += i3ipc::encode(type, payload);
    replies_.push_back(Pending{type, std::move(reply)});
    if (output_.size() > outputLimit) {
        lose("the desktop takes no more requests");
        return;
    }
    // Out at once when the socket takes it; else with the next flush.
    flush();
}

// Each event gets its own token and its own copy of the handler. The listeners are in the map
// before the request goes out, so the first event already finds them. Ending the subscription only
// erases these tokens; it holds the connection weakly and may outlive it.
Subscription I3Connection::listen(const std::vector<std::uint32_t>& events, EventHandler handler) {
    nlohmann::json names = nlohmann::json::array();
    std::vector<std::uint64_t> tokens;
    for (auto event : events) {
        names.push_back(eventName(event));
        tokens.push_back(nextListener_++);
        listeners_.emplace(tokens.back(), Listener{event, handler});
    }
    request(i3ipc::subscribe, names.dump());
    return Subscription([weak = weak_from_this(), tokens] {
        if (auto self = weak.lock()) {
            for (auto token : tokens) self->listeners_.erase(token);
        }
    });
}

void I3Connection::dispatch() {
    if (!connected_) return;
    std::size_t taken = 0;
    char chunk[65536];
    // The bound is tested before each read, so one call may pass it by less than a chunk.
    while (connected_ && taken < readPerDispatch) {
        const ssize_t got = ::recv(socket_, chunk, sizeof chunk, MSG_DONTWAIT);
        if (got > 0) {
            taken += static_cast<std::size_t>(got);
            reader_.append(std::string_view(chunk, static_cast<std::size_t>(got)));
            // The whole messages are handled before the next read. A callback or a bad reply may
            // end the connection, hence the test after each one.
            while (auto message = reader_.next()) {
                handle(std::move(*message));
                if (!connected_) return;
            }
            // next() gives none both for a message still incomplete and for a broken stream; only
            // failed() tells them apart.
            if (reader_.failed()) {
                lose(reader_.problem());
                return;
            }
            continue;
        }
        if (got == 0) {
            lose("the desktop closed the connection");
            return;
        }
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) break;
        lose(std::string("reading failed: ") + std::strerror(errno));
        return;
    }
    // Sends what an earlier flush had to leave behind, now that the event loop may have woken for
    // room to write.
    flush();
}

void I3Connection::flush() {
    while (connected_ && !output_.empty()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an EPIPE error; without it SIGPIPE
        // would by default end the program.
        const ssize_t sent = ::send(socket_, output_.data(), output_.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (sent > 0) {
            output_.erase(0, static_cast<std::size_t>(sent));
            continue;
        }
        if (sent < 0 && errno == EINTR) continue;
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        lose(std::string("writing failed: ") + (sent < 0 ? std::strerror(errno) : "nothing taken"));
    }
}

// The loop looks at replies_ itself, so requests that a reply handler makes on the way are waited
// for too. True means that no reply is open and the connection still holds.
bool I3Connection::roundtrip(double seconds) {
    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() +
                          std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(seconds));
    while (connected_ && !replies_.empty()) {
        flush();
        // Rounded down to whole milliseconds: with less than one left, the time counts as over, so
        // poll() is not called again and again with a zero timeout.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
        if (left <= 0) return false;
        // POLLOUT is asked for only while output waits; a socket is nearly always writable, and
        // poll() would otherwise return at once each time.
        pollfd descriptor{.fd = socket_,
                          .events = static_cast<short>(POLLIN | (output_.empty() ? 0 : POLLOUT)),
                          .revents = 0};
        if (::poll(&descriptor, 1, static_cast<int>(left)) < 0 && errno != EINTR) return false;
        dispatch();
    }
    return connected_;
}

// `done` is tested before the time and the connection, so a condition met by the last message
// before the connection ended still gives true.
bool I3Connection::waitUntil(const std::function<bool()>& done, double seconds) {
    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() +
                          std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(seconds));
    while (!done()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
        if (left <= 0 || !connected_) return false;
        flush();
        pollfd descriptor{.fd = socket_, .events = POLLIN, .revents = 0};
        if (::poll(&descriptor, 1, static_cast<int>(left)) < 0 && errno != EINTR) return false;
        dispatch();
    }
    return true;
}

void I3Connection::handle(i3ipc::Message message) {
    // A title may hold any bytes; the JSON parser takes only valid UTF-8.
    const auto json = nlohmann::json::parse(validUtf8(message.payload), nullptr, false);
    if (message.isEvent()) {
        if (json.is_discarded()) return;
        // The handlers are copied out first because one of them may call listen() or end a
        // subscription, which changes listeners_ during the walk.
        std::vector<EventHandler> handlers;
        for (const auto& [token, listener] : listeners_) {
            if (listener.event == message.event()) handlers.push_back(listener.handler);
        }
        for (const auto& handler : handlers) handler(json);
        return;
    }
    if (replies_.empty()) {
        lose("the desktop answered a request never made");
        return;
    }
    // The entry leaves the queue before its callback runs, so a callback that reads further
    // messages finds the next request in front.
    auto pending = std::move(replies_.front());
    replies_.pop_front();
    if (pending.type != message.type) {
        lose("the desktop answered another request than the one asked");
        return;
    }
    if (pending.reply) pending.reply(json.is_discarded() ? nullptr : &json);
}

// Runs its body once. connected_ and problem_ are set before any callback, so a handler can read
// the reason, and a request made from one is answered with null at once. Both lists are moved out
// first because callbacks may add to them. The descriptor stays open until the destructor, so its
// number is not reused while an event loop still watches it.
void I3Connection::lose(std::string problem) {
    if (!connected_) return;
    connected_ = false;
    problem_ = std::move(problem);
    output_.clear();
    auto replies = std::move(replies_);
    replies_.clear();
    for (auto& pending : replies) {
        if (pending.reply) pending.reply(nullptr);
    }
    auto handlers = std::move(lostHandlers_);
    lostHandlers_.clear();
    for (auto& handler : handlers) handler();
}

} // namespace platform::host

} // namespace corvane
