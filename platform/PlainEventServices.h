#pragma once

#include "platform/EventServices.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace corvane {

namespace platform {

// The part of posting that is the same on every Linux route (XTest, the Wayland protocols, …):
// events are plain values made at once, there are no private HID functions, no route dates the
// user's last input by kind, and the event clock is the monotonic one, in nanoseconds. Posting
// hands keys, mouse events and scrolls to the route's own functions while the route is ready,
// then lets it send them off; the Dock's gesture events have no Linux form and are dropped. A
// route adds how it posts and what it knows of the modifiers.
class PlainEventServices : public EventServices {
public:
    void post(const PostedEvent& event, EventTarget target) override;
    std::optional<KeyboardEvent> createKeyboardEvent(std::optional<EventSourceState> source, std::uint16_t keyCode,
                                                     bool keyDown) override;
    std::optional<MouseEvent> createMouseEvent(std::optional<EventSourceState> source, MouseEventType type,
                                               Point location, MouseButton button) override;
    // One to three wheels; none for more or none.
    std::optional<ScrollEvent> createScrollEvent(std::optional<EventSourceState> source, ScrollUnit units,
                                                 std::vector<std::int32_t> wheels) override;
    std::optional<GestureEvent> createEvent() override;
    std::optional<double> secondsSinceLastEvent(EventSourceState, UserInputType) override { return std::nullopt; }
    HIDEventBridge* hidEventBridge() override { return nullptr; }
    std::uint64_t eventTimestamp() override;

protected:
    // Whether events can be posted now; false drops them.
    virtual bool readyToPost() = 0;
    virtual void postKey(const KeyboardEvent& event) = 0;
    virtual void postMouse(const MouseEvent& event) = 0;
    virtual void postScroll(const ScrollEvent& event) = 0;
    // After each event: send what was posted.
    virtual void sendPosted() {}
};

// Which button a mouse event presses or releases (1 left, 2 middle, 3 right, as X numbers them)
// and whether it goes down; none for events that only move.
struct MouseButtonChange {
    unsigned button = 1;
    bool down = true;
};
std::optional<MouseButtonChange> mouseButtonChange(const MouseEvent& event);

// Turns a scroll wheel's value into whole steps: lines are steps, pixels are gathered into steps
// of `pixelsPerStep` in `remainder` (one per wheel, kept between events).
int scrollSteps(const ScrollEvent& event, std::size_t wheel, int& remainder);

} // namespace platform

} // namespace corvane
