#pragma once

#include "platform/host/AsyncBus.h"
#include "platform/host/wayland/InputRoute.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace corvane {

namespace platform::host {

// What the remote-desktop routes on the session bus share (GNOME's own service and the
// RemoteDesktop portal): the session is set up without waiting, events posted before it has
// started wait for it in order, and the first refusal or failure ends the route with one reason.
// The pointer is not moved: the services move it only within a screen cast, which these routes
// do not start; clicks land where the pointer is. Main thread.
class RemoteDesktopRoute : public InputRoute {
public:
    // How long the service may take to answer one call; setting the session up may wait for the
    // user's answer to a dialog and is not bounded by it.
    static constexpr double callTimeout = 5.0;

    ~RemoteDesktopRoute() override;

    Status open(Fail fail) final;
    void key(std::uint16_t code, bool down) final;
    void button(std::uint16_t code, bool down) final;
    void moveTo(Point) final {}
    void scroll(Axis axis, std::int32_t steps) final;
    void flush() final {}

    // Whether the session has started.
    bool started() const { return started_; }

protected:
    // `busAddress` is the session bus's address; none is $DBUS_SESSION_BUS_ADDRESS. A session bus is
    // never started for the program.
    explicit RemoteDesktopRoute(std::optional<std::string> busAddress);

    AsyncBus& bus() { return *bus_; }
    // Sets the session up; says started() or broke(why) when done.
    virtual void begin() = 0;
    // The service's calls for one event, made once the session has started.
    virtual void notifyKey(std::uint16_t code, bool down) = 0;
    virtual void notifyButton(std::uint16_t code, bool down) = 0;
    virtual void notifyScroll(Axis axis, std::int32_t steps) = 0;

    void sessionStarted();
    void broke(const std::string& why);
    // A call whose reply only matters when it is an error, which ends the route.
    void callOrBreak(const AsyncBus::MethodCall& method, const AsyncBus::Arguments& arguments);

private:
    void whenStarted(std::function<void()> notify);

    std::optional<std::string> busAddress_;
    std::unique_ptr<AsyncBus> bus_;
    Fail fail_;
    bool started_ = false;
    bool broken_ = false;
    std::vector<std::function<void()>> waiting_;
};

// GNOME's own remote-desktop service (org.gnome.Mutter.RemoteDesktop), which mutter offers on the
// session bus to programs of the session's user without asking: for GNOME sessions without the
// portal, and for headless mutter.
class MutterRemoteDesktop final : public RemoteDesktopRoute {
public:
    explicit MutterRemoteDesktop(std::optional<std::string> busAddress = std::nullopt);

    static constexpr const char* service = "org.gnome.Mutter.RemoteDesktop";

    std::string name() const override { return "GNOME remote desktop"; }

private:
    void begin() override;
    void notifyKey(std::uint16_t code, bool down) override;
    void notifyButton(std::uint16_t code, bool down) override;
    void notifyScroll(Axis axis, std::int32_t steps) override;
    AsyncBus::MethodCall sessionCall(const char* member) const;

    std::string session_;
};

// The RemoteDesktop portal (org.freedesktop.portal.RemoteDesktop): GNOME's way, and KDE Plasma's
// where KWin does not grant its fake input. The session asks for the keyboard and the pointer; the
// desktop asks the user once, and where the portal can keep the permission (version 2 and later)
// it is asked to keep it until revoked: the token it gives back is kept through `tokens`, and
// handed back at the next start, so the question does not come again.
class PortalRemoteDesktop final : public RemoteDesktopRoute {
public:
    struct Tokens {
        std::function<std::optional<std::string>()> load;
        std::function<void(const std::string& token)> save;
    };

    explicit PortalRemoteDesktop(Tokens tokens, std::optional<std::string> busAddress = std::nullopt);

    static constexpr const char* service = "org.freedesktop.portal.Desktop";

    std::string name() const override { return "RemoteDesktop portal"; }

    // One member of a request's options (a{sv}).
    struct Option {
        std::string key;
        std::variant<std::string, std::uint32_t> value;
    };

private:
    using Results = std::map<std::string, std::string>;
    using Answer = std::function<void(Results results)>;

    void begin() override;
    void notifyKey(std::uint16_t code, bool down) override;
    void notifyButton(std::uint16_t code, bool down) override;
    void notifyScroll(Axis axis, std::int32_t steps) override;

    // Sends one of the portal's requests and hands its Response's results to `answered`; a refusal
    // or failure ends the route.
    void request(const char* member, const std::string& what, std::vector<Option> options, Answer answered);
    void heard(sd_bus_message* response);
    void createSession();
    void selectDevices();
    void start();

    Tokens tokens_;
    std::uint32_t version_ = 0;
    std::string session_;
    std::uint64_t nextToken_ = 1;
    // The requests waiting for their Response, by their handle token.
    std::map<std::string, std::pair<std::string, Answer>> requests_;
};

} // namespace platform::host

} // namespace corvane
