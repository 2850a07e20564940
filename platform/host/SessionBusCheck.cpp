/*
 * Finds the session bus's address and, where there is no bus or it stays silent, overwrites
 * DBUS_SESSION_BUS_ADDRESS for this process. The check sets one bus call against a timer;
 * whichever comes first settles the result through Check::finish().
 */
#include "platform/host/SessionBusCheck.h"

#include "platform/host/dbus/AsyncBus.h"

#include <QTimer>

#include <sys/stat.h>
#include <cstdlib>
#include <memory>

namespace corvane {

namespace platform::host {

namespace {

std::optional<std::string> sessionBusAddress() {
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address) return address;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        const std::string socket = std::string(runtime) + "/bus";
        struct stat file {};
        // The path must be an existing socket: with /run/user/1000 this yields
        // unix:path=/run/user/1000/bus.
        if (::stat(socket.c_str(), &file) == 0 && S_ISSOCK(file.st_mode)) return "unix:path=" + socket;
    }
    return std::nullopt;
}

} // namespace

bool keepFromLaunchingSessionBus() {
    if (sessionBusAddress()) return false;
    ::setenv("DBUS_SESSION_BUS_ADDRESS", unansweringSessionBus, 1);
    return true;
}

void checkSessionBus(std::function<void(bool)> done, double timeout, std::optional<std::string> address) {
    if (!address) address = sessionBusAddress();
    if (!address) {
        // Put off to the event loop, so `done` doesn't run inside this call.
        QTimer::singleShot(0, [done = std::move(done)] { done(true); });
        return;
    }
    struct Check {
        std::unique_ptr<AsyncBus> bus;
        std::function<void(bool)> done;
        void finish(bool answered) {
            // An empty `done` marks the check as settled, so a second call does nothing.
            if (!done) return;
            auto finished = std::move(done);
            done = nullptr;
            // Closing never waits on the bus; not from inside its own callback.
            if (bus) bus.release()->deleteLater();
            finished(answered);
        }
    };
    auto check = std::make_shared<Check>();
    check->bus = std::make_unique<AsyncBus>(*address);
    check->done = std::move(done);
    // Any reply, an error too, or a connection refused at once: Qt's clients will not hang.
    check->bus->call({"org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetId"}, nullptr,
                     timeout + 1, [check](Result<sd_bus_message*>) { check->finish(true); });
    // By default the timer fires at 2 s, before the call's own limit of 3 s, which would count as
    // an answer. The bus is the timer's context, so deleting it after an answer also cancels the
    // timer and leaves the address alone.
    QTimer::singleShot(static_cast<int>(timeout * 1000), check->bus.get(), [check] {
        ::setenv("DBUS_SESSION_BUS_ADDRESS", unansweringSessionBus, 1);
        check->finish(false);
    });
}

} // namespace platform::host

} // namespace corvane
