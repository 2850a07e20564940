/*
 * Makes keyboard, mouse, scroll and gesture events as plain values and posts them into the
 * simulated desktop. Each creation first consults a shared list of planned failures, and posting
 * depends on the desktop's Accessibility trust. A posted event goes to the effect log, and a
 * keyboard event not aimed at a single process also updates the held modifiers and, on key-down,
 * reaches input monitoring. Times come from the desktop's main queue, so they follow simulated
 * time.
 */
#include "platform/sim/SimulatedEvents.h"

#include "platform/sim/ModifierKeys.h"
#include "platform/sim/SimulatedDesktop.h"

namespace corvane {

namespace platform::sim {

namespace {

bool passesTaps(EventTarget target) { return target.kind != EventTarget::Kind::process; }

} // namespace

// Works through the owning SimulatedEvents, so failures planned there for Creation::hidEvent apply
// to the bridge as well.
class SimulatedEvents::Bridge final : public HIDEventBridge {
public:
    explicit Bridge(SimulatedEvents& events) : events_(events) {}

    std::optional<HIDEvent> create(std::uint32_t type, std::uint64_t timestamp, std::uint32_t options) override {
        if (!events_.creationSucceeds(Creation::hidEvent)) {
            return std::nullopt;
        }
        HIDEvent event;
        event.type = type;
        event.timestamp = timestamp;
        event.options = options;
        return event;
    }

    void setHIDEvent(GestureEvent& event, const HIDEvent& hidEvent) override { event.hidEvent = hidEvent; }

