#include "platform/host/RemoteDesktopRoute.h"

#include <systemd/sd-bus.h>

#include <cstdlib>
#include <string_view>
#include <variant>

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
    bus().call({service, "/org/gnome/Mutter/RemoteDesktop", "org.gnome.Mutter.RemoteDesktop", "CreateSession"}, nullptr,
               callTimeout, [this](Result<sd_bus_message*> reply) {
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

namespace corvane {

namespace platform::host {

namespace {

constexpr const char* portalPath = "/org/freedesktop/portal/desktop";
constexpr const char* portalInterface = "org.freedesktop.portal.RemoteDesktop";
constexpr std::uint32_t keyboard = 1;
constexpr std::uint32_t pointer = 2;
// Kept until the user revokes it.
constexpr std::uint32_t persistUntilRevoked = 2;
constexpr std::uint32_t persistSince = 2;

// The string members of a Response's results (a{sv}); the others are passed over.
std::optional<std::map<std::string, std::string>> stringResults(sd_bus_message* message) {
    std::map<std::string, std::string> results;
    if (sd_bus_message_enter_container(message, 'a', "{sv}") <= 0) return std::nullopt;
    while (sd_bus_message_enter_container(message, 'e', "sv") > 0) {
        const char* key = nullptr;
        if (sd_bus_message_read(message, "s", &key) <= 0) return std::nullopt;
        const char* type = nullptr;
        if (sd_bus_message_peek_type(message, nullptr, &type) <= 0) return std::nullopt;
        if (type && std::string_view(type) == "s") {
            const char* value = nullptr;
            if (sd_bus_message_read(message, "v", "s", &value) <= 0) return std::nullopt;
            results[key] = value ? value : "";
        } else if (sd_bus_message_skip(message, "v") < 0) {
            return std::nullopt;
        }
        if (sd_bus_message_exit_container(message) < 0) return std::nullopt;
    }
    if (sd_bus_message_exit_container(message) < 0) return std::nullopt;
    return results;
}

} // namespace

namespace {

int appendOptions(sd_bus_message* message, const std::vector<PortalRemoteDesktop::Option>& options);

} // namespace

PortalRemoteDesktop::PortalRemoteDesktop(Tokens tokens, std::optional<std::string> busAddress)
    : RemoteDesktopRoute(std::move(busAddress)), tokens_(std::move(tokens)) {}

void PortalRemoteDesktop::begin() {
    // Responses come as signals on the request's own object; they are told apart by the handle
    // token that ends its path. Listening starts before the first request goes out.
    auto listening = bus().listen("type='signal',interface='org.freedesktop.portal.Request',member='Response'",
                                  [this](sd_bus_message* response) { heard(response); });
    if (!listening) return broke(listening.error().description);
    auto closed = bus().listen("type='signal',interface='org.freedesktop.portal.Session',member='Closed'",
                               [this](sd_bus_message* signal) {
                                   const char* path = sd_bus_message_get_path(signal);
                                   if (path && path == session_) broke("the portal closed the session");
                               });
    if (!closed) return broke(closed.error().description);
    auto versionOf = [](sd_bus_message* call) { return sd_bus_message_append(call, "ss", portalInterface, "version"); };
    bus().call({service, portalPath, "org.freedesktop.DBus.Properties", "Get"}, versionOf, callTimeout,
               [this](Result<sd_bus_message*> reply) {
                   if (!reply) return broke("the portal is not there: " + reply.error().description);
                   if (sd_bus_message_read(*reply, "v", "u", &version_) <= 0) {
                       return broke("the portal does not say its version");
                   }
                   createSession();
               });
}

void PortalRemoteDesktop::request(const char* member, const std::string& what, std::vector<Option> options,
                                  Answer answered) {
    const std::string token = "corvane" + std::to_string(nextToken_++);
    options.insert(options.begin(), Option{"handle_token", token});
    requests_[token] = {what, std::move(answered)};
    const std::string session = session_;
    const std::string name = member;
    bus().call(
        {service, portalPath, portalInterface, member},
        [session, name, options = std::move(options)](sd_bus_message* call) {
            int result = 0;
            if (name == "SelectDevices") result = sd_bus_message_append(call, "o", session.c_str());
            if (result >= 0 && name == "Start") result = sd_bus_message_append(call, "os", session.c_str(), "");
            return result < 0 ? result : appendOptions(call, options);
        },
        callTimeout,
        [this, token, name](Result<sd_bus_message*> reply) {
            if (reply) return;
            requests_.erase(token);
            broke(name + " failed: " + reply.error().description);
        });
}

void PortalRemoteDesktop::heard(sd_bus_message* response) {
    const std::string path = sd_bus_message_get_path(response) ? sd_bus_message_get_path(response) : "";
    const auto slash = path.rfind('/');
    auto found = requests_.find(slash == std::string::npos ? path : path.substr(slash + 1));
    if (found == requests_.end()) return;
    auto [what, answered] = std::move(found->second);
    requests_.erase(found);
    std::uint32_t code = 2;
    if (sd_bus_message_read(response, "u", &code) <= 0)
        return broke("the portal's answer to " + what + " is unreadable");
    if (code == 1) return broke("the user did not allow " + what);
    if (code != 0) return broke("the portal refused " + what);
    auto results = stringResults(response);
    if (!results) return broke("the portal's answer to " + what + " is unreadable");
    answered(std::move(*results));
}

void PortalRemoteDesktop::createSession() {
    request("CreateSession", "a remote-desktop session", {{"session_handle_token", std::string("corvane")}},
            [this](Results results) {
                auto handle = results.find("session_handle");
                if (handle == results.end() || handle->second.empty()) {
                    return broke("the portal made no session");
                }
                session_ = handle->second;
                selectDevices();
            });
}

void PortalRemoteDesktop::selectDevices() {
    std::vector<Option> options{{"types", keyboard | pointer}};
    if (version_ >= persistSince) {
        options.push_back({"persist_mode", persistUntilRevoked});
        if (auto saved = tokens_.load ? tokens_.load() : std::nullopt; saved && !saved->empty()) {
            options.push_back({"restore_token", *saved});
        }
    }
    request("SelectDevices", "the keyboard and the pointer", std::move(options), [this](Results) { start(); });
}

void PortalRemoteDesktop::start() {
    request("Start", "posting keys, clicks and scrolls", {}, [this](Results results) {
        if (auto token = results.find("restore_token"); token != results.end() && tokens_.save) {
            tokens_.save(token->second);
        }
        sessionStarted();
    });
}

void PortalRemoteDesktop::notifyKey(std::uint16_t code, bool down) {
    callOrBreak({service, portalPath, portalInterface, "NotifyKeyboardKeycode"},
                [session = session_, code, down](sd_bus_message* call) {
                    return sd_bus_message_append(call, "oa{sv}iu", session.c_str(), 0, static_cast<std::int32_t>(code),
                                                 static_cast<std::uint32_t>(down));
                });
}

void PortalRemoteDesktop::notifyButton(std::uint16_t code, bool down) {
    callOrBreak({service, portalPath, portalInterface, "NotifyPointerButton"},
                [session = session_, code, down](sd_bus_message* call) {
                    return sd_bus_message_append(call, "oa{sv}iu", session.c_str(), 0, static_cast<std::int32_t>(code),
                                                 static_cast<std::uint32_t>(down));
                });
}

void PortalRemoteDesktop::notifyScroll(Axis axis, std::int32_t steps) {
    callOrBreak({service, portalPath, portalInterface, "NotifyPointerAxisDiscrete"},
                [session = session_, axis, steps](sd_bus_message* call) {
                    return sd_bus_message_append(call, "oa{sv}ui", session.c_str(), 0,
                                                 static_cast<std::uint32_t>(axis == Axis::vertical ? 0 : 1), steps);
                });
}

namespace {

int appendOptions(sd_bus_message* message, const std::vector<PortalRemoteDesktop::Option>& options) {
    int result = sd_bus_message_open_container(message, 'a', "{sv}");
    for (const auto& option : options) {
        if (result < 0) break;
        if (const auto* text = std::get_if<std::string>(&option.value)) {
            result = sd_bus_message_append(message, "{sv}", option.key.c_str(), "s", text->c_str());
        } else {
            result = sd_bus_message_append(message, "{sv}", option.key.c_str(), "u",
                                           std::get<std::uint32_t>(option.value));
        }
    }
    return result < 0 ? result : sd_bus_message_close_container(message);
}

} // namespace

} // namespace platform::host

} // namespace corvane
