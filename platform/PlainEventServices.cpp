#include "platform/PlainEventServices.h"

#include <ctime>
#include <utility>

namespace corvane {

namespace platform {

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
    if (wheels.empty() || wheels.size() > 3) return std::nullopt;
    return ScrollEvent{
        .source = source, .units = units, .wheels = std::move(wheels), .location = {}, .flags = 0, .fields = {}};
}

std::optional<GestureEvent> PlainEventServices::createEvent() { return GestureEvent{}; }

std::uint64_t PlainEventServices::eventTimestamp() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1'000'000'000u + static_cast<std::uint64_t>(now.tv_nsec);
}

} // namespace platform

} // namespace corvane
