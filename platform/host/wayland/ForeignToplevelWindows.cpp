/*
 * Mirrors the compositor's foreign-toplevel list and sends window requests back to it. Events
 * reach the static callbacks of ForeignToplevelListeners, gather in a window's pending news and
 * become current at its done event, after which the observers are told. The window list is built
 * from current news alone. Requests look a window up by number and are flushed at once; their
 * effect shows through later events. When the list ends or the connection is lost, the windows are
 * dropped and missing_ keeps the reason.
 */
#include "platform/host/wayland/ForeignToplevelWindows.h"

#include "platform/host/wayland/CompositorText.h"

#include <wayland-client.h>

#include "wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace corvane {

namespace platform::host {

namespace {

// Long enough for every real title and app_id; a client's word beyond that is dropped.
constexpr std::size_t longestTitle = 1024;
constexpr std::size_t longestAppId = 256;

} // namespace

// Owned by the owner's toplevels_ through a unique_ptr, so its address stays the same while that
// vector grows; the protocol callbacks get this address as their data.
struct ForeignToplevelWindows::Toplevel {
    ForeignToplevelWindows* owner = nullptr;
    zwlr_foreign_toplevel_handle_v1* handle = nullptr;
    std::uint32_t id = 0;
    // What the compositor said so far, applied at its next "done".
    struct News {
        std::string appId;
        std::string title;
        bool activated = false;
        bool minimized = false;
        bool maximized = false;
        bool fullScreen = false;
        // The outputs it is on, first entered first.
        std::vector<wl_output*> outputs;
    };
    // Not cleared when applied: the compositor sends only what changed, so a done after a new
    // title must still find the old app_id and outputs here.
    News pending;
    News current;
    // Whether its first news are complete (only then is it listed).
    bool known = false;
    // Its stand-in process while it has no app_id (0: none given yet).
    std::int32_t ownStandIn = 0;
    // When it was last activated (0: never since it was listed).
    std::uint64_t activatedAt = 0;

    // Dropping a Toplevel from the list is thus enough to release its proxy, and no callback can
    // then arrive with the freed address.
    ~Toplevel() {
        if (handle) zwlr_foreign_toplevel_handle_v1_destroy(handle);
    }
};

struct ForeignToplevelListeners {
    using Toplevel = ForeignToplevelWindows::Toplevel;

    static void toplevel(void* data, zwlr_foreign_toplevel_manager_v1*, zwlr_foreign_toplevel_handle_v1* handle) {
        auto* self = static_cast<ForeignToplevelWindows*>(data);
        auto toplevel = std::make_unique<Toplevel>();
        toplevel->owner = self;
        toplevel->handle = handle;
        // Numbers are never given twice: past the last one, windows go unlisted (and their handles
        // with this one).
        if (self->lastId_ == UINT32_MAX) return;
        toplevel->id = ++self->lastId_;
        // Added while still handling the event that brought the handle, before its first title,
        // app_id or state is dispatched.
        zwlr_foreign_toplevel_handle_v1_add_listener(handle, &handleListener, toplevel.get());
        self->toplevels_.push_back(std::move(toplevel));
    }

    static void finished(void* data, zwlr_foreign_toplevel_manager_v1*) {
        static_cast<ForeignToplevelWindows*>(data)->finished();
    }

    static void title(void* data, zwlr_foreign_toplevel_handle_v1*, const char* text) {
        static_cast<Toplevel*>(data)->pending.title = compositorText(text, longestTitle);
    }

    static void appId(void* data, zwlr_foreign_toplevel_handle_v1*, const char* text) {
        static_cast<Toplevel*>(data)->pending.appId = compositorText(text, longestAppId);
    }

    static void outputEnter(void* data, zwlr_foreign_toplevel_handle_v1*, wl_output* output) {
        auto& outputs = static_cast<Toplevel*>(data)->pending.outputs;
        // A null output can arrive when its proxy was already destroyed on this side. An output
        // entered twice is kept once, so a single leave removes it.
        if (output && std::find(outputs.begin(), outputs.end(), output) == outputs.end()) outputs.push_back(output);
    }

    static void outputLeave(void* data, zwlr_foreign_toplevel_handle_v1*, wl_output* output) {
        std::erase(static_cast<Toplevel*>(data)->pending.outputs, output);
    }

