#pragma once

#include "platform/Subscription.h"
#include "platform/host/i3/I3Messages.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

namespace platform::host {

// The program's connection to sway's or i3's IPC socket. It never waits: the socket is
// non-blocking, requests are queued and written as far as the socket takes them, and replies,
// which come in the order of the requests, are matched to them in that order; events, read in
// between, go to their listeners. The host's event loop calls dispatch() when the descriptor has
// something to read (or room to write, while hasPendingOutput()); tests and the start call
// roundtrip() with a deadline instead. Main thread.
class I3Connection : public std::enable_shared_from_this<I3Connection> {
public:
    // The reply's JSON; null when the connection ended before it came, or it was not JSON.
    using Reply = std::function<void(const nlohmann::json* reply)>;
    using EventHandler = std::function<void(const nlohmann::json& event)>;
    using Environment = std::function<const char*(const char* name)>;

    // The socket a session names in its environment: SWAYSOCK, else I3SOCK; empty when neither.
    // (On X11, i3 also names it in the root window's I3_SOCKET_PATH.)
    static std::string socketFromEnvironment(const Environment& environment);

    // The first refusal in a RUN_COMMAND answer (a list of {"success": …, "error": …}): the
    // desktop's words, or what went wrong with the answer; none when every command went through.
    static std::optional<std::string> commandRefusal(const nlohmann::json* reply);

    // Whether the path is a socket that belongs to this user: what another X client writes on the
    // root window (I3_SOCKET_PATH) is believed only then, so no other user's program receives the
    // program's requests or feeds it a window list.
    static bool socketOwnedBy(const std::string& socketPath, unsigned user);

    // Connects to the socket; none when it cannot, with `why` saying why in a few words.
    static std::shared_ptr<I3Connection> open(std::string& why, const std::string& socketPath);
    ~I3Connection();
    I3Connection(const I3Connection&) = delete;
    I3Connection& operator=(const I3Connection&) = delete;

    int fileDescriptor() const { return socket_; }
    bool isConnected() const { return connected_; }
    // Why the connection ended; empty while it holds.
    const std::string& problem() const { return problem_; }

    // Reads what arrived and handles it, then writes what is queued; never waits.
    void dispatch();
    // Writes what is queued, as far as the socket takes it now.
    void flush();
    bool hasPendingOutput() const { return !output_.empty(); }
    // Waits at most `seconds` until every request made so far has its reply, handling what
    // arrives. For the start and tests, never in the program's event loop.
    bool roundtrip(double seconds);
    // Reads and handles what arrives until `done` holds, waiting at most `seconds`; whether it
    // came to hold. For tests, never in the program's event loop.
    bool waitUntil(const std::function<bool()>& done, double seconds);

    // Sends a request (at once, as far as the socket takes it); its reply goes to `reply` (which
    // may be empty).
    void request(std::uint32_t type, std::string_view payload, Reply reply = {});
    // Asks for these kinds of events (i3ipc::Event) and hands each one to `handler` until the
    // subscription ends.
    Subscription listen(const std::vector<std::uint32_t>& events, EventHandler handler);
    // Called once when the connection ends (the desktop went away, or it sent what no desktop
    // sends).
    void onLost(std::function<void()> handler) { lostHandlers_.push_back(std::move(handler)); }

private:
    explicit I3Connection(int socket);
    void handle(i3ipc::Message message);
    void lose(std::string problem);

    int socket_ = -1;
    bool connected_ = true;
    std::string problem_;
    i3ipc::Reader reader_;
    std::string output_;
    struct Pending {
        std::uint32_t type;
        Reply reply;
    };
    std::deque<Pending> replies_;
    struct Listener {
        std::uint32_t event;
        EventHandler handler;
    };
    std::map<std::uint64_t, Listener> listeners_;
    std::uint64_t nextListener_ = 1;
    std::vector<std::function<void()>> lostHandlers_;
};

} // namespace platform::host

} // namespace corvane