    std::optional<HIDEvent> copyHIDEvent(const GestureEvent& event) override { return event.hidEvent; }

private:
    SimulatedEvents& events_;
};

SimulatedEvents::SimulatedEvents(SimulatedDesktop& desktop) : desktop_(desktop) {}

SimulatedEvents::~SimulatedEvents() = default;

// Each matching plan first lets its skip count pass, then fails calls until its remaining count is
// used up; without a count it fails until cleared. With skip 2 and remaining 1, calls one and two
// succeed, the third fails and the fourth succeeds. A call let through by one plan still counts
// against later plans of that kind, but a failing call returns before they see it.
bool SimulatedEvents::creationSucceeds(Creation kind) {
    for (auto& failure : failures_) {
        if (failure.kind != kind || (failure.remaining && *failure.remaining <= 0)) {
            continue;
        }
        if (failure.skip > 0) {
            --failure.skip;
            continue;
        }
        if (failure.remaining) {
            --*failure.remaining;
        }
        return false;
    }
    return true;
}

void SimulatedEvents::failCreation(Creation kind, int afterSuccesses, std::optional<int> times) {
    failures_.push_back({kind, afterSuccesses, times});
}

void SimulatedEvents::clearCreationFailures() { failures_.clear(); }

std::optional<KeyboardEvent> SimulatedEvents::createKeyboardEvent(std::optional<EventSourceState> source,
                                                                  std::uint16_t keyCode, bool keyDown) {
    if (!creationSucceeds(Creation::keyboard)) {
        return std::nullopt;
    }
    KeyboardEvent event;
    event.source = source;
    event.keyCode = keyCode;
    event.keyDown = keyDown;
    return event;
}

std::optional<MouseEvent> SimulatedEvents::createMouseEvent(std::optional<EventSourceState> source, MouseEventType type,
                                                            Point location, MouseButton button) {
    if (!creationSucceeds(Creation::mouse)) {
        return std::nullopt;
    }
    MouseEvent event;
    event.source = source;
    event.type = type;
    event.location = location;
    event.button = button;
    return event;
}

std::optional<ScrollEvent> SimulatedEvents::createScrollEvent(std::optional<EventSourceState> source, ScrollUnit units,
                                                              std::vector<std::int32_t> wheels) {
    // The wheel count is tested first, so a call with none or more than three does not use up a
    // planned failure.
    if (wheels.empty() || wheels.size() > 3 || !creationSucceeds(Creation::scroll)) {
        return std::nullopt;
    }
    ScrollEvent event;
    event.source = source;
    event.units = units;
    event.wheels = std::move(wheels);
    return event;
}

std::optional<GestureEvent> SimulatedEvents::createEvent() {
    if (!creationSucceeds(Creation::event)) {
        return std::nullopt;
    }
    return GestureEvent{};
}

// Remembers key codes rather than flags: if two held keys share a flag, releasing one must not
// clear it.
void SimulatedEvents::trackModifierKey(const KeyboardEvent& event) {
    auto modifier = modifierKey(event.keyCode);
    if (!modifier || modifier->flag == 0) {
        return;
    }
    if (event.keyDown) {
        postedModifierKeys_.insert(event.keyCode);
    } else {
        postedModifierKeys_.erase(event.keyCode);
    }
}

void SimulatedEvents::post(const PostedEvent& event, EventTarget target) {
    // Without trust the event is only counted as dropped: no effect, no modifier change, no
    // delivery.
    if (!desktop_.isTrusted()) {
        ++dropped_;
        return;
    }
    std::optional<std::string> bundleIdentifier;
    if (target.kind == EventTarget::Kind::process) {
        // The identifier stays empty when the target process is unknown or no longer running.
        if (SimulatedApplication* application = desktop_.application(target.processIdentifier);
            application && application->isRunning()) {
            bundleIdentifier = application->bundleIdentifier();
        }
    }
    desktop_.recordEffect(PostedEventEffect{event, target, bundleIdentifier});

    const auto* key = std::get_if<KeyboardEvent>(&event);
    if (!key || !passesTaps(target)) {
        return;
    }
    // Updated before delivery, so a listener that reads flagsState during the key-down already
    // sees this key.
    trackModifierKey(*key);
    if (key->keyDown) {
        // The sender's process identifier is stamped on a copy; the logged effect keeps the event
        // as it was posted.
        KeyboardEvent tapped = *key;
        tapped.fields.setInteger(eventField::eventSourceUnixProcessID, desktop_.thisApplication().processIdentifier());
        desktop_.inputMonitoring().deliverKeyDown(tapped);
    }
}

std::uint64_t SimulatedEvents::flagsState(EventSourceState) {
    std::uint64_t flags = physicalFlags_;
    for (std::uint16_t keyCode : postedModifierKeys_) {
        // The dereference relies on trackModifierKey, which admits only key codes that have a
        // modifier.
        flags |= modifierKey(keyCode)->flag;
    }
    return flags;
}

// Gives nullopt until there has been such an input. A key-down noted at uptime 10 and queried at
// 12.5 gives 2.5.
std::optional<double> SimulatedEvents::secondsSinceLastEvent(EventSourceState, UserInputType type) {
    std::optional<double> last;
    switch (type) {
    case UserInputType::leftMouseDown:
        last = desktop_.pointer().lastPress(Pointer::leftButton);
        break;
    case UserInputType::rightMouseDown:
        last = desktop_.pointer().lastPress(Pointer::rightButton);
        break;
    case UserInputType::keyDown:
        last = lastUserKeyDown_;
        break;
    }
    if (!last) return std::nullopt;
    return desktop_.mainQueue().uptime() - *last;
}

void SimulatedEvents::noteUserKeyDown() { lastUserKeyDown_ = desktop_.mainQueue().uptime(); }

bool SimulatedEvents::preflightPostEventAccess() { return desktop_.isTrusted(); }

bool SimulatedEvents::requestPostEventAccess() {
    // Asking is counted only while untrusted and does not itself grant trust.
    if (!desktop_.isTrusted()) {
        ++accessRequests_;
    }
    return desktop_.isTrusted();
}

HIDEventBridge* SimulatedEvents::hidEventBridge() {
    if (!bridgeFound_) {
        const SimulatedLibraries& libraries = desktop_.libraries();
        bool found = true;
        // Every listed symbol of both libraries must exist; one miss leaves no bridge. Once found,
        // the same bridge is returned without another lookup, even if a symbol is removed later.
        for (auto symbol : HIDEventBridge::hidFunctions) {
            found = found && libraries.hasSymbol(HIDEventBridge::hidLibraryPath, symbol);
        }
        for (auto symbol : HIDEventBridge::skyLightFunctions) {
            found = found && libraries.hasSymbol(HIDEventBridge::skyLightLibraryPath, symbol);
        }
        bridgeFound_ = found;
        if (found) {
            bridge_ = std::make_unique<Bridge>(*this);
        }
    }
    return bridge_.get();
}

std::uint64_t SimulatedEvents::eventTimestamp() {
    return static_cast<std::uint64_t>(ManualScheduler::ticks(desktop_.mainQueue().uptime()));
}

} // namespace platform::sim

} // namespace corvane
