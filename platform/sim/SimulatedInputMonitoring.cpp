/*
 * Delivers simulated key, pressure and mouse events to callbacks through the desktop's main queue.
 * Recipients are chosen twice: when the event is raised, by enabled taps or the frontmost
 * application, and again when the queued task runs, since a tap or monitor may be gone by then.
 * Queued tasks and subscriptions hold only weak references to tap states and monitor tables, so
 * they do nothing once those are destroyed. A tap lives as long as the Tap object handed out, a
 * monitor until its subscription's action erases it.
 */
#include "platform/sim/SimulatedInputMonitoring.h"

#include "platform/sim/SimulatedDesktop.h"

#include <algorithm>

namespace corvane {

namespace platform::sim {

// Owned by the Tap and watched weakly by taps_ and queued notifications. The `installed` flag is
// needed because a running notification or a list from liveTaps() can keep the state alive after
// its Tap is destroyed.
struct SimulatedInputMonitoring::TapState {
    KeyDownCallback callback;
    bool enabled = true;
    bool installed = true;
};

class SimulatedInputMonitoring::Tap final : public EventTap {
public:
    explicit Tap(std::shared_ptr<TapState> state) : state_(std::move(state)) {}
    ~Tap() override { state_->installed = false; }
    Tap(const Tap&) = delete;
    Tap& operator=(const Tap&) = delete;

