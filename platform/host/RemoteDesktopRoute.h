#pragma once

#include "platform/host/dbus/AsyncBus.h"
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

// Keys, clicks and scrolls through a remote-desktop session on the session bus, of the first of
// the given services that is there:
//  - the RemoteDesktop portal (org.freedesktop.portal.RemoteDesktop): GNOME's way, and KDE
//    Plasma's where KWin does not grant its fake input. The session asks for the keyboard and the
//    pointer; the desktop asks the user once, and where the portal can keep the permission
//    (version 2 and later) it is asked to keep it until revoked: the token it gives back is kept
//    through `tokens` and handed back at the next start, so the question does not come again;
//  - GNOME's own remote-desktop service (org.gnome.Mutter.RemoteDesktop), which mutter offers to
//    the session's programs without asking: for GNOME sessions without the portal, and headless
//    mutter.
// A service is there when it has an owner on the bus or the bus can start it. The session is set
// up without waiting; events posted before it has started wait for it, in order; the first refusal
// or failure ends the route with one reason. The pointer is not moved: both services move it only
// within a screen cast, which this route does not start, so clicks land where the pointer is.
// No session bus is ever started for the program. Main thread.
class RemoteDesktopRoute final : public InputRoute {
public:
    enum class Service { portal, mutter };
    struct Tokens {
        std::function<std::optional<std::string>()> load;
        std::function<void(const std::string& token)> save;
    };
    // One member of a portal request's options (a{sv}).
    struct Option {
        std::string key;
        std::variant<std::string, std::uint32_t> value;
    };

    // How long a service may take to answer one call; the user's answer to the portal's dialog is
    // not bounded by it.
    static constexpr double callTimeout = 5.0;

    // `busAddress` is the session bus's address; none is $DBUS_SESSION_BUS_ADDRESS.
    RemoteDesktopRoute(std::vector<Service> services, Tokens tokens,
                       std::optional<std::string> busAddress = std::nullopt);
    ~RemoteDesktopRoute() override;

    // The service in use (the first one until another took over).
    std::string name() const override;
    Status open(Fail fail) override;
    void key(std::uint16_t code, bool down) override;
    void button(std::uint16_t code, bool down) override;
    void moveTo(Point) override {}
    void scroll(Axis axis, std::int32_t steps) override;
    void flush() override {}

    // Whether the session has started.
    bool started() const { return started_; }
    // The service in use.
    Service service() const { return services_.at(current_); }

private:
    using Results = std::map<std::string, std::string>;
    using Answer = std::function<void(Results results)>;

    void whenStarted(std::function<void()> notify);
    void tryService();
    void sessionStarted();
    void broke(const std::string& why);
    // A call whose reply only matters when it is an error, which ends the route.
    void callOrBreak(const char* member, const AsyncBus::Arguments& arguments);
    AsyncBus::MethodCall call(const char* member) const;

    void beginMutter();
    void beginPortal();
    // Sends one of the portal's requests and hands its Response's results to `answered`; a refusal
    // or failure ends the route.
    void request(const char* member, const std::string& what, std::vector<Option> options, Answer answered);
    void heard(sd_bus_message* response);
    void createPortalSession();
    void selectDevices();
    void startPortalSession();

    std::vector<Service> services_;
    std::size_t current_ = 0;
    Tokens tokens_;
    std::optional<std::string> busAddress_;
    std::unique_ptr<AsyncBus> bus_;
    Fail fail_;
    bool started_ = false;
    bool broken_ = false;
    std::vector<std::function<void()>> waiting_;
    std::string session_;
    std::uint32_t portalVersion_ = 0;
    std::uint64_t nextToken_ = 1;
    // The portal's requests waiting for their Response, by their handle token: what was asked, and
    // what follows.
    std::map<std::string, std::pair<std::string, Answer>> requests_;
};

} // namespace platform::host

} // namespace corvane
