/*
 * Drives one sd-bus connection from the Qt event loop, for outgoing method calls, signals and
 * served objects. The connection is opened by the first call, listen or serve that needs it; from
 * then on socket notifiers and a timer lead to process(), which lets sd-bus work until it has
 * nothing left to do. The callbacks given to sd-bus run no user code: they keep a reference to the
 * message and queue the user's function for a later turn of the loop. Whatever gives sd-bus new
 * work ends in rearm(), since sd-bus changes what it waits for as its queues and deadlines change.
 * When the connection breaks, waiting calls get an error and the listeners and served objects are
 * dropped with it.
 */
#include "platform/host/dbus/AsyncBus.h"

#include <QSocketNotifier>
#include <QTimer>

#include <systemd/sd-bus.h>

#include <poll.h>
#include <time.h>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

namespace corvane {

namespace platform::host {

namespace {

// Uses the clock in which sd_bus_get_timeout states its deadlines, so rearm() can subtract the
// two. 2 s and 5,000,000 ns give 2,005,000.
std::uint64_t monotonicMicroseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1'000'000u + static_cast<std::uint64_t>(now.tv_nsec) / 1000u;
}

// How long the bus daemon may take to answer a request for a name.
constexpr double nameTimeoutSeconds = 5;

// sd-bus returns failures as negative errno values, hence the sign change before strerror.
Error errnoError(const std::string& what, int negativeErrno) {
    return Error{what + " (" + std::strerror(-negativeErrno) + ")"};
}

} // namespace

// A call waiting for its reply. sd-bus holds its address as userdata, so it lives on the heap and
// stays put while pending_ changes. The slot stays null until the call is sent; unreferencing a
// null slot does nothing.
struct AsyncBus::Pending {
    AsyncBus* owner = nullptr;
    std::uint64_t id = 0;
    sd_bus_slot* slot = nullptr;
    Reply done;
};

// A signal subscription; its address is the userdata of the match, so it must outlive the slot.
struct AsyncBus::Listener {
    AsyncBus* owner = nullptr;
    sd_bus_slot* slot = nullptr;
    Heard heard;
};

struct AsyncBus::ServedObject {
    AsyncBus* owner = nullptr;
    // Queued calls find the object by this number, not by address: an address can be used again
    // after stopServing, while nextId_ only counts up.
    std::uint64_t id = 0;
    sd_bus_slot* slot = nullptr;
    Served served;
};

AsyncBus::AsyncBus(std::optional<std::string> address, QObject* parent)
    : QObject(parent), address_(std::move(address)), busTimer_(new QTimer(this)) {
    // Single shot, because sd-bus gives one deadline at a time and rearm() sets the next.
    busTimer_->setSingleShot(true);
    connect(busTimer_, &QTimer::timeout, this, [this] { process(); });
}

AsyncBus::~AsyncBus() {
    // The calls still waiting are dropped unanswered: nothing here waits on the bus.
    for (auto& [id, pending] : pending_) sd_bus_slot_unref(pending->slot);
    pending_.clear();
    close();
}

Status AsyncBus::listen(const std::string& matchRule, Heard heard) {
    if (auto opened = open(); !opened) return opened.error();
    auto listener = std::make_unique<Listener>();
    listener->owner = this;
    listener->heard = std::move(heard);
    // Runs inside sd_bus_process. The message gets its own reference because sd-bus lets go of its
    // own after the callback.
    auto matched = [](sd_bus_message* signal, void* userdata, sd_bus_error*) {
        auto* hearing = static_cast<Listener*>(userdata);
        // Handed on from the event loop, once sd-bus is done with this turn.
        std::shared_ptr<sd_bus_message> kept(sd_bus_message_ref(signal),
                                             [](sd_bus_message* m) { sd_bus_message_unref(m); });
        QTimer::singleShot(0, hearing->owner, [owner = hearing->owner, hearing, kept] {
            // The connection may have closed since the signal was queued, which destroys the
            // listener. The pointer is therefore looked for in the list before it is followed.
            for (const auto& listening : owner->listeners_) {
                if (listening.get() == hearing && hearing->heard) return hearing->heard(kept.get());
            }
        });
        // Zero leaves the signal to other matches that fit it too.
        return 0;
    };
    const int result = sd_bus_add_match_async(bus_, &listener->slot, matchRule.c_str(), matched, nullptr,
                                              listener.get());
    if (result < 0) return errnoError("The bus refused to pass on signals", result);
    listeners_.push_back(std::move(listener));
    rearm();
    return Ok{};
}

void AsyncBus::requestName(const std::string& name, std::function<void(Status)> done) {
    // DBUS_NAME_FLAG_DO_NOT_QUEUE: owned now, or not at all.
    constexpr std::uint32_t doNotQueue = 4;
    // Goes through call(), so `done` runs from the event loop even when the connection cannot be
    // opened.
    call(
        {"org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName"},
        [name](sd_bus_message* message) { return sd_bus_message_append(message, "su", name.c_str(), doNotQueue); },
        nameTimeoutSeconds,
        [name, done = std::move(done)](Result<sd_bus_message*> reply) {
            if (!done) return;
            if (!reply) return done(Error{"The bus refused the name " + name + " (" + reply.error().description + ")"});
            // 1: now its primary owner; 4: its owner already. Else another connection owns it.
            std::uint32_t outcome = 0;
            if (sd_bus_message_read(*reply, "u", &outcome) < 0 || (outcome != 1 && outcome != 4))
                return done(Error{"Another program owns the bus name " + name});
            done(Ok{});
        });
}

Result<std::uint64_t> AsyncBus::serve(const std::string& path, Served served) {
    if (auto opened = open(); !opened) return opened.error();
    auto object = std::make_unique<ServedObject>();
    object->owner = this;
    object->id = nextId_++;
    object->served = std::move(served);
    auto called = [](sd_bus_message* message, void* userdata, sd_bus_error*) {
        auto* serving = static_cast<ServedObject*>(userdata);
        std::uint8_t type = 0;
        // Zero means not handled: what isn't a method call is left to sd-bus.
        if (sd_bus_message_get_type(message, &type) < 0 || type != SD_BUS_MESSAGE_METHOD_CALL) return 0;
        IncomingCall call;
        const char* sender = sd_bus_message_get_sender(message);
        const char* interface = sd_bus_message_get_interface(message);
        const char* member = sd_bus_message_get_member(message);
        // sd-bus gives null for a header field the message lacks, and a std::string cannot be
        // built from null.
        call.sender = sender ? sender : "";
        call.interface = interface ? interface : "";
        call.member = member ? member : "";
        call.message.reset(sd_bus_message_ref(message), [](sd_bus_message* m) { sd_bus_message_unref(m); });
        // Handed on from the event loop, once sd-bus is done with this turn; answered then or later.
        QTimer::singleShot(0, serving->owner, [owner = serving->owner, id = serving->id, call = std::move(call)] {
            for (const auto& kept : owner->objects_) {
                // A copy: the object may stop being served from within.
                if (kept->id == id && kept->served) return Served(kept->served)(call);
            }
        });
        // Claims the call, though its answer comes later. With zero sd-bus would go on looking for
        // a handler and could answer the caller with an error itself.
        return 1;
    };
    const int result = sd_bus_add_object(bus_, &object->slot, path.c_str(), called, object.get());
    if (result < 0) return errnoError("The object " + path + " couldn\u2019t be served", result);
    const std::uint64_t id = object->id;
    objects_.push_back(std::move(object));
    rearm();
    return id;
}

void AsyncBus::stopServing(std::uint64_t object) {
    auto found = std::find_if(objects_.begin(), objects_.end(),
                              [object](const auto& kept) { return kept->id == object; });
    // An unknown number, or one already stopped, is ignored. Calls queued before this find no
    // object and go unanswered.
    if (found == objects_.end()) return;
    sd_bus_slot_unref((*found)->slot);
    objects_.erase(found);
}

void AsyncBus::reply(const IncomingCall& call, const Arguments& arguments) {
    // Calls flagged as wanting no reply are left without one.
    if (!call.message || sd_bus_message_get_expect_reply(call.message.get()) <= 0) return;
    sd_bus_message* answer = nullptr;
    int result = sd_bus_message_new_method_return(call.message.get(), &answer);
    if (result >= 0 && arguments) result = arguments(answer);
    if (result >= 0) sendAnswer(answer);
    sd_bus_message_unref(answer);
}

void AsyncBus::refuse(const IncomingCall& call, const std::string& errorName, const std::string& text) {
    if (!call.message || sd_bus_message_get_expect_reply(call.message.get()) <= 0) return;
    sd_bus_message* answer = nullptr;
    // sd-bus's own initialiser macro is a C compound literal, which C++ compilers differ on.
    sd_bus_error error{};
    // The error only borrows both strings; building the message copies them, so nothing has to be
    // freed here.
    error.name = errorName.c_str();
    error.message = text.c_str();
    if (sd_bus_message_new_method_error(call.message.get(), &answer, &error) >= 0) sendAnswer(answer);
    sd_bus_message_unref(answer);
}

void AsyncBus::sendAnswer(sd_bus_message* answer) {
    // A call that came on an earlier connection has no one to answer it any more.
    if (!bus_ || sd_bus_message_get_bus(answer) != bus_) return;
    sd_bus_send(bus_, answer, nullptr);
    // Sending may leave bytes queued when the socket is full; rearm() then watches for it to
    // become writable.
    rearm();
}

void AsyncBus::call(const MethodCall& method, const Arguments& arguments, double timeoutSeconds, Reply done) {
    const std::uint64_t id = nextId_++;
    auto pending = std::make_unique<Pending>();
    pending->owner = this;
    pending->id = id;
    pending->done = std::move(done);
    Pending& added = *pending;
    // Registered before anything can fail, so that each failure below ends through finishLater()
    // and `done` never runs inside call().
    pending_.emplace(id, std::move(pending));

    if (auto opened = open(); !opened) return finishLater(id, opened.error());
    sd_bus_message* message = nullptr;
    int result = sd_bus_message_new_method_call(bus_, &message, method.destination.c_str(), method.path.c_str(),
                                                method.interface.c_str(), method.member.c_str());
    if (result >= 0 && arguments) result = arguments(message);
    // 0.0015 s becomes 1500 here and, rounded up, 2 ms for the timer below. A negative timeout
    // counts as zero, which sd-bus takes as its own default; the timer then ends the call.
    const auto microseconds = static_cast<std::uint64_t>(std::max(0.0, timeoutSeconds) * 1e6);
    auto replied = [](sd_bus_message* reply, void* userdata, sd_bus_error*) {
        auto* waiting = static_cast<Pending*>(userdata);
        // The reply is handed on from the event loop, once sd-bus is done with this turn.
        if (sd_bus_message_is_method_error(reply, nullptr) > 0) {
            const sd_bus_error* error = sd_bus_message_get_error(reply);
            // Prefers the readable message, then the error's name, then a fixed word.
            std::string text = error && error->message ? error->message : error && error->name ? error->name : "error";
            waiting->owner->finishLater(waiting->id, Error{std::move(text)});
        } else {
            std::shared_ptr<sd_bus_message> kept(sd_bus_message_ref(reply),
                                                 [](sd_bus_message* m) { sd_bus_message_unref(m); });
            waiting->owner->finishLater(waiting->id, std::move(kept));
        }
        return 0;
    };
    if (result >= 0) result = sd_bus_call_async(bus_, &added.slot, message, replied, &added, microseconds);
    // The pending call holds its own reference once queued; on failure this frees the message, and
    // null is accepted.
    sd_bus_message_unref(message);
    if (result < 0) return finishLater(id, errnoError("The call " + method.member + " couldn\u2019t be sent", result));
    // sd-bus counts its timeout only once the connection is up; a bus that never finishes
    // connecting is bounded here.
    const int milliseconds = static_cast<int>(std::min(std::ceil(std::max(0.0, timeoutSeconds) * 1000), 1e9));
    QTimer::singleShot(milliseconds, this, [this, id, member = method.member, milliseconds] {
        finishLater(id, Error{"No reply to " + member + " within " + std::to_string(milliseconds) + " ms."});
    });
    rearm();
}

// Ends a call once, whichever comes first of reply, timeout, failed sending or broken connection;
// the later ones find no entry and return. `done` borrows the message for the length of its run
// and must take a reference to keep it.
void AsyncBus::finishLater(std::uint64_t id, Result<std::shared_ptr<sd_bus_message>> reply) {
    auto found = pending_.find(id);
    if (found == pending_.end()) return;
    std::unique_ptr<Pending> pending = std::move(found->second);
    pending_.erase(found);
    // sd-bus keeps the slot alive while it calls it; dropping ours ends the wait either way.
    sd_bus_slot_unref(pending->slot);
    QTimer::singleShot(0, this, [done = std::move(pending->done), reply = std::move(reply)] {
        if (!done) return;
        if (reply) {
            done(reply->get());
        } else {
            done(reply.error());
        }
    });
}

// Does nothing when already connected. Success means the connection has begun, not that the bus
// has answered; calls made meanwhile are queued by sd-bus.
Status AsyncBus::open() {
    if (bus_) return Ok{};
    sd_bus* bus = nullptr;
    int result = 0;
    if (!address_) {
        // Connects and starts authenticating without waiting for the bus.
        result = sd_bus_open_system(&bus);
    } else {
        result = sd_bus_new(&bus);
        if (result >= 0) result = sd_bus_set_address(bus, address_->c_str());
        // Makes sd-bus greet the bus daemon first, which a daemon requires before it passes on
        // other messages.
        if (result >= 0) result = sd_bus_set_bus_client(bus, 1);
        if (result >= 0) result = sd_bus_start(bus);
    }
    if (result < 0) {
        sd_bus_unref(bus);
        return errnoError(address_ ? "The bus " + *address_ + " cannot be reached" : "The system bus cannot be reached",
                          result);
    }
    bus_ = bus;
    const int descriptor = sd_bus_get_fd(bus_);
    readable_ = std::make_unique<QSocketNotifier>(descriptor, QSocketNotifier::Read);
    writable_ = std::make_unique<QSocketNotifier>(descriptor, QSocketNotifier::Write);
    connect(readable_.get(), &QSocketNotifier::activated, this, [this] { process(); });
    connect(writable_.get(), &QSocketNotifier::activated, this, [this] { process(); });
    return Ok{};
}

// Also runs without a connection, from the destructor. A later open() restores no listeners or
// objects: they have to be added again.
void AsyncBus::close() {
    for (auto& listener : listeners_) sd_bus_slot_unref(listener->slot);
    listeners_.clear();
    for (auto& object : objects_) sd_bus_slot_unref(object->slot);
    objects_.clear();
    // The notifiers go before the descriptor they watch is closed.
    readable_.reset();
    writable_.reset();
    busTimer_->stop();
    if (!bus_) return;
    // Closes the socket without flushing what is still queued.
    sd_bus_close(bus_);
    bus_ = sd_bus_unref(bus_);
}

void AsyncBus::process() {
    if (!bus_) return;
    int result = 0;
    // A positive result means some work was done and more may wait, so it is asked again until
    // zero.
    while ((result = sd_bus_process(bus_, nullptr)) > 0) {
    }
    if (result < 0 || sd_bus_is_open(bus_) <= 0) {
        // The connection broke: what still waits has no answer coming, and the next call
        // connects again.
        std::vector<std::uint64_t> waiting;
        // The ids are copied first because finishLater() erases from pending_ during the walk.
        for (const auto& [id, pending] : pending_) waiting.push_back(id);
        for (auto id : waiting)
            finishLater(id, errnoError("The bus connection broke", result < 0 ? result : -ECONNRESET));
        close();
        return;
    }
    // Processing may have emptied the write queue or moved the deadline.
    rearm();
}

void AsyncBus::rearm() {
    if (!bus_) return;
    const int events = sd_bus_get_events(bus_);
    readable_->setEnabled(events > 0 && (events & POLLIN));
    // Enabled only while sd-bus has something to write: a socket is nearly always writable, and
    // the notifier would otherwise fire without pause.
    writable_->setEnabled(events > 0 && (events & POLLOUT));
    std::uint64_t until = 0;
    if (sd_bus_get_timeout(bus_, &until) > 0 && until != UINT64_MAX) {
        const std::uint64_t now = monotonicMicroseconds();
        // Rounded up, so that the timer doesn't fire before the deadline and find nothing due:
        // 1500 microseconds give 2 ms. A deadline already past gives 0, the next turn of the loop.
        const std::uint64_t milliseconds = until > now ? (until - now + 999) / 1000 : 0;
        busTimer_->start(static_cast<int>(std::min<std::uint64_t>(milliseconds, INT_MAX)));
    } else {
        busTimer_->stop();
    }
}

} // namespace platform::host

} // namespace corvane