    static void state(void* data, zwlr_foreign_toplevel_handle_v1*, wl_array* states) {
        auto& news = static_cast<Toplevel*>(data)->pending;
        // Each state event carries the full set, so a state that is not in the array has ended. An
        // empty array clears all four flags.
        news.activated = news.minimized = news.maximized = news.fullScreen = false;
        // The array's size is in bytes: 12 bytes hold 3 states, and an incomplete trailing value
        // is ignored.
        const std::size_t count = states ? states->size / sizeof(std::uint32_t) : 0;
        for (std::size_t index = 0; index < count; ++index) {
            std::uint32_t value = 0;
            std::memcpy(&value, static_cast<const char*>(states->data) + index * sizeof value, sizeof value);
            switch (value) {
            case ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED:
                news.activated = true;
                break;
            case ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_MINIMIZED:
                news.minimized = true;
                break;
            case ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_MAXIMIZED:
                news.maximized = true;
                break;
            case ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_FULLSCREEN:
                news.fullScreen = true;
                break;
            default:
                // A state of a later version.
                break;
            }
        }
    }

    static void done(void* data, zwlr_foreign_toplevel_handle_v1*) {
        auto* toplevel = static_cast<Toplevel*>(data);
        auto* self = toplevel->owner;
        // Compared before current is overwritten, so only a change to activated counts. A done
        // that merely brings a new title to the active window leaves its place in the order alone,
        // while a window whose first news say activated does count.
        const bool nowActivated = toplevel->pending.activated && (!toplevel->known || !toplevel->current.activated);
        toplevel->current = toplevel->pending;
        toplevel->known = true;
        if (nowActivated) toplevel->activatedAt = ++self->activations_;
        self->changed();
    }

    static void closed(void* data, zwlr_foreign_toplevel_handle_v1*) {
        auto* toplevel = static_cast<Toplevel*>(data);
        // The toplevel is destroyed inside this call and must not be touched after it.
        toplevel->owner->closed(toplevel);
    }

    // Does nothing with the parent, but the entry must exist: libwayland aborts when an event
    // arrives for a null listener function.
    static void parent(void*, zwlr_foreign_toplevel_handle_v1*, zwlr_foreign_toplevel_handle_v1*) {}

