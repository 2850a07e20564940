#pragma once

#include "platform/Pointer.h"
#include "platform/Scheduler.h"

#include <map>
#include <optional>

namespace corvane {

namespace platform::sim {

// The simulated desktop's mouse pointer: tests move it and hold its buttons. It starts at the
// origin with no button held. Each press is dated by the desktop's clock.
class SimulatedPointer final : public Pointer {
public:
    explicit SimulatedPointer(const Scheduler& clock) : clock_(clock) {}

    Point location() override { return location_; }
    std::uint32_t pressedButtons() override { return buttons_; }

    void moveTo(Point location) { location_ = location; }
    void press(std::uint32_t buttons) {
        buttons_ |= buttons;
        for (std::uint32_t bit = 1; bit != 0 && bit <= buttons; bit <<= 1) {
            if (buttons & bit) lastPress_[bit] = clock_.uptime();
        }
    }
    void release(std::uint32_t buttons) { buttons_ &= ~buttons; }
    // The uptime of the button's last press; none when it was never pressed.
    std::optional<double> lastPress(std::uint32_t button) const {
        auto found = lastPress_.find(button);
        return found == lastPress_.end() ? std::nullopt : std::optional<double>(found->second);
    }

private:
    const Scheduler& clock_;
    Point location_;
    std::uint32_t buttons_ = 0;
    std::map<std::uint32_t, double> lastPress_;
};

} // namespace platform::sim

} // namespace corvane
