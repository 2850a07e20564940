/*
 * Keeps a local copy of the shell's window and monitor lists and turns requests about a window
 * into calls to the shell. A signal or a new shell leads to ask(), whose answer goes to
 * takeWindows() or takeOutputs(); these build a fresh list aside, compare it with the kept one and
 * tell the observers only when it differs. Windows find their monitor by index through monitors_,
 * which runs parallel to windows_, and monitors find their connector name by position through
 * connectors_, filled by a separate call to mutter. Requests go the other way: request() turns
 * this route's window number back into the shell's and sends the call without waiting for an
 * outcome.
 */
#include "platform/host/gnome/GnomeShellWindows.h"

#include "ZadizezIved/Utf8.h"

#include <systemd/sd-bus.h>

#include <cmath>
#include <set>
#include <string_view>
#include <utility>

namespace corvane {

namespace platform::host {

namespace {

// Frames beyond these are not believed.
constexpr std::int32_t farthest = 1 << 20;
constexpr std::int32_t largest = 1 << 16;

// Valid UTF-8 of at most `maximum` bytes, cut at the start of a character.
std::string boundedText(const char* text, std::size_t maximum) {
    // A field the shell left out arrives here as null and becomes an empty text.
    if (!text) return {};
    std::string_view view(text);
    if (view.size() > maximum) {
        // Steps back while the byte at the cut continues a character. "abc€" is 6 bytes; with a
        // maximum of 4 the cut falls inside the €, moves back to 3, and "abc" is left.
        std::size_t end = maximum;
        while (end > 0 && (static_cast<unsigned char>(view[end]) & 0xC0) == 0x80) --end;
        view = view.substr(0, end);
    }
    return validUtf8(view);
}

std::optional<Rect> boundedFrame(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
    // Both bounds are inclusive. They also keep a position plus a size far inside 32 bits, which
    // the sums in takeOutputs() rely on.
    if (width <= 0 || height <= 0 || width > largest || height > largest) return std::nullopt;
    if (x < -farthest || x > farthest || y < -farthest || y > farthest) return std::nullopt;
    return Rect(x, y, width, height);
}

// A rectangle in whole pixels as the shell takes it; none when it is not one.
struct Pixels {
    std::int32_t x, y, width, height;
};
// Used for frames on their way to the shell, where boundedFrame() serves those coming from it.
std::optional<Pixels> pixels(Rect frame) {
    const double values[] = {frame.origin.x, frame.origin.y, frame.size.width, frame.size.height};
    for (double value : values) {
        // Checked before rounding, since converting a NaN, an infinity or a huge value to a 32-bit
        // integer has no defined result.
        if (!std::isfinite(value) || std::abs(value) > farthest) return std::nullopt;
    }
    Pixels whole{static_cast<std::int32_t>(std::lround(frame.origin.x)),
                 static_cast<std::int32_t>(std::lround(frame.origin.y)),
                 static_cast<std::int32_t>(std::lround(frame.size.width)),
                 static_cast<std::int32_t>(std::lround(frame.size.height))};
    // Tested after rounding, because a small positive size can vanish: a width of 0.4 becomes 0
    // and is refused, while 0.5 becomes 1.
    if (whole.width <= 0 || whole.height <= 0) return std::nullopt;
    return whole;
}

} // namespace

// Held by a shared pointer so that a subscription can keep a weak one and still be ended after the
// route is gone.
struct GnomeShellWindows::Observers {
    std::uint64_t next = 1;
    std::map<std::uint64_t, std::function<void()>> each;
};

// When the bus cannot start, problem_ is set and nothing is subscribed, so the route is settled
// and unavailable from then on. Otherwise the closing ownerChanged() makes the first requests if a
// shell is already known; no signal need come first.
GnomeShellWindows::GnomeShellWindows(std::shared_ptr<GnomeShellBus> bus)
    : bus_(std::move(bus)), observers_(std::make_shared<Observers>()) {
    if (auto started = bus_->start(); !started) {
        problem_ = started.error().description;
        return;
    }
    signals_ = bus_->observeSignals([this](const std::string& member, sd_bus_message* signal) {
        if (member == "WindowsChanged") {
            refreshWindows();
        } else if (member == GnomeShellBus::extensionStateChanged) {
            // Both lists are asked for again because the answers themselves set available_, and so
            // show whether the extension now responds.
            refreshWindows();
            refreshOutputs();
        } else if (member == "MonitorsChanged") {
            refreshOutputs();
        } else if (member == "FocusChanged") {
            std::uint64_t focused = 0;
            // The signal carries only a window number, so the focus is moved at once in the kept
            // list and the full list is fetched afterwards. A signal that cannot be read still
            // causes the fetch.
            if (sd_bus_message_read(signal, "t", &focused) > 0) focusIs(focused);
            refreshWindows();
        }
    });
    owner_ = bus_->observeOwner([this] { ownerChanged(); });
    ownerChanged();
}

GnomeShellWindows::~GnomeShellWindows() = default;

// The same set whether or not the shell answers; available() tells that part.
std::uint32_t GnomeShellWindows::abilities() const {
    return Ability::frames | Ability::minimize | Ability::fullScreen | Ability::activate | Ability::raise |
           Ability::close | Ability::workArea | Ability::stacking;
}

// The order matters: a bus that failed to start comes first, then no reason at all while the route
// is available or still unsettled, then a missing shell. Only a shell that runs but does not
// answer leads to the advice about the extension.
std::string GnomeShellWindows::unavailableReason() {
    if (!problem_.empty() && bus_->owner().empty()) return "GNOME Shell cannot be reached: " + problem_;
    if (available()) return {};
    if (bus_->owner().empty()) return "GNOME Shell is not running on this session bus.";
    return "Turn on Corvane\u2019s GNOME Shell extension: " + bus_->enableCommand();
}

Subscription GnomeShellWindows::observeChanges(std::function<void()> observer) {
    const auto id = observers_->next++;
    observers_->each.emplace(id, std::move(observer));
    // The weak pointer keeps the subscription from prolonging the observers' life, and the count
    // in next gives each observer its own key to erase.
    return Subscription([weak = std::weak_ptr<Observers>(observers_), id] {
        if (auto observers = weak.lock()) observers->each.erase(id);
    });
}

void GnomeShellWindows::changed() {
    // Iterates over a copy, so an observer may add or end subscriptions while it is being called
    // without upsetting the loop.
    auto observers = observers_->each;
    for (const auto& [id, observer] : observers) observer();
}

bool GnomeShellWindows::settled() const {
    return !problem_.empty() || (bus_->ownerKnown() && (bus_->owner().empty() || heard_));
}

void GnomeShellWindows::ownerChanged() {
    // Another shell numbers its windows afresh: what the last one said is gone.
    const bool was = available();
    // Read before the fields are cleared, as is the availability above, so that the comparison at
    // the end sees the old state.
    const bool had = !windows_.empty() || !outputs_.empty();
    available_ = false;
    heard_ = false;
    windows_.clear();
    outputs_.clear();
    // nextId_ is not reset, so a number a caller still holds from the earlier shell does not match
    // a window of the new one.
    ids_.clear();
    if (!bus_->owner().empty()) {
        refreshWindows();
        refreshOutputs();
    }
    if (had || was != available()) changed();
}

// A failure counts as having been heard too. Before the first answer available() is true because
// nothing is settled; if that answer is an error it turns false and the observers are told, while
// a good one leaves it true and is silent here.
void GnomeShellWindows::answered(const Result<sd_bus_message*>& reply) {
    const bool was = available();
    heard_ = true;
    available_ = static_cast<bool>(reply);
    if (was != available()) changed();
}

void GnomeShellWindows::ask(Question& question) {
    // News during an open question only sets a mark: three signals while one call is under way
    // lead to one further call, not three.
    if (question.asked) {
        question.again = true;
        return;
    }
    question.asked = true;
    bus_->call(question.member, nullptr,
               [this, &question, alive = std::weak_ptr<bool>(alive_)](Result<sd_bus_message*> reply) {
                   // Must come first: once the route is gone, both this and question, which is one
                   // of its members, are dangling.
                   if (alive.expired()) return;
                   // Cleared before the ask() below, which would otherwise only mark the question
                   // again and send nothing.
                   question.asked = false;
                   answered(reply);
                   // A failed answer leaves the kept list as it was.
                   if (reply) (this->*question.take)(*reply);
                   if (std::exchange(question.again, false)) ask(question);
               });
}

void GnomeShellWindows::refreshWindows() { ask(windowsQuestion_); }

void GnomeShellWindows::refreshOutputs() { ask(outputsQuestion_); }

// Replaces windows_ only after the whole answer was read; a malformed entry returns early and the
// former list stays. The texts read point into the message, so boundedText() copies them.
void GnomeShellWindows::takeWindows(sd_bus_message* reply) {
    static constexpr const char* entry = "tssssssiiiiiibbbbb";
    if (sd_bus_message_enter_container(reply, 'a', "(tssssssiiiiiibbbbb)") <= 0) return;
    std::vector<DesktopWindow> windows;
    std::vector<std::int32_t> monitors;
    std::set<std::uint64_t> seen;
    while (windows.size() < maximumWindows && sd_bus_message_enter_container(reply, 'r', entry) > 0) {
        std::uint64_t shellId = 0;
        const char* tracked = nullptr;
        const char* sandboxed = nullptr;
        const char* gtk = nullptr;
        const char* wmClass = nullptr;
        const char* instance = nullptr;
        const char* title = nullptr;
        std::int32_t pid = 0, x = 0, y = 0, width = 0, height = 0, monitor = 0;
        // sd-bus writes a D-Bus boolean as an int, so these cannot be bool.
        int focused = 0, minimized = 0, fullScreen = 0, maximized = 0, normal = 0;
        if (sd_bus_message_read(reply, entry, &shellId, &tracked, &sandboxed, &gtk, &wmClass, &instance, &title, &pid,
                                &x, &y, &width, &height, &monitor, &focused, &minimized, &fullScreen, &maximized,
                                &normal) <= 0 ||
            sd_bus_message_exit_container(reply) < 0) {
            return;
        }
        // A number named twice is the shell's mistake: the first stands.
        if (shellId == 0 || !seen.insert(shellId).second) continue;
        DesktopWindow window;
        // A known window keeps its number across refreshes. If the shell names 70 and 71 they get
        // 1 and 2; if it next names 71 and 90, 71 stays 2, 90 gets 3 and the entry for 70 is
        // erased below.
        auto [known, added] = ids_.try_emplace(shellId, nextId_);
        if (added) ++nextId_;
        window.id = known->second;
        // The application: the one the shell tracks the window to (its desktop file), else the
        // sandbox's, the toolkit's, and last the window's own class (a Wayland app_id).
        for (const char* name : {tracked, sandboxed, gtk, wmClass}) {
            window.appId = boundedText(name, maximumText);
            if (!window.appId.empty()) break;
        }
        window.instance = boundedText(instance, maximumText);
        window.title = boundedText(title, maximumText);
        // The shell reads a Wayland client's process from its connection and an X11 client's
        // from the X server, never from what the window claims.
        window.pid = pid > 0 ? pid : 0;
        window.processConfirmed = window.pid > 0;
        // A frame out of bounds is left empty, but the window stays in the list.
        window.frame = boundedFrame(x, y, width, height);
        // Added only for entries that were not skipped, which keeps the indexes equal to those of
        // windows.
        monitors.push_back(monitor);
        window.focused = focused != 0;
        window.minimized = minimized != 0;
        window.fullScreen = fullScreen != 0;
        window.maximized = maximized != 0;
        window.normal = normal != 0;
        windows.push_back(std::move(window));
    }
    // Windows gone keep no number: a number is never given to another window.
    for (auto it = ids_.begin(); it != ids_.end();) {
        it = seen.count(it->first) ? std::next(it) : ids_.erase(it);
    }
    // Stored before the naming, which reads it, and even when the windows turn out equal. The
    // names must be in place before the comparison, as the kept windows already carry theirs.
    monitors_ = std::move(monitors);
    nameWindowsOutputs(windows);
    if (windows == windows_) return;
    windows_ = std::move(windows);
    changed();
}

void GnomeShellWindows::nameWindowsOutputs(std::vector<DesktopWindow>& windows) const {
    for (std::size_t index = 0; index < windows.size() && index < monitors_.size(); ++index) {
        const auto monitor = monitors_[index];
        // With two outputs, monitor -1 or 2 matches none and the window's output name becomes
        // empty.
        const bool known = monitor >= 0 && static_cast<std::size_t>(monitor) < outputs_.size();
        windows[index].output = known ? outputs_[static_cast<std::size_t>(monitor)].name : std::string();
    }
}

// Goes to mutter itself and not through ask(), so a failure here does not touch available_.
void GnomeShellWindows::nameOutputs() {
    bus_->callShell({"org.gnome.Mutter.DisplayConfig", "/org/gnome/Mutter/DisplayConfig",
                     "org.gnome.Mutter.DisplayConfig", "GetCurrentState"},
                    nullptr, [this, alive = std::weak_ptr<bool>(alive_)](Result<sd_bus_message*> reply) {
                        // Without it the monitors stay unnamed, which only leaves their work areas
                        // unmatched to the screens.
                        if (!alive.expired() && reply) takeOutputNames(*reply);
                    });
}

void GnomeShellWindows::takeOutputNames(sd_bus_message* reply) {
    std::uint32_t serial = 0;
    if (sd_bus_message_read(reply, "u", &serial) <= 0) return;
    // The message can only be read in order, so the physical monitors are passed over to reach the
    // logical ones, which carry the positions.
    if (sd_bus_message_skip(reply, "a((ssss)a(siiddada{sv})a{sv})") < 0) return;
    if (sd_bus_message_enter_container(reply, 'a', "(iiduba(ssss)a{sv})") <= 0) return;
    std::map<std::pair<std::int32_t, std::int32_t>, std::string> connectors;
    while (connectors.size() < maximumOutputs && sd_bus_message_enter_container(reply, 'r', "iiduba(ssss)a{sv}") > 0) {
        std::int32_t x = 0, y = 0;
        double scale = 1;
        std::uint32_t transform = 0;
        int primary = 0;
        if (sd_bus_message_read(reply, "iidub", &x, &y, &scale, &transform, &primary) <= 0) return;
        if (sd_bus_message_enter_container(reply, 'a', "(ssss)") <= 0) return;
        std::string first;
        while (sd_bus_message_enter_container(reply, 'r', "ssss") > 0) {
            const char* connector = nullptr;
            const char* vendor = nullptr;
            const char* product = nullptr;
            const char* serialNumber = nullptr;
            if (sd_bus_message_read(reply, "ssss", &connector, &vendor, &product, &serialNumber) <= 0) return;
            // Mirrored monitors share one logical monitor; the first connector with a name stands
            // for them all.
            if (first.empty()) first = boundedText(connector, 64);
            if (sd_bus_message_exit_container(reply) < 0) return;
        }
        // Leaves the monitor array, passes over the properties and leaves the entry, in that
        // order; the next entry cannot be entered before.
        if (sd_bus_message_exit_container(reply) < 0 || sd_bus_message_skip(reply, "a{sv}") < 0 ||
            sd_bus_message_exit_container(reply) < 0) {
            return;
        }
        if (!first.empty()) connectors.emplace(std::pair{x, y}, std::move(first));
    }
    // Kept beyond this call, so that takeOutputs() can name a fresh list at once, before mutter
    // answers again.
    connectors_ = std::move(connectors);
    auto outputs = outputs_;
    for (auto& output : outputs) {
        // The origins were made from whole numbers, so the cast gives back the exact key: a
        // monitor at 1920, 0 is looked up as {1920, 0}.
        const auto found = connectors_.find(
            {static_cast<std::int32_t>(output.frame.origin.x), static_cast<std::int32_t>(output.frame.origin.y)});
        output.name = found == connectors_.end() ? std::string() : found->second;
    }
    if (outputs == outputs_) return;
    outputs_ = std::move(outputs);
    nameWindowsOutputs(windows_);
    changed();
}

void GnomeShellWindows::takeOutputs(sd_bus_message* reply) {
    static constexpr const char* entry = "iiiiiiiii";
    if (sd_bus_message_enter_container(reply, 'a', "(iiiiiiiii)") <= 0) return;
    std::vector<DesktopOutput> outputs;
    while (outputs.size() < maximumOutputs && sd_bus_message_enter_container(reply, 'r', entry) > 0) {
        std::int32_t index = 0, x = 0, y = 0, width = 0, height = 0, usableX = 0, usableY = 0, usableWidth = 0,
                     usableHeight = 0;
        if (sd_bus_message_read(reply, entry, &index, &x, &y, &width, &height, &usableX, &usableY, &usableWidth,
                                &usableHeight) <= 0 ||
            sd_bus_message_exit_container(reply) < 0) {
            return;
        }
        const auto frame = boundedFrame(x, y, width, height);
        // The usable part lies within the monitor, else it is the whole monitor.
        auto usable = boundedFrame(usableX, usableY, usableWidth, usableHeight);
        if (!frame) continue;
        // The sums are reached only when both frames passed boundedFrame(), so they cannot
        // overflow.
        if (!usable || usableX < x || usableY < y || usableX + usableWidth > x + width ||
            usableY + usableHeight > y + height) {
            usable = frame;
        }
        const auto named = connectors_.find({x, y});
        outputs.push_back({named == connectors_.end() ? std::string() : named->second, *frame, *usable});
    }
    // The connectors may have changed with the monitors.
    nameOutputs();
    // The names were requested before this return, since a connector can change while the frames
    // stay equal.
    if (outputs == outputs_) return;
    outputs_ = std::move(outputs);
    nameWindowsOutputs(windows_);
    changed();
}

void GnomeShellWindows::focusIs(std::uint64_t shellId) {
    const auto known = ids_.find(shellId);
    // Window numbers start at 1, so 0 matches none: when the shell focuses something not in the
    // list, every kept window loses its focus mark.
    const std::uint32_t id = known == ids_.end() ? 0 : known->second;
    bool any = false;
    for (auto& window : windows_) {
        const bool focused = window.id == id;
        any = any || window.focused != focused;
        window.focused = focused;
    }
    if (any) changed();
}

std::optional<std::uint64_t> GnomeShellWindows::shellId(std::uint32_t id) const {
    // ids_ is keyed by the shell's number, so this direction needs a walk through the values.
    for (const auto& [shell, ours] : ids_) {
        if (ours == id) return shell;
    }
    return std::nullopt;
}

// True means only that the call was handed to the bus; no answer is listened for. It tests
// available_ and not available(), so nothing is sent before the shell has given a good answer.
bool GnomeShellWindows::request(std::uint32_t id, const char* member, const std::function<int(sd_bus_message*)>& more) {
    const auto shell = shellId(id);
    if (!available_ || !shell) return false;
    bus_->call(
        member,
        [shell = *shell, more](sd_bus_message* call) {
            // The window number is the first argument of each such call, and more adds the rest;
            // an empty more adds nothing.
            const int result = sd_bus_message_append(call, "t", shell);
            return result < 0 || !more ? result : more(call);
        },
        nullptr);
    return true;
}

bool GnomeShellWindows::setFrame(std::uint32_t id, Rect frame) {
    const auto whole = pixels(frame);
    if (!whole) return false;
    return request(id, "MoveResize", [whole = *whole](sd_bus_message* call) {
        return sd_bus_message_append(call, "iiii", whole.x, whole.y, whole.width, whole.height);
    });
}

bool GnomeShellWindows::setMinimized(std::uint32_t id, bool minimized) {
    return request(id, "SetMinimized",
                   [minimized](sd_bus_message* call) { return sd_bus_message_append(call, "b", int(minimized)); });
}

bool GnomeShellWindows::setFullScreen(std::uint32_t id, bool fullScreen) {
    return request(id, "SetFullscreen",
                   [fullScreen](sd_bus_message* call) { return sd_bus_message_append(call, "b", int(fullScreen)); });
}

bool GnomeShellWindows::activate(std::uint32_t id) { return request(id, "Activate", nullptr); }

bool GnomeShellWindows::raise(std::uint32_t id) { return request(id, "Raise", nullptr); }

bool GnomeShellWindows::close(std::uint32_t id) { return request(id, "Close", nullptr); }

} // namespace platform::host

} // namespace corvane