    // libwayland keeps the pointer to a listener table, not a copy, so both tables need static
    // storage.
    static constexpr zwlr_foreign_toplevel_manager_v1_listener managerListener{.toplevel = toplevel,
                                                                               .finished = finished};
    static constexpr zwlr_foreign_toplevel_handle_v1_listener handleListener{.title = title,
                                                                             .app_id = appId,
                                                                             .output_enter = outputEnter,
                                                                             .output_leave = outputLeave,
                                                                             .state = state,
                                                                             .done = done,
                                                                             .closed = closed,
                                                                             .parent = parent};
};

ForeignToplevelWindows::ForeignToplevelWindows(std::shared_ptr<WaylandConnection> connection)
    : connection_(std::move(connection)) {
    // This and the other early returns leave manager_ null, so available() stays false and
    // unavailableReason() gives the text set here.
    if (!connection_ || !connection_->isConnected()) {
        missing_ = "the Wayland compositor cannot be reached";
        return;
    }
    if (!connection_->offered(interfaceName)) {
        missing_ = "the compositor does not list windows to other programs (it offers no " +
                   std::string(interfaceName) + ")";
        return;
    }
    // As far as both sides know the protocol.
    manager_ = static_cast<zwlr_foreign_toplevel_manager_v1*>(
        connection_->bind(&zwlr_foreign_toplevel_manager_v1_interface,
                          static_cast<std::uint32_t>(zwlr_foreign_toplevel_manager_v1_interface.version)));
    if (!manager_) {
        missing_ = "the compositor's " + std::string(interfaceName) + " cannot be bound";
        return;
    }
    version_ = zwlr_foreign_toplevel_manager_v1_get_version(manager_);
    zwlr_foreign_toplevel_manager_v1_add_listener(manager_, &ForeignToplevelListeners::managerListener, this);
    // The handler can run after this object is gone. The weak pointer then fails to lock, or the
    // flag reads false, and `this` is not touched.
    connection_->onLost([alive = std::weak_ptr<bool>(alive_), this] {
        if (auto living = alive.lock(); living && *living) lost();
    });
    // The compositor lists the windows there already as soon as the list is bound: one round
    // trip at start, as the connection's opening makes, and the first question finds them.
    constexpr double compositorAnswerSeconds = 2.0;
    // Must come after the listener is added, since the callbacks fill toplevels_ during this wait.
    // No observer can be registered yet, so none misses these first changes.
    connection_->roundtrip(compositorAnswerSeconds);
}

ForeignToplevelWindows::~ForeignToplevelWindows() {
    *alive_ = false;
    // Destroys the window handles while the connection is still held, and before their manager
    // goes.
    toplevels_.clear();
    // The compositor answers "stop" with "finished", which no one would hear now: the proxy goes
    // at once, and the compositor's late events to it are dropped.
    if (manager_) {
        zwlr_foreign_toplevel_manager_v1_stop(manager_);
        wl_proxy_destroy(reinterpret_cast<wl_proxy*>(manager_));
    }
    // Sends the queued stop and destroy requests now, as the connection may be shared and live on
    // without anyone else flushing it soon.
    if (connection_) connection_->flush();
}

std::uint32_t ForeignToplevelWindows::abilities() const {
    // These are given even while the list is unavailable; the requests themselves then return
    // false. With nothing bound version_ is 0, which leaves full screen out.
    std::uint32_t abilities = Ability::minimize | Ability::activate | Ability::close;
    if (version_ >= ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_SET_FULLSCREEN_SINCE_VERSION) abilities |= Ability::fullScreen;
    return abilities;
}

// manager_ is tested first because it is set only on a connection that exists; with a null
// connection_ the second test is not reached.
bool ForeignToplevelWindows::available() { return manager_ && connection_->isConnected() && missing_.empty(); }

std::string ForeignToplevelWindows::unavailableReason() { return available() ? std::string() : missing_; }

std::vector<DesktopWindow> ForeignToplevelWindows::windows() {
    std::vector<Toplevel*> listed;
    for (const auto& toplevel : toplevels_) {
        if (toplevel->known) listed.push_back(toplevel.get());
    }
    // The activated window first, then the others by when they were last activated; those never
    // activated last, in the order they came.
    std::stable_sort(listed.begin(), listed.end(), [](const Toplevel* left, const Toplevel* right) {
        if (left->current.activated != right->current.activated) return left->current.activated;
        return left->activatedAt > right->activatedAt;
    });
    std::vector<DesktopWindow> windows;
    windows.reserve(listed.size());
    for (Toplevel* toplevel : listed) {
        const auto& news = toplevel->current;
        DesktopWindow window;
        window.id = toplevel->id;
        window.appId = news.appId;
        window.pid = standInProcess(*toplevel);
        window.title = news.title;
        // Takes the first entered output that has a name; with none the field stays empty.
        for (wl_output* output : news.outputs) {
            window.output = connection_->outputName(output);
            if (!window.output.empty()) break;
        }
        window.focused = news.activated;
        window.minimized = news.minimized;
        window.maximized = news.maximized;
        window.fullScreen = news.fullScreen;
        windows.push_back(std::move(window));
    }
    return windows;
}

// Two windows with app_id "editor" get the same number, and it remains theirs after both close,
// since standIns_ is not pruned. A window without app_id keeps its own number until it names one,
// then moves to that application's. The first number given is DesktopWindow::standInProcesses, as
// the counter starts one below it.
std::int32_t ForeignToplevelWindows::standInProcess(Toplevel& toplevel) {
    // Numbers run out only after a billion applications; the last then stands for the rest.
    auto next = [this] { return lastStandIn_ < INT32_MAX ? ++lastStandIn_ : lastStandIn_; };
    if (toplevel.current.appId.empty()) {
        if (toplevel.ownStandIn == 0) toplevel.ownStandIn = next();
        return toplevel.ownStandIn;
    }
    auto known = standIns_.find(toplevel.current.appId);
    if (known == standIns_.end()) known = standIns_.emplace(toplevel.current.appId, next()).first;
    return known->second;
}

Subscription ForeignToplevelWindows::observeChanges(std::function<void()> observer) {
    // Keys only count up, so the map's order is the order of subscribing, and observers are told
    // in that order.
    const std::uint64_t key = ++lastObserver_;
    observers_.emplace(key, std::move(observer));
    // A subscription may end after this object is destroyed; the flag then turns the removal into
    // nothing.
    return Subscription([alive = std::weak_ptr<bool>(alive_), this, key] {
        if (auto living = alive.lock(); living && *living) observers_.erase(key);
    });
}

void ForeignToplevelWindows::changed() {
    // An observer may end its own or another's subscription while it is told.
    std::vector<std::uint64_t> keys;
    // Keys are copied first and looked up again before each call, so a removed observer is
    // skipped. One added during the round is first told at the next change.
    for (const auto& [key, observer] : observers_) keys.push_back(key);
    for (std::uint64_t key : keys) {
        if (auto observer = observers_.find(key); observer != observers_.end()) observer->second();
    }
}

ForeignToplevelWindows::Toplevel* ForeignToplevelWindows::find(std::uint32_t id) {
    if (!available()) return nullptr;
    for (const auto& toplevel : toplevels_) {
        // A window still waiting for its first done is not found, just as it is not listed, so a
        // request cannot reach it early.
        if (toplevel->id == id && toplevel->known) return toplevel.get();
    }
    return nullptr;
}

// True means the request was sent, not that the window changed: current.minimized moves only with
// the compositor's next done.
bool ForeignToplevelWindows::setMinimized(std::uint32_t id, bool minimized) {
    Toplevel* toplevel = find(id);
    if (!toplevel) return false;
    if (minimized)
        zwlr_foreign_toplevel_handle_v1_set_minimized(toplevel->handle);
    else
        zwlr_foreign_toplevel_handle_v1_unset_minimized(toplevel->handle);
    connection_->flush();
    return true;
}

bool ForeignToplevelWindows::setFullScreen(std::uint32_t id, bool fullScreen) {
    Toplevel* toplevel = find(id);
    // The ability test also keeps the request from going to a compositor whose bound version does
    // not have it, which would be a protocol error.
    if (!toplevel || (abilities() & Ability::fullScreen) == 0) return false;
    // The output the compositor chooses: the one the window is on.
    if (fullScreen)
        zwlr_foreign_toplevel_handle_v1_set_fullscreen(toplevel->handle, nullptr);
    else
        zwlr_foreign_toplevel_handle_v1_unset_fullscreen(toplevel->handle);
    connection_->flush();
    return true;
}

bool ForeignToplevelWindows::activate(std::uint32_t id) {
    Toplevel* toplevel = find(id);
    // The protocol's activate request names a seat, so without one nothing is sent, not even the
    // restore of a minimised window.
    wl_seat* seat = connection_ ? connection_->seat() : nullptr;
    if (!toplevel || !seat) return false;
    // The restore is queued ahead of the activation, and both go out in the one flush.
    if (toplevel->current.minimized) zwlr_foreign_toplevel_handle_v1_unset_minimized(toplevel->handle);
    zwlr_foreign_toplevel_handle_v1_activate(toplevel->handle, seat);
    connection_->flush();
    return true;
}

bool ForeignToplevelWindows::close(std::uint32_t id) {
    Toplevel* toplevel = find(id);
    if (!toplevel) return false;
    // Only asks: the entry stays in the list until the closed event comes, and the client may keep
    // its window open.
    zwlr_foreign_toplevel_handle_v1_close(toplevel->handle);
    connection_->flush();
    return true;
}

void ForeignToplevelWindows::closed(Toplevel* toplevel) {
    // Read before the erase, which frees the toplevel. A window that closes before its first done
    // was never listed, so its going is not announced.
    const bool listed = toplevel->known;
    std::erase_if(toplevels_, [toplevel](const auto& known) { return known.get() == toplevel; });
    if (listed) changed();
}

void ForeignToplevelWindows::finished() {
    // The compositor ended the list: it destroys the manager itself, whose proxy goes now.
    wl_proxy_destroy(reinterpret_cast<wl_proxy*>(manager_));
    // Null keeps the destructor from stopping and destroying the manager a second time, and makes
    // available() false.
    manager_ = nullptr;
    missing_ = "the compositor stopped listing windows";
    const bool hadWindows = !toplevels_.empty();
    // The list is emptied and the reason set before observers are told, so one that asks during
    // the call sees no windows and why.
    toplevels_.clear();
    if (hadWindows) changed();
}

// Runs from the connection's lost handler. manager_ is kept, as its proxy still has to be
// destroyed by the destructor; the text in missing_ is enough to make available() false.
void ForeignToplevelWindows::lost() {
    missing_ = "the connection to the Wayland compositor ended";
    const bool hadWindows = !toplevels_.empty();
    toplevels_.clear();
    if (hadWindows) changed();
}

} // namespace platform::host

} // namespace corvane
