#pragma once

#include "ZadizezIved/Result.h"
#include "platform/Subscription.h"
#include "platform/host/dbus/AsyncBus.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace corvane {

namespace platform::host {

// The session bus as GNOME Shell and Corvane's extension in it are reached over it. The
// extension's object lives on the shell's own connection: calls go to the name org.gnome.Shell,
// and a signal is believed only when it comes from the connection that owns that name now (any
// other program on the bus could send one with the same interface). The owner is followed as it
// changes (the shell restarting). Main thread; nothing here waits on the bus.
class GnomeShellBus {
public:
    static constexpr const char* shellName = "org.gnome.Shell";
    static constexpr const char* objectPath = "/org/corvane/Shell";
    static constexpr const char* interfaceName = "org.corvane.Shell1";
    // The extension's two formats: GNOME 45 and later, and GNOME 43 and 44.
    static constexpr const char* extensionUuid = "corvane@corvane.invalid";
    static constexpr const char* olderShellExtensionUuid = "corvane-gnome43@corvane.invalid";
    // How long the shell may take to answer one call.
    static constexpr double callTimeout = 5.0;

    // `address` is the session bus's address; none is $DBUS_SESSION_BUS_ADDRESS.
    explicit GnomeShellBus(std::optional<std::string> address = std::nullopt);
    ~GnomeShellBus();
    GnomeShellBus(const GnomeShellBus&) = delete;
    GnomeShellBus& operator=(const GnomeShellBus&) = delete;

    // Connects, listens and asks who owns the shell's name; an error when there is no session bus.
    // Once only: later calls answer as the first did.
    Status start();

    // The unique name of the shell's connection; empty while no shell is on the bus.
    const std::string& owner() const { return owner_; }
    // Whether the bus has said who owns the shell's name (or that nobody does).
    bool ownerKnown() const { return ownerKnown_; }
    // The shell's major version (43, 46, …) once it has said it.
    std::optional<int> shellMajorVersion() const { return shellMajor_; }
    // The command that turns the extension on for the running shell's version (both where the
    // version is not known yet).
    std::string enableCommand() const;

    // Calls one of the extension's methods.
    void call(const char* member, const AsyncBus::Arguments& arguments, AsyncBus::Reply done);
    // Calls one of the shell's own (mutter's) methods.
    void callShell(const AsyncBus::MethodCall& method, const AsyncBus::Arguments& arguments, AsyncBus::Reply done);

    // Each signal of the extension's interface that the shell sends, with its member name, and
    // extensionStateChanged when the shell turned the extension on or off; the message is valid
    // during the call only.
    static constexpr const char* extensionStateChanged = "ExtensionStateChanged";
    using Heard = std::function<void(const std::string& member, sd_bus_message* signal)>;
    Subscription observeSignals(Heard heard);
    // Told after the shell's name changed hands (the shell came, went or started again), and once
    // when the bus first says nobody has it.
    Subscription observeOwner(std::function<void()> changed);

private:
    struct Observers;

    void ownerIs(std::string owner);
    // Whether the signal comes from the shell's connection.
    bool fromShell(sd_bus_message* signal) const;
    void tell(const std::string& member, sd_bus_message* signal);
    void askVersion();

    std::optional<std::string> address_;
    std::unique_ptr<AsyncBus> bus_;
    std::optional<Status> started_;
    std::string owner_;
    bool ownerKnown_ = false;
    std::optional<int> shellMajor_;
    std::shared_ptr<Observers> observers_;
};

// The major version in a GNOME Shell version text ("43.9", "46.beta"); none for another text.
std::optional<int> gnomeShellMajorVersion(std::string_view version);

} // namespace platform::host

} // namespace corvane
