#pragma once

#include "platform/EventTap.h"
#include "platform/InputEvent.h"
#include "platform/Subscription.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace corvane {

namespace platform {

// What an event tap's callback is told: an event of the tapped type, or that the system
// disabled the tap (the event is then empty). The system numbers of the types.
enum class TapEventType : std::uint32_t {
    keyDown = 10,
    tapDisabledByTimeout = 0xFFFFFFFE,
    tapDisabledByUserInput = 0xFFFFFFFF,
};

// The event of a pressure change on a Force Touch trackpad: stage 0 no press, 1 a normal
// click, 2 a deep (force) click.
struct PressureEvent {
    std::int64_t stage = 0;

    friend bool operator==(const PressureEvent&, const PressureEvent&) = default;
};

// What a global mouse monitor hears: the left mouse button going down, dragging or going up, or
// the modifier keys changing. The system numbers of the event types; their bits (1 << type) make
// the monitor's event mask.
enum class MonitoredEventType : std::uint32_t {
    leftMouseDown = 1,
    leftMouseUp = 2,
    leftMouseDragged = 6,
    flagsChanged = 12,
};

// One event a global mouse monitor hears, with the modifier flags it carries (Quartz flags: the
// option key is 0x80000).
struct MonitoredMouseEvent {
    MonitoredEventType type = MonitoredEventType::leftMouseDown;
    std::uint64_t modifierFlags = 0;

    friend bool operator==(const MonitoredMouseEvent&, const MonitoredMouseEvent&) = default;
};

// Watching the user's input without changing it: the listen-only key-down tap with its
// permission (Input Monitoring), the secure keyboard entry state, and the pressure monitors.
// Main thread.
class InputMonitoring {
public:
    // Called on the main thread with each key-down event (key code, flags, and the fields the
    // system sets: eventSourceUnixProcessID is 0 for the user's own typing, otherwise the
    // posting process; eventSourceUserData is the poster's tag), or with a tap-disabled notice.
    using KeyDownCallback = std::function<void(TapEventType type, const KeyboardEvent& event)>;
    using PressureHandler = std::function<void(const PressureEvent& event)>;
    using MouseHandler = std::function<void(const MonitoredMouseEvent& event)>;

    virtual ~InputMonitoring() = default;

    // Whether this program may listen to the user's input; never shows a prompt.
    virtual bool preflightListenEventAccess() = 0;
    // The same answer; when not allowed, also asks the system to show its prompt.
    virtual bool requestListenEventAccess() = 0;

    // A listen-only tap for key-down events at the session tap, inserted at the head, with its
    // source added to the main run loop in the common modes and enabled. None when the tap or
    // its source cannot be made (for example without listen access).
    virtual std::unique_ptr<EventTap> createKeyDownListenTap(KeyDownCallback callback) = 0;

    // Whether some application has turned on secure keyboard entry (a password field).
    virtual bool isSecureEventInputEnabled() = 0;

    // A monitor of pressure events that arrive while another application is active; none when
    // the system returns no monitor. The monitor stays installed until the subscription ends.
    virtual std::optional<Subscription> addGlobalPressureMonitor(PressureHandler handler) = 0;
    // A monitor of pressure events that arrive while this application is active; the events
    // continue unchanged to the application.
    virtual std::optional<Subscription> addLocalPressureMonitor(PressureHandler handler) = 0;

    // A monitor of the left mouse button (down, dragged, up) and of modifier changes, for the
    // events delivered to other applications: drags of this program's own windows never reach
    // it. Called on the main thread; none when the system returns no monitor. The monitor stays
    // installed until the subscription ends.
    virtual std::optional<Subscription> addGlobalMouseMonitor(MouseHandler handler) = 0;
};

} // namespace platform

} // namespace corvane
