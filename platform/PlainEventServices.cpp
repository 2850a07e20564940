/*
 * Builds input events as plain values and sends each posted one to the handler for its kind, which
 * a derived route supplies. Two free functions help such routes turn mouse events into button
 * changes and scroll amounts into whole steps. The only state carried between events is the scroll
 * remainder, which the caller owns.
 */
#include "platform/PlainEventServices.h"

#include <ctime>
#include <variant>

namespace corvane {

namespace platform {

namespace {

constexpr int pixelsPerStep = 10;

} // namespace

void PlainEventServices::post(const PostedEvent& event, EventTarget) {
    // Readiness is asked for every event, and one arriving too early is dropped rather than kept
    // for later.
    if (!readyToPost()) return;
    if (const auto* key = std::get_if<KeyboardEvent>(&event))
        postKey(*key);
    else if (const auto* mouse = std::get_if<MouseEvent>(&event))
        postMouse(*mouse);
    else if (const auto* scroll = std::get_if<ScrollEvent>(&event))
        postScroll(*scroll);
    // Runs even when the event matched none of the kinds above, in which case the route has been
    // handed nothing new.
    sendPosted();
}

std::optional<KeyboardEvent> PlainEventServices::createKeyboardEvent(std::optional<EventSourceState> source,
                                                                     std::uint16_t keyCode, bool keyDown) {
    return KeyboardEvent{.source = source, .keyCode = keyCode, .keyDown = keyDown, .flags = 0, .fields = {}};
}

std::optional<MouseEvent> PlainEventServices::createMouseEvent(std::optional<EventSourceState> source,
                                                               MouseEventType type, Point location,
                                                               MouseButton button) {
    return MouseEvent{.source = source, .type = type, .location = location, .button = button, .flags = 0, .fields = {}};
}

std::optional<ScrollEvent> PlainEventServices::createScrollEvent(std::optional<EventSourceState> source,
                                                                 ScrollUnit units, std::vector<std::int32_t> wheels) {
    // Refusing an empty list here means a scroll event made by this function has at least wheel 0.
    if (wheels.empty() || wheels.size() > 3) return std::nullopt;
    return ScrollEvent{
        .source = source, .units = units, .wheels = std::move(wheels), .location = {}, .flags = 0, .fields = {}};
}

std::optional<GestureEvent> PlainEventServices::createEvent() { return GestureEvent{}; }

std::uint64_t PlainEventServices::eventTimestamp() {
    // The monotonic clock does not jump when the system's date is set, so timestamps can be
    // compared with each other but not with the time of day.
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1'000'000'000u + static_cast<std::uint64_t>(now.tv_nsec);
}

std::optional<MouseButtonChange> mouseButtonChange(const MouseEvent& event) {
    const bool down = event.type == MouseEventType::leftMouseDown || event.type == MouseEventType::rightMouseDown;
    const bool up = event.type == MouseEventType::leftMouseUp || event.type == MouseEventType::rightMouseUp;
    if (!down && !up) return std::nullopt;
    // Either the type or the button field is enough to make it a right click. The middle button
    // has no type of its own here: a left-type event whose button is center gives 2.
    const bool right = event.type == MouseEventType::rightMouseDown || event.type == MouseEventType::rightMouseUp ||
                       event.button == MouseButton::right;
    return MouseButtonChange{.button = right ? 3u : event.button == MouseButton::center ? 2u : 1u, .down = down};
}

int scrollSteps(const ScrollEvent& event, std::size_t wheel, int& remainder) {
    // The index is not checked, so the caller must pass a wheel the event has.
    int steps = event.wheels[wheel];
    if (event.units == ScrollUnit::pixel) {
        const int pixels = remainder + steps;
        // Division and remainder both round toward zero, so the remainder keeps the direction of
        // the scroll. With 7 left over, 8 more pixels give 15: one step and 5 kept; -15 gives -1
        // and -5. Line scrolls leave the remainder alone.
        steps = pixels / pixelsPerStep;
        remainder = pixels % pixelsPerStep;
    }
    return steps;
}

} // namespace platform

} // namespace corvane
