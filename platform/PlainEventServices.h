#pragma once

#include "platform/EventServices.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace corvane {

namespace platform {

// The side of event posting that a host's posting routes share: events are made as plain values
// (never refused, but a scroll of no wheel or more than three), there are no private HID event
// functions, the last input is not dated, the event clock is the monotonic clock in nanoseconds,
// and posting is allowed exactly when the route can post at all.
class PlainEventServices : public EventServices {
public:
    // Whether events can be posted.
    virtual bool available() = 0;

    std::optional<KeyboardEvent> createKeyboardEvent(std::optional<EventSourceState> source, std::uint16_t keyCode,
                                                     bool keyDown) override;
    std::optional<MouseEvent> createMouseEvent(std::optional<EventSourceState> source, MouseEventType type,
                                               Point location, MouseButton button) override;
    std::optional<ScrollEvent> createScrollEvent(std::optional<EventSourceState> source, ScrollUnit units,
                                                 std::vector<std::int32_t> wheels) override;
    std::optional<GestureEvent> createEvent() override;
    std::optional<double> secondsSinceLastEvent(EventSourceState, UserInputType) override { return std::nullopt; }
    bool preflightPostEventAccess() override { return available(); }
    bool requestPostEventAccess() override { return available(); }
    HIDEventBridge* hidEventBridge() override { return nullptr; }
    std::uint64_t eventTimestamp() override;
};

} // namespace platform

} // namespace corvane
