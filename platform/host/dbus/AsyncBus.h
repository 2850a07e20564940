#pragma once

#include "ZadizezIved/Result.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QSocketNotifier;
class QTimer;

struct sd_bus;
struct sd_bus_message;

namespace corvane {

namespace platform::host {

// A D-Bus connection that never holds up the event loop (sd-bus, driven by the Qt event loop):
// connecting, authenticating and every call go on while the loop runs, each call is answered
// within its timeout even when the bus accepts the connection and then says nothing, and
// closing never waits on the bus. Qt's own D-Bus connection blocks the caller, and its process
// exit, for as long as such a bus stays silent. Main thread.
class AsyncBus final : public QObject {
public:
    // `address` is a D-Bus address ("unix:path=…"); none is the system bus (as
    // DBUS_SYSTEM_BUS_ADDRESS says, else the standard socket). The connection is made on the
    // first call, and made again on the call after it broke.
    explicit AsyncBus(std::optional<std::string> address = std::nullopt, QObject* parent = nullptr);
    ~AsyncBus() override;
    AsyncBus(const AsyncBus&) = delete;
    AsyncBus& operator=(const AsyncBus&) = delete;

    struct MethodCall {
        std::string destination;
        std::string path;
        std::string interface;
        std::string member;
    };
    // Adds the call's arguments to the message (sd_bus_message_append); a negative errno fails it.
    using Arguments = std::function<int(sd_bus_message*)>;
    // The reply, valid during the call only, or why there is none (an error reply's message, a
    // broken connection, or no reply within the timeout).
    using Reply = std::function<void(Result<sd_bus_message*>)>;

    // Sends the call. `done` is called once, from the event loop and never before this returns,
    // unless this connection is destroyed first.
    void call(const MethodCall& method, const Arguments& arguments, double timeoutSeconds, Reply done);

    // Calls waiting for their reply.
    std::size_t pendingCount() const { return pending_.size(); }

    // Hears the signals that a match rule ("type='signal',interface='…'") selects: `heard` gets each
    // message, valid during the call only, from the event loop, until this connection breaks or is
    // destroyed. The rule goes to the bus without waiting for its answer.
    using Heard = std::function<void(sd_bus_message* signal)>;
    Status listen(const std::string& matchRule, Heard heard);

    // Asks the bus for a well-known name, without queueing behind another owner: `done` says
    // whether this connection owns it now (from the event loop, unless this connection goes
    // first).
    void requestName(const std::string& name, std::function<void(Status)> done);

    // A method call to an object this connection serves, kept until it is answered (or dropped
    // unanswered, which the caller sees as its timeout).
    struct IncomingCall {
        // The caller's unique connection name (":1.42"), as the bus daemon stamps it.
        std::string sender;
        std::string interface;
        std::string member;
        std::shared_ptr<sd_bus_message> message;
    };
    // Serves the object at `path`: `served` gets each method call to it, from the event loop,
    // until stopServing, or until this connection breaks or is destroyed. Each call is to be
    // answered with reply or refuse, then or later. Gives the number that stops it.
    using Served = std::function<void(const IncomingCall& call)>;
    Result<std::uint64_t> serve(const std::string& path, Served served);
    void stopServing(std::uint64_t object);
    // Answers the call with these arguments (none when empty).
    void reply(const IncomingCall& call, const Arguments& arguments);
    // Answers the call with an error of this D-Bus name ("org.freedesktop.DBus.Error.AccessDenied").
    void refuse(const IncomingCall& call, const std::string& errorName, const std::string& text);

private:
    struct Pending;
    struct Listener;
    struct ServedObject;

    void sendAnswer(sd_bus_message* answer);

    Status open();
    void close();
    void process();
    void rearm();
    void finish(std::uint64_t id, Result<std::shared_ptr<sd_bus_message>> reply);
    void finishLater(std::uint64_t id, Result<std::shared_ptr<sd_bus_message>> reply);

    std::optional<std::string> address_;
    sd_bus* bus_ = nullptr;
    std::unique_ptr<QSocketNotifier> readable_;
    std::unique_ptr<QSocketNotifier> writable_;
    QTimer* busTimer_ = nullptr;
    std::map<std::uint64_t, std::unique_ptr<Pending>> pending_;
    std::vector<std::unique_ptr<Listener>> listeners_;
    std::vector<std::unique_ptr<ServedObject>> objects_;
    std::uint64_t nextId_ = 1;
};

} // namespace platform::host

} // namespace corvane
