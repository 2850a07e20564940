#pragma once

#include "platform/HIDEventBridge.h"
#include "platform/InputEvent.h"

#include <cstdint>
#include <optional>

namespace corvane {

namespace platform {

// Making and posting synthetic input events, and the state of the keyboard's modifiers.
//
// Events are values: the create calls ask the system for a new event (which it may refuse:
// none), the program fills in flags and fields, and post() hands the event to the system.
// Posting needs the user's permission to control the computer; without it the system drops
// posted events silently. Main thread.
class EventServices {
public:
    virtual ~EventServices() = default;

    // A key down or key up of the virtual key code, made on a source with the given state or
    // without a source; the flags start empty. None when the system cannot make it.
    virtual std::optional<KeyboardEvent> createKeyboardEvent(std::optional<EventSourceState> source,
                                                             std::uint16_t keyCode, bool keyDown) = 0;
    virtual std::optional<MouseEvent> createMouseEvent(std::optional<EventSourceState> source, MouseEventType type,
                                                       Point location, MouseButton button) = 0;
    // A scroll event of one to three wheels (vertical, horizontal, depth).
    virtual std::optional<ScrollEvent> createScrollEvent(std::optional<EventSourceState> source, ScrollUnit units,
                                                         std::vector<std::int32_t> wheels) = 0;
    // A bare event without a source (type 0 until the program sets one).
    virtual std::optional<GestureEvent> createEvent() = 0;

    virtual void post(const PostedEvent& event, EventTarget target) = 0;

    // The modifier flags held right now in the given state (the flags of the modifier keys
    // that are down).
    virtual std::uint64_t flagsState(EventSourceState state) = 0;
    // Seconds since the last input of that kind in the given state; none when it never happened
    // or the system cannot tell.
    virtual std::optional<double> secondsSinceLastEvent(EventSourceState state, UserInputType type) = 0;

    // Whether this program may post events; never shows a prompt.
    virtual bool preflightPostEventAccess() = 0;
    // The same answer; when not allowed, also asks the system to show its prompt.
    virtual bool requestPostEventAccess() = 0;

    // The private HID event functions; null when they cannot be found. Looked up once; the
    // answer does not change while the program runs.
    virtual HIDEventBridge* hidEventBridge() = 0;
    // The current value of the system's monotonic event clock (mach absolute time), the
    // timestamp of HID events.
    virtual std::uint64_t eventTimestamp() = 0;
};

} // namespace platform

} // namespace corvane
