/*
 * Keeps track of which bus connection is GNOME Shell and passes on signals that come from it.
 * start() has to run first: it sets up the listeners, then asks for the present owner, and until
 * then calls are answered with an error. Both the bus's answer and its later change signals end in
 * ownerIs, which stores the owner, asks the new shell for its version and tells the owner
 * observers. Signals are checked against that stored owner before tell hands them out.
 */
#include "platform/host/gnome/GnomeShellBus.h"

#include <systemd/sd-bus.h>

#include <cstdlib>
#include <string_view>
#include <utility>

namespace corvane {

namespace platform::host {

namespace {

constexpr const char* busName = "org.freedesktop.DBus";

// A unique connection name (":1.42") of sensible length; anything else is not an owner.
bool isUniqueName(std::string_view name) { return name.size() > 1 && name.size() < 256 && name.front() == ':'; }

} // namespace

// Held by a shared_ptr of which subscriptions keep a weak one, so a subscription may end after the
// bus object is gone. One counter numbers both maps.
struct GnomeShellBus::Observers {
    std::uint64_t next = 1;
    std::map<std::uint64_t, Heard> signals;
    std::map<std::uint64_t, std::function<void()>> owner;
};

std::optional<int> gnomeShellMajorVersion(std::string_view version) {
    int major = 0;
    std::size_t digits = 0;
    // Stopping at four digits keeps the number far from overflowing an int.
    while (digits < version.size() && digits < 4 && version[digits] >= '0' && version[digits] <= '9') {
        major = major * 10 + (version[digits] - '0');
        ++digits;
    }
    // "46.beta" stops at the point and gives 46; "46beta" and "12345" stop at a character that is
    // not a point and give none.
    if (digits == 0 || (digits < version.size() && version[digits] != '.')) return std::nullopt;
    return major;
}

GnomeShellBus::GnomeShellBus(std::optional<std::string> address)
    : address_(std::move(address)), observers_(std::make_shared<Observers>()) {}

GnomeShellBus::~GnomeShellBus() = default;

std::string GnomeShellBus::enableCommand() const {
    // The extension's format changed with GNOME 45, so 44 gets the older uuid and 45 the newer.
    if (shellMajor_ && *shellMajor_ < 45) return std::string("gnome-extensions enable ") + olderShellExtensionUuid;
    if (shellMajor_) return std::string("gnome-extensions enable ") + extensionUuid;
    return std::string("gnome-extensions enable ") + extensionUuid +
           " (GNOME 45 and later) or gnome-extensions enable " + olderShellExtensionUuid + " (GNOME 43 and 44)";
}

Status GnomeShellBus::start() {
    // A failure is remembered too: setting the variable afterwards does not make a second call
    // connect.
    if (started_) return *started_;
    if (!address_) {
        const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        if (!address || !*address) {
            started_ = Error{"there is no session bus (DBUS_SESSION_BUS_ADDRESS is not set)"};
            return *started_;
        }
        address_ = address;
    }
    bus_ = std::make_unique<AsyncBus>(address_);
    // Listening starts before the question, so that no change of hands falls between them.
    const std::string ownerRule = std::string("type='signal',sender='") + busName +
                                  "',interface='org.freedesktop.DBus',member='NameOwnerChanged',arg0='" + shellName +
                                  "'";
    auto listening = bus_->listen(ownerRule, [this](sd_bus_message* signal) {
        const char* sender = sd_bus_message_get_sender(signal);
        const char* name = nullptr;
        const char* before = nullptr;
        const char* after = nullptr;
        // Only the bus itself can say who owns a name, so the sender is compared before the body
        // is read.
        if (!sender || std::string_view(sender) != busName) return;
        if (sd_bus_message_read(signal, "sss", &name, &before, &after) <= 0 || !name || !after) return;
        // When the name is given up, the new owner is an empty string, which ownerIs takes as no
        // shell.
        if (std::string_view(name) == shellName) ownerIs(after);
    });
    if (listening) {
        // The rule names no sender, since the shell's unique name is not known yet and changes
        // when it restarts; fromShell compares it for each signal.
        listening = bus_->listen(std::string("type='signal',interface='") + interfaceName + "',path='" + objectPath +
                                     "'",
                                 [this](sd_bus_message* signal) {
                                     const char* member = sd_bus_message_get_member(signal);
                                     if (fromShell(signal) && member) tell(member, signal);
                                 });
    }
    if (listening) {
        // The extension turned on or off (gnome-extensions enable, the Extensions app).
        listening = bus_->listen("type='signal',interface='org.gnome.Shell.Extensions',member='ExtensionStateChanged'",
                                 [this](sd_bus_message* signal) {
                                     const char* uuid = nullptr;
                                     if (!fromShell(signal) || sd_bus_message_read(signal, "s", &uuid) <= 0 || !uuid)
                                         return;
                                     const std::string_view named(uuid);
                                     // The uuid has been read from the message by now, so an
                                     // observer that reads on starts at the argument after it.
                                     if (named == extensionUuid || named == olderShellExtensionUuid)
                                         tell(extensionStateChanged, signal);
                                 });
    }
    // Each listener is added only if the one before succeeded, so this is the first failure, and
    // the owner is then not asked for.
    if (!listening) {
        started_ = listening.error();
        return *started_;
    }
    auto named = [](sd_bus_message* call) { return sd_bus_message_append(call, "s", shellName); };
    bus_->call({busName, "/org/freedesktop/DBus", busName, "GetNameOwner"}, named, callTimeout,
               [this](Result<sd_bus_message*> reply) {
                   const char* owner = nullptr;
                   // If a change signal has already set an owner, that one stays and this reply is
                   // ignored.
                   if (reply && sd_bus_message_read(*reply, "s", &owner) > 0 && owner && owner_.empty()) {
                       return ownerIs(owner);
                   }
                   // No owner is an error reply: nobody has the name until the shell comes.
                   if (std::exchange(ownerKnown_, true)) return;
                   auto observers = observers_->owner;
                   for (const auto& [id, changed] : observers) changed();
               });
    // This means the listeners stand and the question is sent, not that a shell was found;
    // ownerKnown() turns true once the answer is in.
    started_ = Ok{};
    return *started_;
}

bool GnomeShellBus::fromShell(sd_bus_message* signal) const {
    const char* sender = sd_bus_message_get_sender(signal);
    // While no owner is known nothing is believed, whoever sends it.
    return !owner_.empty() && sender && owner_ == sender;
}

void GnomeShellBus::tell(const std::string& member, sd_bus_message* signal) {
    // The loop runs over a copy, so an observer may subscribe or end a subscription while being
    // told. One removed during the round is still called in it.
    auto observers = observers_->signals;
    for (const auto& [id, heard] : observers) heard(member, signal);
}

// A shell restart arrives as two calls: from ":1.42" to empty, which clears the version and tells
// the observers, then to ":1.97", which also asks for the version again.
void GnomeShellBus::ownerIs(std::string owner) {
    // A malformed name changes nothing, not even ownerKnown_.
    if (!owner.empty() && !isUniqueName(owner)) return;
    ownerKnown_ = true;
    if (owner == owner_) return;
    owner_ = std::move(owner);
    // The new shell may be another version, so the old number goes at once. Observers told below
    // still find none, as the answer comes later.
    shellMajor_.reset();
    if (!owner_.empty()) askVersion();
    auto observers = observers_->owner;
    for (const auto& [id, changed] : observers) changed();
}

void GnomeShellBus::askVersion() {
    auto property = [](sd_bus_message* call) { return sd_bus_message_append(call, "ss", shellName, "ShellVersion"); };
    bus_->call({shellName, "/org/gnome/Shell", "org.freedesktop.DBus.Properties", "Get"}, property, callTimeout,
               [this, asked = owner_](Result<sd_bus_message*> reply) {
                   const char* version = nullptr;
                   // A reply to a question put to an earlier shell is dropped, or its version
                   // would be taken for the present one's.
                   if (!reply || asked != owner_) return;
                   if (sd_bus_message_read(*reply, "v", "s", &version) <= 0 || !version) return;
                   shellMajor_ = gnomeShellMajorVersion(std::string_view(version).substr(0, 32));
               });
}

void GnomeShellBus::call(const char* member, const AsyncBus::Arguments& arguments, AsyncBus::Reply done) {
    callShell({shellName, objectPath, interfaceName, member}, arguments, std::move(done));
}

void GnomeShellBus::callShell(const AsyncBus::MethodCall& method, const AsyncBus::Arguments& arguments,
                              AsyncBus::Reply done) {
    if (!bus_) {
        // Here `done` runs before this function returns, so callers must be ready for that; it may
        // also be empty.
        if (done) done(Error{"the session bus is not connected"});
        return;
    }
    bus_->call(method, arguments, callTimeout, std::move(done));
}

Subscription GnomeShellBus::observeSignals(Heard heard) {
    const auto id = observers_->next++;
    observers_->signals.emplace(id, std::move(heard));
    return Subscription([weak = std::weak_ptr<Observers>(observers_), id] {
        if (auto observers = weak.lock()) observers->signals.erase(id);
    });
}

Subscription GnomeShellBus::observeOwner(std::function<void()> changed) {
    const auto id = observers_->next++;
    observers_->owner.emplace(id, std::move(changed));
    return Subscription([weak = std::weak_ptr<Observers>(observers_), id] {
        if (auto observers = weak.lock()) observers->owner.erase(id);
    });
}

} // namespace platform::host

} // namespace corvane