    void setEnabled(bool enabled) override { state_->enabled = enabled; }
    bool isEnabled() const override { return state_->enabled; }

private:
    std::shared_ptr<TapState> state_;
};

SimulatedInputMonitoring::SimulatedInputMonitoring(SimulatedDesktop& desktop)
    : desktop_(desktop),
      monitors_(std::make_shared<MonitorTable>()),
      mouseMonitors_(std::make_shared<MouseMonitorTable>()) {}

SimulatedInputMonitoring::~SimulatedInputMonitoring() = default;

bool SimulatedInputMonitoring::preflightListenEventAccess() { return listenAccess_; }

// Asking does not grant access; only setListenEventAccess() changes it. Requests made while access
// is already granted are not counted.
bool SimulatedInputMonitoring::requestListenEventAccess() {
    if (!listenAccess_) {
        ++listenAccessRequests_;
    }
    return listenAccess_;
}

std::unique_ptr<EventTap> SimulatedInputMonitoring::createKeyDownListenTap(KeyDownCallback callback) {
    if (!listenAccess_ || failTaps_ || !callback) {
        return nullptr;
    }
    auto state = std::make_shared<TapState>();
    state->callback = std::move(callback);
    // Dropping the states whose Tap is gone keeps taps_ from growing with every tap made and
    // destroyed.
    std::erase_if(taps_, [](const auto& tap) { return tap.expired(); });
    // The weak entry must be added before `state` is moved into the Tap, which then is the sole
    // owner.
    taps_.push_back(state);
    return std::make_unique<Tap>(std::move(state));
}

bool SimulatedInputMonitoring::isSecureEventInputEnabled() { return secureInput_; }

std::vector<std::shared_ptr<SimulatedInputMonitoring::TapState>> SimulatedInputMonitoring::liveTaps() const {
    std::vector<std::shared_ptr<TapState>> live;
    for (const auto& weak : taps_) {
        if (auto tap = weak.lock(); tap && tap->installed) {
            live.push_back(std::move(tap));
        }
    }
    return live;
}

void SimulatedInputMonitoring::notify(const std::shared_ptr<TapState>& tap, TapEventType type,
                                      const KeyboardEvent& event) {
    // The tap's callback runs on the main run loop, after whatever is running now. A tap
    // removed or disabled meanwhile hears nothing more (a disabled tap still hears that it
    // was disabled).
    std::weak_ptr<TapState> weak = tap;
    desktop_.mainQueue().post([weak, type, event] {
        auto state = weak.lock();
        // For example, when typeKey() is followed by disableTaps() before the queue runs, the key
        // is dropped here and the callback hears only the reason.
        if (!state || !state->installed || (type == TapEventType::keyDown && !state->enabled)) {
            return;
        }
        auto callback = state->callback;
        callback(type, event);
    });
}

void SimulatedInputMonitoring::typeKey(std::uint16_t keyCode, std::uint64_t flags) {
    KeyboardEvent event;
    event.source = EventSourceState::hidSystemState;
    event.keyCode = keyCode;
    event.keyDown = true;
    event.flags = flags;
    deliverKeyDown(event);
}

// A tap that is disabled now misses the key for good, even if it is enabled before the queue runs.
void SimulatedInputMonitoring::deliverKeyDown(const KeyboardEvent& event) {
    for (const auto& tap : liveTaps()) {
        if (tap->enabled) {
            notify(tap, TapEventType::keyDown, event);
        }
    }
}

void SimulatedInputMonitoring::disableTaps(TapEventType reason) {
    for (const auto& tap : liveTaps()) {
        // Taps already disabled are skipped, so a second call in a row tells nobody anything
        // unless a tap was enabled in between.
        if (tap->enabled) {
            tap->enabled = false;
            notify(tap, reason, KeyboardEvent{});
        }
    }
}

std::size_t SimulatedInputMonitoring::tapCount() const { return liveTaps().size(); }

std::size_t SimulatedInputMonitoring::enabledTapCount() const {
    auto live = liveTaps();
    auto enabled = std::count_if(live.begin(), live.end(), [](const auto& tap) { return tap->enabled; });
    return static_cast<std::size_t>(enabled);
}

// Global and local monitors share one table and differ only in the flag. Tokens come from
// nextMonitor_, which the mouse monitors use too, so no token appears in both tables.
std::optional<Subscription> SimulatedInputMonitoring::addPressureMonitor(bool global, PressureHandler handler) {
    if (failMonitors_ || !handler) {
        return std::nullopt;
    }
    std::uint64_t token = nextMonitor_++;
    monitors_->emplace(token, Monitor{global, std::move(handler)});
    std::weak_ptr<MonitorTable> table = monitors_;
    // The action captures the table weakly, so it can run after this object is destroyed and then
    // has nothing to erase.
    return Subscription([table, token] {
        if (auto monitors = table.lock()) {
            monitors->erase(token);
        }
    });
}

std::optional<Subscription> SimulatedInputMonitoring::addGlobalPressureMonitor(PressureHandler handler) {
    return addPressureMonitor(true, std::move(handler));
}

std::optional<Subscription> SimulatedInputMonitoring::addLocalPressureMonitor(PressureHandler handler) {
    return addPressureMonitor(false, std::move(handler));
}

void SimulatedInputMonitoring::press(std::int64_t stage) {
    // The application active when the press happens decides which monitors hear it.
    bool global = desktop_.frontmost() != &desktop_.thisApplication();
    std::weak_ptr<MonitorTable> table = monitors_;
    PressureEvent event{stage};
    desktop_.mainQueue().post([table, global, event] {
        auto monitors = table.lock();
        if (!monitors) {
            return;
        }
        // Calling handlers while iterating over the map would break the loop if one erased the
        // current entry. With the tokens collected first, a monitor removed meanwhile is skipped
        // by find(), and one added meanwhile does not hear this event.
        std::vector<std::uint64_t> tokens;
        for (const auto& [token, monitor] : *monitors) {
            if (monitor.global == global) {
                tokens.push_back(token);
            }
        }
        // A handler may remove monitors while being told.
        for (std::uint64_t token : tokens) {
            if (auto found = monitors->find(token); found != monitors->end()) {
                // The copy keeps the handler alive while it runs, even if it ends its own
                // subscription.
                auto handler = found->second.handler;
                handler(event);
            }
        }
    });
}

std::optional<Subscription> SimulatedInputMonitoring::addGlobalMouseMonitor(MouseHandler handler) {
    if (failMouseMonitors_ || !handler) {
        return std::nullopt;
    }
    std::uint64_t token = nextMonitor_++;
    mouseMonitors_->emplace(token, std::move(handler));
    std::weak_ptr<MouseMonitorTable> table = mouseMonitors_;
    return Subscription([table, token] {
        if (auto monitors = table.lock()) {
            monitors->erase(token);
        }
    });
}

// The frontmost application is checked when the event is raised, not when the queue runs: a switch
// in between neither adds nor withdraws the delivery.
void SimulatedInputMonitoring::mouse(const MonitoredMouseEvent& event) {
    // A global monitor hears only what goes to other applications.
    if (desktop_.frontmost() == &desktop_.thisApplication()) {
        return;
    }
    std::weak_ptr<MouseMonitorTable> table = mouseMonitors_;
    desktop_.mainQueue().post([table, event] {
        auto monitors = table.lock();
        if (!monitors) {
            return;
        }
        std::vector<std::uint64_t> tokens;
        for (const auto& entry : *monitors) {
            tokens.push_back(entry.first);
        }
        // A handler may remove monitors while being told.
        for (std::uint64_t token : tokens) {
            if (auto found = monitors->find(token); found != monitors->end()) {
                // Copied for the same reason as in press(): erasing the entry from within the
                // handler must not destroy the function being called.
                auto handler = found->second;
                handler(event);
            }
        }
    });
}

std::size_t SimulatedInputMonitoring::globalPressureMonitorCount() const {
    return static_cast<std::size_t>(
        std::count_if(monitors_->begin(), monitors_->end(), [](const auto& entry) { return entry.second.global; }));
}

std::size_t SimulatedInputMonitoring::localPressureMonitorCount() const {
    // Each entry is either global or local, so the difference cannot fall below zero.
    return monitors_->size() - globalPressureMonitorCount();
}

} // namespace platform::sim

} // namespace corvane
