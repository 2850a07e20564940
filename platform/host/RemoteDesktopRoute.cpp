#include "platform/host/RemoteDesktopRoute.h"

#include <systemd/sd-bus.h>

#include <cstdlib>

namespace corvane {

namespace platform::host {

RemoteDesktopRoute::RemoteDesktopRoute(std::optional<std::string> busAddress) : busAddress_(std::move(busAddress)) {}

RemoteDesktopRoute::~RemoteDesktopRoute() = default;

Status RemoteDesktopRoute::open(Fail fail) {
    fail_ = std::move(fail);
    if (!busAddress_) {
        const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        if (!address || !*address) return Error{"there is no session bus (DBUS_SESSION_BUS_ADDRESS is not set)"};
        busAddress_ = address;
    }
    bus_ = std::make_unique<AsyncBus>(busAddress_);
    begin();
    return Ok{};
}

void RemoteDesktopRoute::whenStarted(std::function<void()> notify) {
    if (broken_ || !bus_) return;
    if (started_) return notify();
    waiting_.push_back(std::move(notify));
}

void RemoteDesktopRoute::key(std::uint16_t code, bool down) {
    whenStarted([this, code, down] { notifyKey(code, down); });
}

void RemoteDesktopRoute::button(std::uint16_t code, bool down) {
    whenStarted([this, code, down] { notifyButton(code, down); });
}

void RemoteDesktopRoute::scroll(Axis axis, std::int32_t steps) {
    whenStarted([this, axis, steps] { notifyScroll(axis, steps); });
}

void RemoteDesktopRoute::sessionStarted() {
    if (broken_) return;
    started_ = true;
    auto waiting = std::move(waiting_);
    waiting_.clear();
    for (auto& notify : waiting) notify();
}

void RemoteDesktopRoute::broke(const std::string& why) {
    if (broken_) return;
    broken_ = true;
    started_ = false;
    waiting_.clear();
    if (fail_) fail_(why);
}

void RemoteDesktopRoute::callOrBreak(const AsyncBus::MethodCall& method, const AsyncBus::Arguments& arguments) {
    bus_->call(method, arguments, callTimeout, [this, member = method.member](Result<sd_bus_message*> reply) {
        if (!reply) broke(member + " failed: " + reply.error().description);
    });
}

MutterRemoteDesktop::MutterRemoteDesktop(std::optional<std::string> busAddress)
    : RemoteDesktopRoute(std::move(busAddress)) {}

AsyncBus::MethodCall MutterRemoteDesktop::sessionCall(const char* member) const {
    return {service, session_, "org.gnome.Mutter.RemoteDesktop.Session", member};
}

void MutterRemoteDesktop::begin() {
    bus().call({service, "/org/gnome/Mutter/RemoteDesktop", "org.gnome.Mutter.RemoteDesktop", "CreateSession"},
               nullptr, callTimeout, [this](Result<sd_bus_message*> reply) {
                   const char* path = nullptr;
                   if (!reply) return broke("no session: " + reply.error().description);
                   if (sd_bus_message_read(*reply, "o", &path) <= 0 || !path) {
                       return broke("no session: CreateSession answered without one");
                   }
                   session_ = path;
                   bus().call(sessionCall("Start"), nullptr, callTimeout, [this](Result<sd_bus_message*> started) {
                       if (!started) return broke("the session did not start: " + started.error().description);
                       sessionStarted();
                   });
               });
}

void MutterRemoteDesktop::notifyKey(std::uint16_t code, bool down) {
    callOrBreak(sessionCall("NotifyKeyboardKeycode"), [code, down](sd_bus_message* call) {
        return sd_bus_message_append(call, "ub", static_cast<std::uint32_t>(code), static_cast<int>(down));
    });
}

void MutterRemoteDesktop::notifyButton(std::uint16_t code, bool down) {
    callOrBreak(sessionCall("NotifyPointerButton"), [code, down](sd_bus_message* call) {
        return sd_bus_message_append(call, "ib", static_cast<std::int32_t>(code), static_cast<int>(down));
    });
}

void MutterRemoteDesktop::notifyScroll(Axis axis, std::int32_t steps) {
    callOrBreak(sessionCall("NotifyPointerAxisDiscrete"), [axis, steps](sd_bus_message* call) {
        return sd_bus_message_append(call, "ui", static_cast<std::uint32_t>(axis == Axis::vertical ? 0 : 1), steps);
    });
}

} // namespace platform::host

} // namespace corvane
