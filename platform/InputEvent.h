#pragma once

#include "ZadizezIved/Geometry.h"
#include "platform/HIDEvent.h"

#include <cstdint>
#include <map>
#include <optional>
#include <variant>
#include <vector>

namespace corvane {

namespace platform {

// Integer fields of Quartz events, by their system numbers.
namespace eventField {
inline constexpr std::uint32_t mouseEventClickState = 1;
inline constexpr std::uint32_t keyboardEventAutorepeat = 8;
inline constexpr std::uint32_t eventSourceUnixProcessID = 41;
inline constexpr std::uint32_t eventSourceUserData = 42;
inline constexpr std::uint32_t mouseEventWindowUnderMousePointer = 91;
inline constexpr std::uint32_t mouseEventWindowUnderMousePointerThatCanHandleThisEvent = 92;
} // namespace eventField

// The state an event source is created with. An event made without a source has none.
enum class EventSourceState {
    hidSystemState,       // the state of the hardware: what the user physically holds
    combinedSessionState, // the state of the login session
};

// Kinds of user input whose last occurrence the system can date.
enum class UserInputType { leftMouseDown, rightMouseDown, keyDown };

// The integer fields an event carries, by field number. An unset field reads 0, as the
// system answers for it.
class EventFields {
public:
    void setInteger(std::uint32_t field, std::int64_t value) { fields_.insert_or_assign(field, value); }
    std::int64_t integer(std::uint32_t field) const {
        auto found = fields_.find(field);
        return found == fields_.end() ? 0 : found->second;
    }
    const std::map<std::uint32_t, std::int64_t>& all() const { return fields_; }

    friend bool operator==(const EventFields&, const EventFields&) = default;

private:
    std::map<std::uint32_t, std::int64_t> fields_;
};

// A keyboard event: one key going down or up, with the modifier flags it carries.
struct KeyboardEvent {
    std::optional<EventSourceState> source;
    std::uint16_t keyCode = 0;
    bool keyDown = true;
    std::uint64_t flags = 0;
    EventFields fields;

    friend bool operator==(const KeyboardEvent&, const KeyboardEvent&) = default;
};

// Quartz mouse event types (their system numbers).
enum class MouseEventType : std::uint32_t {
    leftMouseDown = 1,
    leftMouseUp = 2,
    rightMouseDown = 3,
    rightMouseUp = 4,
    mouseMoved = 5,
    leftMouseDragged = 6,
    rightMouseDragged = 7,
};

enum class MouseButton : std::uint32_t { left = 0, right = 1, center = 2 };

// A mouse event at a point in global coordinates (origin at the top left of the first screen,
// y down).
struct MouseEvent {
    std::optional<EventSourceState> source;
    MouseEventType type = MouseEventType::mouseMoved;
    Point location;
    MouseButton button = MouseButton::left;
    std::uint64_t flags = 0;
    EventFields fields;

    friend bool operator==(const MouseEvent&, const MouseEvent&) = default;
};

enum class ScrollUnit { pixel, line };

// A scroll-wheel event: one to three wheels (vertical first, then horizontal), at a point in
// global coordinates.
struct ScrollEvent {
    std::optional<EventSourceState> source;
    ScrollUnit units = ScrollUnit::line;
    std::vector<std::int32_t> wheels;
    Point location;
    std::uint64_t flags = 0;
    EventFields fields;

    friend bool operator==(const ScrollEvent&, const ScrollEvent&) = default;
};

// A bare Quartz event made without a source and given a type of its own, optionally carrying a
// HID event (how the synthetic Dock swipes travel).
struct GestureEvent {
    std::uint32_t type = 0;
    std::optional<HIDEvent> hidEvent;

    friend bool operator==(const GestureEvent&, const GestureEvent&) = default;
};

// Any event the program can post.
using PostedEvent = std::variant<KeyboardEvent, MouseEvent, ScrollEvent, GestureEvent>;

// Where a posted event enters the system.
struct EventTarget {
    enum class Kind {
        hidEventTap,     // where hardware events enter: every tap and the frontmost application see it
        sessionEventTap, // where session events enter
        process,         // straight to one process, past the taps
    };

    Kind kind = Kind::hidEventTap;
    std::int32_t processIdentifier = 0; // for `process` only

    static EventTarget hidEventTap() { return {Kind::hidEventTap, 0}; }
    static EventTarget sessionEventTap() { return {Kind::sessionEventTap, 0}; }
    static EventTarget process(std::int32_t processIdentifier) { return {Kind::process, processIdentifier}; }

    friend bool operator==(const EventTarget&, const EventTarget&) = default;
};

} // namespace platform

} // namespace corvane
