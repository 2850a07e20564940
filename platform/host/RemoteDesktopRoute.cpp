/*
 * Sets up a remote-desktop session through a chain of asynchronous bus calls, then sends input
 * events as Notify calls on it. open() connects and tryService() looks for a usable service;
 * beginMutter() or beginPortal() then goes on from reply to reply until sessionStarted() releases
 * the events held by whenStarted(). The portal's steps go out through request(), and their
 * outcomes come back as signals to heard(), matched by token. Failures after open() meet in
 * broke(), which stops the route for good and reports the first reason.
 */
#include "platform/host/RemoteDesktopRoute.h"

#include "platform/KeySymbols.h"
#include "platform/LinuxKeyCodes.h"

#include <systemd/sd-bus.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace corvane {

namespace platform::host {

namespace {

constexpr const char* portalService = "org.freedesktop.portal.Desktop";
constexpr const char* portalPath = "/org/freedesktop/portal/desktop";
constexpr const char* portalInterface = "org.freedesktop.portal.RemoteDesktop";
constexpr const char* mutterService = "org.gnome.Mutter.RemoteDesktop";
constexpr const char* mutterSessionInterface = "org.gnome.Mutter.RemoteDesktop.Session";
// The device types are bits, joined in selectDevices(): 1 | 2 = 3 asks for both.
constexpr std::uint32_t keyboard = 1;
constexpr std::uint32_t pointer = 2;
// Kept until the user revokes it.
constexpr std::uint32_t persistUntilRevoked = 2;
// The lowest portal version that is sent persist_mode and restore_token.
constexpr std::uint32_t persistSince = 2;

const char* serviceName(RemoteDesktopRoute::Service service) {
    return service == RemoteDesktopRoute::Service::portal ? portalService : mutterService;
}

// The string members of a Response's results (a{sv}); the others are passed over.
std::optional<std::map<std::string, std::string>> stringResults(sd_bus_message* message) {
    std::map<std::string, std::string> results;
    if (sd_bus_message_enter_container(message, 'a', "{sv}") <= 0) return std::nullopt;
    // Zero means the array has ended. An error ends the loop too, but leaving the array then fails
    // below, so a partly read array is not returned as complete.
    while (sd_bus_message_enter_container(message, 'e', "sv") > 0) {
        const char* key = nullptr;
        if (sd_bus_message_read(message, "s", &key) <= 0) return std::nullopt;
        const char* type = nullptr;
        // For a variant, peeking puts the signature of its content in `type`, so a string value
        // shows as "s".
        if (sd_bus_message_peek_type(message, nullptr, &type) <= 0) return std::nullopt;
        // A value of another type still has to be skipped: an entry can't be left while part of it
        // is unread.
        if (type && std::string_view(type) == "s") {
            const char* value = nullptr;
            if (sd_bus_message_read(message, "v", "s", &value) <= 0) return std::nullopt;
            // The pointers read belong to the message; the map keeps copies, so the results can
            // outlive it.
            results[key] = value ? value : "";
        } else if (sd_bus_message_skip(message, "v") < 0) {
            return std::nullopt;
        }
        if (sd_bus_message_exit_container(message) < 0) return std::nullopt;
    }
    if (sd_bus_message_exit_container(message) < 0) return std::nullopt;
    return results;
}

// Follows sd-bus's convention: the first negative result stops the work and is returned, so a
// caller can hand it on as its own.
int appendOptions(sd_bus_message* message, const std::vector<RemoteDesktopRoute::Option>& options) {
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

// Whether a list of names (as) holds `name`; none when the reply has another shape.
std::optional<bool> listHolds(sd_bus_message* reply, std::string_view name) {
    if (sd_bus_message_enter_container(reply, 'a', "s") <= 0) return std::nullopt;
    bool found = false;
    const char* each = nullptr;
    int read = 0;
    // Reading goes on after a match, so that a list which turns out malformed further on still
    // counts as unreadable.
    while ((read = sd_bus_message_read(reply, "s", &each)) > 0) {
        if (each && name == each) found = true;
    }
    if (read < 0) return std::nullopt;
    return found;
}

} // namespace

RemoteDesktopRoute::RemoteDesktopRoute(std::vector<Service> services, Tokens tokens,
                                       std::optional<std::string> busAddress)
    : services_(std::move(services)), tokens_(std::move(tokens)), busAddress_(std::move(busAddress)) {
    // service() indexes this list with current_, which starts at 0, so the list must never be
    // empty.
    if (services_.empty()) services_.push_back(Service::portal);
}

RemoteDesktopRoute::~RemoteDesktopRoute() = default;

std::string RemoteDesktopRoute::name() const {
    return service() == Service::portal ? "RemoteDesktop portal" : "GNOME remote desktop";
}

// Ok says only that the attempt has begun. A missing address is the one error returned here; later
// ones reach `fail`, possibly long after this call.
Status RemoteDesktopRoute::open(Fail fail) {
    fail_ = std::move(fail);
    if (!busAddress_) {
        const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        if (!address || !*address) return Error{"there is no session bus (DBUS_SESSION_BUS_ADDRESS is not set)"};
        busAddress_ = address;
    }
    bus_ = std::make_unique<AsyncBus>(busAddress_);
    tryService();
    return Ok{};
}

// Whether the service in turn is there: owned now, or startable by the bus; else the next.
void RemoteDesktopRoute::tryService() {
    // The lambdas take their own copy of the name, because the replies come after this method has
    // returned.
    const std::string wanted = serviceName(service());
    auto named = [wanted](sd_bus_message* call) { return sd_bus_message_append(call, "s", wanted.c_str()); };
    const AsyncBus::MethodCall busCall{"org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", ""};
    auto begin = [this] { service() == Service::portal ? beginPortal() : beginMutter(); };
    // With portal and mutter given and no portal found, current_ goes from 0 to 1 and mutter is
    // tried. If that is missing too, 1 + 1 is not below 2 and the route ends. Only an absent
    // service leads to the next one; a bus that fails to answer ends the route at once.
    auto missing = [this, wanted] {
        if (current_ + 1 < services_.size()) {
            ++current_;
            return tryService();
        }
        broke(wanted + " is not on the session bus");
    };
    AsyncBus::MethodCall owned = busCall;
    owned.member = "NameHasOwner";
    bus_->call(owned, named, callTimeout, [this, busCall, wanted, begin, missing](Result<sd_bus_message*> reply) {
        // sd-bus stores a D-Bus boolean in an int; a bool here would be overrun.
        int has = 0;
        if (!reply || sd_bus_message_read(*reply, "b", &has) <= 0) {
            return broke("the session bus does not answer: " +
                         (reply ? std::string("odd reply") : reply.error().description));
        }
        if (has) return begin();
        // No owner now doesn't mean no service: the bus may know how to start it.
        AsyncBus::MethodCall startable = busCall;
        startable.member = "ListActivatableNames";
        bus_->call(startable, nullptr, callTimeout, [this, wanted, begin, missing](Result<sd_bus_message*> names) {
            auto holds = names ? listHolds(*names, wanted) : std::nullopt;
            if (!holds)
                return broke("the session bus does not answer: " +
                             (names ? std::string("odd reply") : names.error().description));
            // Nothing starts the service explicitly: the first call sent to its name makes the bus
            // do so.
            if (*holds) return begin();
            missing();
        });
    });
}

// Runs `notify` now or keeps it for sessionStarted(). Before open() and after a failure it is
// dropped, so events posted then vanish without a report.
void RemoteDesktopRoute::whenStarted(std::function<void()> notify) {
    if (broken_ || !bus_) return;
    if (started_) return notify();
    waiting_.push_back(std::move(notify));
}

void RemoteDesktopRoute::key(std::uint16_t code, bool down) {
    // By key symbol where the program names the key: the service finds it on the user's own
    // layout, so a shortcut types what it says whatever the layout; else by the kernel's code.
    const auto programCode = programKeyCode(code);
    const auto symbol = programCode ? keySymbol(*programCode) : std::nullopt;
    // The symbol is settled when the key is posted, but the service and session are read when the
    // event is sent: while it waits, another service may take over and the session has no handle
    // yet.
    whenStarted([this, code, symbol, down] {
        const char* member = symbol ? "NotifyKeyboardKeysym" : "NotifyKeyboardKeycode";
        const std::uint32_t value = symbol ? *symbol : code;
        callOrBreak(member, [this, value, down](sd_bus_message* call) {
            // The services differ in signature. Mutter takes an unsigned value and a boolean, and
            // knows the session from the object called; the portal takes the session's handle,
            // options, a signed value and a state of 1 for down or 0 for up.
            if (service() == Service::mutter) {
                return sd_bus_message_append(call, "ub", value, static_cast<int>(down));
            }
            // The 0 after the handle is the number of entries in a{sv}, so the options are empty
            // and take no further arguments.
            return sd_bus_message_append(call, "oa{sv}iu", session_.c_str(), 0, static_cast<std::int32_t>(value),
                                         static_cast<std::uint32_t>(down));
        });
    });
}

// Unlike a key, a button has one form only: the code goes out unchanged, as a signed number to
// both services.
void RemoteDesktopRoute::button(std::uint16_t code, bool down) {
    whenStarted([this, code, down] {
        callOrBreak("NotifyPointerButton", [this, code, down](sd_bus_message* call) {
            if (service() == Service::mutter) {
                return sd_bus_message_append(call, "ib", static_cast<std::int32_t>(code), static_cast<int>(down));
            }
            return sd_bus_message_append(call, "oa{sv}iu", session_.c_str(), 0, static_cast<std::int32_t>(code),
                                         static_cast<std::uint32_t>(down));
        });
    });
}

void RemoteDesktopRoute::scroll(Axis axis, std::int32_t steps) {
    // Both services number the axes alike, 0 for vertical and 1 for horizontal; `steps` keeps its
    // sign.
    const auto which = static_cast<std::uint32_t>(axis == Axis::vertical ? 0 : 1);
    whenStarted([this, which, steps] {
        callOrBreak("NotifyPointerAxisDiscrete", [this, which, steps](sd_bus_message* call) {
            if (service() == Service::mutter) return sd_bus_message_append(call, "ui", which, steps);
            return sd_bus_message_append(call, "oa{sv}ui", session_.c_str(), 0, which, steps);
        });
    });
}

void RemoteDesktopRoute::sessionStarted() {
    // A reply already on its way can arrive after the route has ended and must not revive it.
    if (broken_) return;
    started_ = true;
    // The queue is moved out before it is run, so a callback that reaches whenStarted() or broke()
    // doesn't change the vector being walked. As started_ is already set, events posted meanwhile
    // are sent directly.
    auto waiting = std::move(waiting_);
    waiting_.clear();
    for (auto& notify : waiting) notify();
}

// Only the first reason is reported; errors from calls still under way end at the flag. With
// requests_ emptied, a late Response finds no entry in heard(). The state is settled before fail_
// runs, so code called from there meets a route that has already stopped.
void RemoteDesktopRoute::broke(const std::string& why) {
    if (broken_) return;
    broken_ = true;
    started_ = false;
    waiting_.clear();
    requests_.clear();
    if (fail_) fail_(why);
}

// Mutter's methods are called on the session's own object, so session_ must be set before this is
// used for it. The portal has one fixed object and is told the session as an argument instead.
AsyncBus::MethodCall RemoteDesktopRoute::call(const char* member) const {
    if (service() == Service::mutter) return {mutterService, session_, mutterSessionInterface, member};
    return {portalService, portalPath, portalInterface, member};
}

void RemoteDesktopRoute::callOrBreak(const char* member, const AsyncBus::Arguments& arguments) {
    // The member's name is copied into the callback, as the reply comes after this method has
    // returned.
    bus_->call(call(member), arguments, callTimeout, [this, what = std::string(member)](Result<sd_bus_message*> reply) {
        if (!reply) broke(what + " failed: " + reply.error().description);
    });
}

void RemoteDesktopRoute::beginMutter() {
    bus_->call({mutterService, "/org/gnome/Mutter/RemoteDesktop", "org.gnome.Mutter.RemoteDesktop", "CreateSession"},
               nullptr, callTimeout, [this](Result<sd_bus_message*> reply) {
                   const char* path = nullptr;
                   if (!reply) return broke("no session: " + reply.error().description);
                   if (sd_bus_message_read(*reply, "o", &path) <= 0 || !path) {
                       return broke("no session: CreateSession answered without one");
                   }
                   // This has to come before call("Start"), which uses session_ as the object
                   // path. The copy is needed too, since `path` points into the reply.
                   session_ = path;
                   bus_->call(call("Start"), nullptr, callTimeout, [this](Result<sd_bus_message*> started) {
                       if (!started) return broke("the session did not start: " + started.error().description);
                       sessionStarted();
                   });
               });
}

void RemoteDesktopRoute::beginPortal() {
    // Responses come as signals on the request's own object; they are told apart by the handle
    // token that ends its path. Listening starts before the first request goes out.
    auto listening = bus_->listen("type='signal',interface='org.freedesktop.portal.Request',member='Response'",
                                  [this](sd_bus_message* response) { heard(response); });
    if (!listening) return broke(listening.error().description);
    // The rule matches the Closed signal of any session, so the path is compared with this route's
    // own. Until a session exists session_ is empty, which no object path equals.
    auto closed = bus_->listen("type='signal',interface='org.freedesktop.portal.Session',member='Closed'",
                               [this](sd_bus_message* signal) {
                                   const char* path = sd_bus_message_get_path(signal);
                                   if (path && path == session_) broke("the portal closed the session");
                               });
    if (!closed) return broke(closed.error().description);
    // The version is asked for before a session is made, because selectDevices() decides by it
    // which options to send.
    auto versionOf = [](sd_bus_message* call) { return sd_bus_message_append(call, "ss", portalInterface, "version"); };
    bus_->call({portalService, portalPath, "org.freedesktop.DBus.Properties", "Get"}, versionOf, callTimeout,
               [this](Result<sd_bus_message*> reply) {
                   if (!reply) return broke("the portal has no remote desktop: " + reply.error().description);
                   // Properties.Get wraps its result in a variant, hence "v" around the "u".
                   if (sd_bus_message_read(*reply, "v", "u", &portalVersion_) <= 0) {
                       return broke("the portal does not say its version");
                   }
                   createPortalSession();
               });
}

void RemoteDesktopRoute::request(const char* member, const std::string& what, std::vector<Option> options,
                                 Answer answered) {
    // The counter makes tokens unique within this route: corvane1 for the first request, corvane2
    // for the next.
    const std::string token = "corvane" + std::to_string(nextToken_++);
    options.insert(options.begin(), Option{"handle_token", token});
    // Recorded before the call goes out, so the entry is there however early the Response arrives.
    requests_[token] = {what, std::move(answered)};
    const std::string name = member;
    bus_->call(
        call(member),
        [session = session_, name, options = std::move(options)](sd_bus_message* message) {
            // CreateSession takes nothing but the options. SelectDevices puts the session's handle
            // in front of them, and Start puts the handle and a parent window, left empty for
            // none.
            int result = 0;
            if (name == "SelectDevices") result = sd_bus_message_append(message, "o", session.c_str());
            if (name == "Start") result = sd_bus_message_append(message, "os", session.c_str(), "");
            return result < 0 ? result : appendOptions(message, options);
        },
        callTimeout,
        [this, token, name](Result<sd_bus_message*> reply) {
            // A good reply only says the request was accepted; its outcome is the Response that
            // heard() receives.
            if (reply) return;
            requests_.erase(token);
            broke(name + " failed: " + reply.error().description);
        });
}

void RemoteDesktopRoute::heard(sd_bus_message* response) {
    const char* signalPath = sd_bus_message_get_path(response);
    const std::string path = signalPath ? signalPath : "";
    // The token is the last part of the path: a path ending in /request/1_42/corvane3 gives
    // corvane3. Without any slash, rfind() gives npos, which wraps to 0 when 1 is added, so the
    // whole string is looked up.
    auto found = requests_.find(path.substr(path.rfind('/') + 1));
    // The match rule names no sender or path, so signals for requests not in the map have to be
    // passed over.
    if (found == requests_.end()) return;
    // The entry is taken out before `answered` runs, because that usually makes the next request,
    // which adds to the same map, or calls broke(), which empties it.
    auto [what, answered] = std::move(found->second);
    requests_.erase(found);
    std::uint32_t code = 2;
    if (sd_bus_message_read(response, "u", &code) <= 0)
        return broke("the portal's answer to " + what + " is unreadable");
    // In a portal Response 0 is success, 1 means the user cancelled, and other codes mean it ended
    // some other way.
    if (code == 1) return broke("the user did not allow " + what);
    if (code != 0) return broke("the portal refused " + what);
    // The results follow the code in the message, so they can only be read after it.
    auto results = stringResults(response);
    if (!results) return broke("the portal's answer to " + what + " is unreadable");
    answered(std::move(*results));
}

void RemoteDesktopRoute::createPortalSession() {
    request("CreateSession", "a remote-desktop session", {{"session_handle_token", std::string("corvane")}},
            [this](Results results) {
                auto handle = results.find("session_handle");
                if (handle == results.end() || handle->second.empty()) return broke("the portal made no session");
                // From here on the Closed listener recognises the session, and later requests
                // carry its handle.
                session_ = handle->second;
                selectDevices();
            });
}

void RemoteDesktopRoute::selectDevices() {
    std::vector<Option> options{{"types", keyboard | pointer}};
    // A version 1 portal gets only `types`, so neither the wish to persist nor a saved token
    // reaches it.
    if (portalVersion_ >= persistSince) {
        options.push_back({"persist_mode", persistUntilRevoked});
        // The loader may be unset, and it may return nothing or an empty token; in each case the
        // request goes out without restore_token.
        if (auto saved = tokens_.load ? tokens_.load() : std::nullopt; saved && !saved->empty()) {
            options.push_back({"restore_token", *saved});
        }
    }
    request("SelectDevices", "the keyboard and the pointer", std::move(options),
            [this](Results) { startPortalSession(); });
}

void RemoteDesktopRoute::startPortalSession() {
    request("Start", "posting keys, clicks and scrolls", {}, [this](Results results) {
        // A restore token is good for a single use, so the one returned here has to replace the
        // one sent in selectDevices().
        if (auto token = results.find("restore_token"); token != results.end() && tokens_.save) {
            tokens_.save(token->second);
        }
        sessionStarted();
    });
}

} // namespace platform::host

} // namespace corvane
