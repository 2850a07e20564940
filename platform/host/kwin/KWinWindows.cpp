/*
 * Mirrors KWin's windows, focus and outputs from JSON reports and sends window requests back over
 * the same D-Bus object. Startup is a chain of callbacks: serve the object, watch KWin's name, own
 * our name, find KWin's connection, then load and run the script. From there served() passes each
 * Report to takeReport(), which updates the maps and notifies observers, and parks each Next until
 * request() has something queued or the idle timer fires. The public setters all end in request(),
 * so they work only after a full window list has made available() true.
 */
#include "platform/host/kwin/KWinWindows.h"

#include "ZadizezIved/Utf8.h"

#include <systemd/sd-bus.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace corvane {

namespace platform::host {

namespace {

using nlohmann::json;

constexpr const char* kwinService = "org.kde.KWin";
constexpr const char* accessDenied = "org.freedesktop.DBus.Error.AccessDenied";
constexpr const char* invalidArgs = "org.freedesktop.DBus.Error.InvalidArgs";
constexpr const char* unknownMethod = "org.freedesktop.DBus.Error.UnknownMethod";
// Coordinates and sizes beyond this are no desktop's.
constexpr double maximumCoordinate = 1e6;
// A longer handle is rejected, never cut, because a shortened one would no longer match the
// script's own.
constexpr std::size_t maximumHandleBytes = 64;

// Empty when the key is missing or is not a string. With the limit of 1024 bytes, a three-byte
// character that starts at byte 1023 has a continuation byte at 1024, so the end steps back to
// 1023 and the character is dropped whole.
std::string textOf(const json& object, const char* key) {
    auto found = object.find(key);
    if (found == object.end() || !found->is_string()) return {};
    const auto& text = found->get_ref<const std::string&>();
    // Cut where a character begins, so that a long text loses whole characters only.
    std::size_t end = std::min(text.size(), KWinWindows::maximumTextBytes);
    while (end > 0 && end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return validUtf8(std::string_view(text).substr(0, end));
}

// Only a JSON true counts; a missing key, a number or a string reads as false.
bool flagOf(const json& object, const char* key) {
    auto found = object.find(key);
    return found != object.end() && found->is_boolean() && found->get<bool>();
}

// A value outside the range is treated as missing, not clamped to the nearest limit.
std::optional<double> numberOf(const json& object, const char* key, double lowest, double highest) {
    auto found = object.find(key);
    if (found == object.end() || !found->is_number()) return std::nullopt;
    const double value = found->get<double>();
    if (!std::isfinite(value) || value < lowest || value > highest) return std::nullopt;
    return value;
}

// Reads [x, y, width, height]. Positions may be negative but sizes may not: [-1920, 0, 1920, 1080]
// is accepted, [0, 0, -1, 1080] is not.
std::optional<Rect> rectOf(const json& list) {
    if (!list.is_array() || list.size() != 4) return std::nullopt;
    double values[4];
    for (std::size_t index = 0; index < 4; ++index) {
        if (!list[index].is_number()) return std::nullopt;
        values[index] = list[index].get<double>();
        const double lowest = index < 2 ? -maximumCoordinate : 0;
        if (!std::isfinite(values[index]) || values[index] < lowest || values[index] > maximumCoordinate)
            return std::nullopt;
    }
    return Rect{values[0], values[1], values[2], values[3]};
}

// The script's handle of a window (KWin's internalId), when it is one.
std::optional<std::string> handleOf(const json& value) {
    if (!value.is_string()) return std::nullopt;
    const auto& handle = value.get_ref<const std::string&>();
    // The UTF-8 check matters later as well: request() puts the handle into JSON, and dumping
    // invalid UTF-8 throws.
    if (handle.empty() || handle.size() > maximumHandleBytes || !isValidUtf8(handle)) return std::nullopt;
    return handle;
}

} // namespace

KWinWindows::KWinWindows(std::shared_ptr<AsyncBus> bus, Scheduler& scheduler, Options options,
                         std::function<void(std::string_view)> log)
    : bus_(std::move(bus)), scheduler_(scheduler), options_(std::move(options)), log_(std::move(log)) {
    // Kept last, since start() may already fail and log, which needs log_ and the other members in
    // place.
    start();
}

KWinWindows::~KWinWindows() {
    *alive_ = false;
    idleAnswer_.cancel();
    // The parked call gets an empty list before the object is withdrawn, so that the script is not
    // left waiting for a reply.
    if (waiting_) bus_->reply(*waiting_, [](sd_bus_message* m) { return sd_bus_message_append(m, "s", "[]"); });
    if (served_) bus_->stopServing(*served_);
    // Sent at once on a connection that is up; nothing waits for the answer.
    if (scriptLoaded_) {
        bus_->call(
            {kwinService, "/Scripting", "org.kde.kwin.Scripting", "unloadScript"},
            [](sd_bus_message* m) { return sd_bus_message_append(m, "s", pluginName); }, options_.callTimeoutSeconds,
            nullptr);
    }
}

// The set is fixed and does not depend on the script running; whether requests are accepted right
// now is what available() tells.
std::uint32_t KWinWindows::abilities() const {
    return Ability::frames | Ability::minimize | Ability::fullScreen | Ability::activate | Ability::raise |
           Ability::close | Ability::workArea | Ability::stacking;
}

// Both conditions change together in a full "windows" report. Loading and running the script is
// not enough, and neither is a report of a single window or of the focus.
bool KWinWindows::available() { return reported_ && problem_.empty(); }

std::string KWinWindows::unavailableReason() { return available() ? std::string{} : problem_; }

void KWinWindows::fail(std::string why) {
    // Compared before the members are overwritten. The same failure repeated while already
    // unavailable is not logged again, though the observers are still told.
    const bool changedState = problem_ != why || reported_;
    problem_ = std::move(why);
    reported_ = false;
    if (changedState && log_) log_("KWin windows: " + problem_);
    changed();
}

void KWinWindows::start() {
    std::weak_ptr<bool> alive = alive_;
    // The order matters: the object is served before our name is requested and the script loaded,
    // so its first call finds a handler. The owner watch is set up before the owner is asked for,
    // so that a change in between is not missed.
    auto serving = bus_->serve(objectPath, [this, alive](const AsyncBus::IncomingCall& call) {
        if (alive.lock()) served(call);
    });
    if (!serving) return fail("The session bus cannot be reached: " + serving.error().description);
    served_ = *serving;
    // KWin's connection, the only one whose calls are believed, as the bus says who owns its name.
    const std::string rule = std::string(
                                 "type='signal',sender='org.freedesktop.DBus',interface='org.freedesktop.DBus',"
                                 "member='NameOwnerChanged',arg0='") +
                             kwinService + "'";
    auto listened = bus_->listen(rule, [this, alive](sd_bus_message* signal) {
        if (!alive.lock()) return;
        const char* name = nullptr;
        const char* before = nullptr;
        const char* after = nullptr;
        if (sd_bus_message_read(signal, "sss", &name, &before, &after) < 0 || !after) return;
        // The signal carries the name, its old owner and its new one; an empty new owner means
        // that KWin has left the bus.
        kwinOwner_ = after;
        if (kwinOwner_.empty()) {
            scriptLoaded_ = false;
            windows_.clear();
            // The numbers are forgotten but nextId_ runs on, so an id a caller kept from before
            // does not come to mean a window of the next KWin.
            ids_.clear();
            outputs_.clear();
            activeHandle_.clear();
            return fail("KWin is not running (nothing owns org.kde.KWin on the session bus).");
        }
        // A new KWin has no script of ours yet. Until our own name is granted only the owner is
        // noted, and the request below does the loading.
        if (nameOwned_) loadScript();
    });
    if (!listened) return fail("The session bus cannot be reached: " + listened.error().description);
    bus_->requestName(busName, [this, alive](Status owned) {
        if (!alive.lock()) return;
        if (!owned) return fail(owned.error().description + ": is another Corvane running?");
        nameOwned_ = true;
        // The signal tells only of changes, so a KWin that was already running has to be asked
        // for.
        bus_->call(
            {"org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetNameOwner"},
            [](sd_bus_message* m) { return sd_bus_message_append(m, "s", kwinService); }, options_.callTimeoutSeconds,
            [this, alive](Result<sd_bus_message*> reply) {
                if (!alive.lock()) return;
                const char* owner = nullptr;
                if (!reply || sd_bus_message_read(*reply, "s", &owner) < 0 || !owner || !*owner)
                    return fail("KWin is not running (nothing owns org.kde.KWin on the session bus).");
                kwinOwner_ = owner;
                loadScript();
            });
    });
}

void KWinWindows::loadScript() {
    std::weak_ptr<bool> alive = alive_;
    // A script of an earlier run (one that ended without unloading it) goes first: KWin loads a
    // plugin name once.
    bus_->call(
        {kwinService, "/Scripting", "org.kde.kwin.Scripting", "unloadScript"},
        [](sd_bus_message* m) { return sd_bus_message_append(m, "s", pluginName); }, options_.callTimeoutSeconds,
        [this, alive](Result<sd_bus_message*>) {
            // The result of the unload is ignored on purpose: having nothing to unload is the
            // usual case.
            if (!alive.lock()) return;
            const std::string script = options_.script.string();
            bus_->call(
                {kwinService, "/Scripting", "org.kde.kwin.Scripting", "loadScript"},
                [script](sd_bus_message* m) { return sd_bus_message_append(m, "ss", script.c_str(), pluginName); },
                options_.callTimeoutSeconds,
                [this, alive, script](Result<sd_bus_message*> reply) {
                    if (!alive.lock()) return;
                    std::int32_t id = -1;
                    if (!reply) return fail("KWin did not load its script: " + reply.error().description);
                    // A negative id is treated as a refusal even though the call itself succeeded.
                    if (sd_bus_message_read(*reply, "i", &id) < 0 || id < 0)
                        return fail("KWin did not load the script " + script + ".");
                    // Set before the script runs, so that the destructor unloads it even when
                    // running it fails.
                    scriptLoaded_ = true;
                    runScript(id, true);
                });
        });
}

// Tries the KWin 6 path first and, on any error, the KWin 5 path once: for id 3 that is
// /Scripting/Script3, then /3. Only the second error is reported, and passing false ends the
// recursion. Success changes nothing here, since availability waits for the first full report.
void KWinWindows::runScript(std::int32_t scriptId, bool kwin6Path) {
    std::weak_ptr<bool> alive = alive_;
    // KWin 6 serves a loaded script at /Scripting/Script<id>, KWin 5 at /<id>.
    const std::string path = kwin6Path ? "/Scripting/Script" + std::to_string(scriptId)
                                       : "/" + std::to_string(scriptId);
    bus_->call({kwinService, path, "org.kde.kwin.Script", "run"}, nullptr, options_.callTimeoutSeconds,
               [this, alive, scriptId, kwin6Path](Result<sd_bus_message*> reply) {
                   if (!alive.lock() || reply) return;
                   if (kwin6Path) return runScript(scriptId, false);
                   fail("KWin did not run its script: " + reply.error().description);
               });
}

void KWinWindows::served(const AsyncBus::IncomingCall& call) {
    // The sender is checked before anything in the message is read. While no owner is known every
    // call is refused; without the empty test, a call with no sender would match the empty owner.
    if (kwinOwner_.empty() || call.sender != kwinOwner_) {
        return bus_->refuse(call, accessDenied, "Only KWin talks to this object.");
    }
    // D-Bus lets a caller leave out the interface, so an empty one is accepted.
    if (call.interface != interfaceName && !call.interface.empty()) {
        return bus_->refuse(call, unknownMethod, "No such interface.");
    }
    if (call.member == "Report") {
        const char* text = nullptr;
        if (sd_bus_message_read(call.message.get(), "s", &text) < 0 || !text || !takeReport(text)) {
            return bus_->refuse(call, invalidArgs, "The report is not one this program reads.");
        }
        return bus_->reply(call, nullptr);
    }
    if (call.member == "Next") {
        // One call waits at most: an earlier one is answered with nothing.
        if (waiting_) bus_->reply(*waiting_, [](sd_bus_message* m) { return sd_bus_message_append(m, "s", "[]"); });
        // The call is kept so that it can be answered later, from request() or from the timer. The
        // old timer is cancelled first, or it would cut the new call's wait short.
        waiting_ = call;
        idleAnswer_.cancel();
        // Requests that piled up between two calls go out at once, without starting the timer.
        if (!queued_.empty()) return answerWaiting();
        std::weak_ptr<bool> alive = alive_;
        idleAnswer_ = scheduler_.after(options_.idleAnswerSeconds, [this, alive] {
            if (alive.lock()) answerWaiting();
        });
        return;
    }
    bus_->refuse(call, unknownMethod, "No such method.");
}

void KWinWindows::answerWaiting() {
    // With no call parked the queue stays as it is, and the next Next collects it.
    if (!waiting_) return;
    idleAnswer_.cancel();
    std::string requests = "[";
    // The entries are already JSON text, so they are only joined: two refreshes give
    // [{"op":"list"},{"op":"list"}], and an empty queue gives [].
    for (std::size_t index = 0; index < queued_.size(); ++index) requests += (index ? "," : "") + queued_[index];
    requests += "]";
    queued_.clear();
    bus_->reply(*waiting_, [requests](sd_bus_message* m) { return sd_bus_message_append(m, "s", requests.c_str()); });
    // Forgetting the call keeps it from being answered twice, by the timer or by the next request.
    waiting_.reset();
    ++answeredCalls_;
}

// Queues one operation and sends it at once if a call is parked. True means only that it was
// queued; its effect shows in a later report. It is false for an unknown window, while
// unavailable, or when the queue is full. `extra` is the inside of a JSON object, without braces.
bool KWinWindows::request(std::uint32_t id, std::string op, std::string extra) {
    std::string handle;
    if (op != "list") {
        auto found = windows_.find(id);
        if (found == windows_.end()) return false;
        handle = found->second.handle;
    }
    if (!available() || queued_.size() >= maximumQueuedRequests) return false;
    json request{{"op", std::move(op)}};
    if (!handle.empty()) request["id"] = handle;
    std::string text = request.dump();
    // The closing brace is dropped and the extra members are spliced in:
    // {"id":"a","op":"minimize"} with "value":true becomes
    // {"id":"a","op":"minimize","value":true}.
    if (!extra.empty()) text = text.substr(0, text.size() - 1) + "," + extra + "}";
    queued_.push_back(std::move(text));
    answerWaiting();
    return true;
}

// The list needs no window; 0 is free to stand for none because numbering starts at 1. Before the
// first full report this does nothing.
void KWinWindows::refresh() { request(0, "list", {}); }

bool KWinWindows::setFrame(std::uint32_t id, Rect frame) {
    const double values[] = {frame.origin.x, frame.origin.y, frame.size.width, frame.size.height};
    for (double value : values) {
        // Checked before rounding, because lround has no defined result for NaN or for values too
        // large for a long.
        if (!std::isfinite(value) || std::abs(value) > maximumCoordinate) return false;
    }
    if (frame.size.width < 1 || frame.size.height < 1) return false;
    // KWin takes whole logical pixels.
    const json extra{{"x", std::lround(frame.origin.x)},
                     {"y", std::lround(frame.origin.y)},
                     {"width", std::lround(frame.size.width)},
                     {"height", std::lround(frame.size.height)}};
    const std::string text = extra.dump();
    // The outer braces are cut off to leave the bare members that request() splices in.
    return request(id, "frame", text.substr(1, text.size() - 2));
}

bool KWinWindows::setMinimized(std::uint32_t id, bool minimized) {
    return request(id, "minimize", minimized ? "\"value\":true" : "\"value\":false");
}

bool KWinWindows::setFullScreen(std::uint32_t id, bool full) {
    return request(id, "fullScreen", full ? "\"value\":true" : "\"value\":false");
}

bool KWinWindows::activate(std::uint32_t id) { return request(id, "activate", {}); }

bool KWinWindows::raise(std::uint32_t id) { return request(id, "raise", {}); }

bool KWinWindows::close(std::uint32_t id) { return request(id, "close", {}); }

namespace {

// A window as read from a report, before adopt() has given it a number.
struct ReadWindow {
    std::string handle;
    DesktopWindow window;
    double stackingOrder = 0;
};

// Only a usable "id" is required. Any other field that is missing or out of range keeps its
// default, so one odd value does not reject the window.
std::optional<ReadWindow> windowFrom(const json& object) {
    if (!object.is_object()) return std::nullopt;
    auto id = object.find("id");
    if (id == object.end()) return std::nullopt;
    auto handle = handleOf(*id);
    if (!handle) return std::nullopt;
    ReadWindow read;
    read.handle = *handle;
    DesktopWindow& window = read.window;
    const std::string desktopFileName = textOf(object, "desktopFileName");
    // The desktop file name is preferred as the application's id, with the window class as the
    // fallback.
    window.appId = desktopFileName.empty() ? textOf(object, "resourceClass") : desktopFileName;
    window.title = textOf(object, "caption");
    // JSON numbers are read as doubles, so a fraction such as 12.5 has to be ruled out before the
    // cast.
    if (auto pid = numberOf(object, "pid", 1, std::numeric_limits<std::int32_t>::max());
        pid && *pid == std::floor(*pid)) {
        window.pid = static_cast<std::int32_t>(*pid);
        // KWin reads a Wayland client's process from its connection; an X11 window's is its word.
        window.processConfirmed = !flagOf(object, "x11");
    }
    auto x = numberOf(object, "x", -maximumCoordinate, maximumCoordinate);
    auto y = numberOf(object, "y", -maximumCoordinate, maximumCoordinate);
    auto width = numberOf(object, "width", 0, maximumCoordinate);
    auto height = numberOf(object, "height", 0, maximumCoordinate);
    // The frame is all or nothing: one bad coordinate leaves the default instead of a mixture.
    if (x && y && width && height) window.frame = Rect{*x, *y, *width, *height};
    window.output = textOf(object, "output");
    window.minimized = flagOf(object, "minimized");
    window.fullScreen = flagOf(object, "fullScreen");
    window.normal = flagOf(object, "normalWindow");
    read.stackingOrder = numberOf(object, "stackingOrder", -1e9, 1e9).value_or(0);
    return read;
}

} // namespace

bool KWinWindows::takeReport(std::string_view text) {
    if (text.size() > maximumReportBytes) return false;
    // The last argument turns exceptions off; malformed text gives a discarded value, which the
    // object test below rejects.
    const json report = json::parse(text, nullptr, false);
    if (!report.is_object()) return false;
    const std::string kind = textOf(report, "kind");
    // Stores a window under the number its handle already has, or under a new one. The whole entry
    // is replaced, so a field the report leaves out falls back to its default.
    auto adopt = [this](ReadWindow read) {
        auto known = ids_.find(read.handle);
        std::uint32_t id = 0;
        if (known != ids_.end()) {
            id = known->second;
        } else {
            // The limit stops only new handles; known windows are still updated when the table is
            // full. The report still counts as accepted.
            if (windows_.size() >= maximumWindows) return;
            id = nextId_++;
            ids_.emplace(read.handle, id);
        }
        read.window.id = id;
        windows_[id] = Known{std::move(read.window), read.handle, read.stackingOrder};
    };
    if (kind == "windows") {
        auto list = report.find("windows");
        if (list == report.end() || !list->is_array() || list->size() > maximumWindows) return false;
        // Everything is read into locals first. A bad window or output late in the list then
        // rejects the report with the current state untouched.
        std::vector<ReadWindow> read;
        for (const auto& item : *list) {
            auto window = windowFrom(item);
            if (!window) return false;
            read.push_back(std::move(*window));
        }
        // Outputs may be left out, but the list is replaced either way, so leaving them out
        // empties it.
        std::vector<DesktopOutput> outputs;
        if (auto given = report.find("outputs"); given != report.end()) {
            if (!given->is_array() || given->size() > maximumOutputs) return false;
            for (const auto& item : *given) {
                if (!item.is_object() || !item.contains("frame") || !item.contains("usable")) return false;
                auto frame = rectOf(item["frame"]);
                auto usable = rectOf(item["usable"]);
                if (!frame || !usable) return false;
                outputs.push_back(DesktopOutput{textOf(item, "name"), *frame, *usable});
            }
        }
        // The list is the whole truth: windows not in it are gone, and their numbers with them.
        windows_.clear();
        // Surviving handles keep their numbers. With a=1 and b=2 known, a list of b and c keeps
        // b=2, drops a, and gives c the next new number, 3.
        std::map<std::string, std::uint32_t> kept;
        for (auto& window : read) {
            if (auto known = ids_.find(window.handle); known != ids_.end()) kept.insert(*known);
        }
        ids_ = std::move(kept);
        for (auto& window : read) adopt(std::move(window));
        outputs_ = std::move(outputs);
        // A report without "active" keeps the focus as it was; one with null or an unusable handle
        // clears it.
        if (auto active = report.find("active"); active != report.end()) activeHandle_ = handleOf(*active).value_or("");
        reported_ = true;
        problem_.clear();
    } else if (kind == "window") {
        auto given = report.find("window");
        if (given == report.end()) return false;
        auto window = windowFrom(*given);
        if (!window) return false;
        // Updates or adds this one window and leaves the others alone.
        adopt(std::move(*window));
    } else if (kind == "active") {
        auto active = report.find("active");
        if (active == report.end()) return false;
        activeHandle_ = handleOf(*active).value_or("");
    } else {
        return false;
    }
    // Reached only by accepted reports, once all the state is in place, so an observer that calls
    // windows() sees the new list.
    changed();
    return true;
}

std::vector<DesktopWindow> KWinWindows::windows() {
    std::vector<const Known*> ordered;
    // Collected in order of id, which the stable sort keeps for equal stacking orders. Ids 1, 2, 3
    // with orders 0, 2, 1 come out as 2, 3, 1.
    for (const auto& [id, known] : windows_) ordered.push_back(&known);
    // Front to back: KWin counts its stacking order from the bottom.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const Known* a, const Known* b) { return a->stackingOrder > b->stackingOrder; });
    std::vector<DesktopWindow> result;
    result.reserve(ordered.size());
    for (const Known* known : ordered) {
        result.push_back(known->window);
        // Focus is worked out here and not stored, so a focus report needs to change only
        // activeHandle_. If that handle is not in the table, no window is focused.
        result.back().focused = !activeHandle_.empty() && known->handle == activeHandle_;
    }
    return result;
}

std::vector<DesktopOutput> KWinWindows::outputs() { return outputs_; }

Subscription KWinWindows::observeChanges(std::function<void()> observer) {
    const std::uint64_t id = nextObserver_++;
    observers_.emplace(id, std::move(observer));
    std::weak_ptr<bool> alive = alive_;
    return Subscription([this, alive, id] {
        // A subscription may outlive this object, and then there is nothing left to erase from.
        if (alive.lock()) observers_.erase(id);
    });
}

void KWinWindows::changed() {
    // A copy: an observer may end its subscription from within.
    auto observers = observers_;
    // An observer removed during the round is still in the copy and gets this call if its turn is
    // yet to come; one added during it waits for the next change.
    for (auto& [id, observer] : observers) {
        if (observer) observer();
    }
}

} // namespace platform::host

} // namespace corvane
