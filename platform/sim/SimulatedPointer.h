#pragma once

#include "platform/Pointer.h"

namespace corvane {

namespace platform::sim {

// The simulated desktop's mouse pointer: tests move it and hold its buttons. It starts at the
// origin with no button held.
class SimulatedPointer final : public Pointer {
public:
    Point location() override { return location_; }
    std::uint32_t pressedButtons() override { return buttons_; }

    void moveTo(Point location) { location_ = location; }
    void press(std::uint32_t buttons) { buttons_ |= buttons; }
    void release(std::uint32_t buttons) { buttons_ &= ~buttons; }

private:
    Point location_;
    std::uint32_t buttons_ = 0;
};

} // namespace platform::sim

} // namespace corvane
