#pragma once

#include "platform/Haptics.h"

#include <vector>

namespace corvane {

namespace platform::sim {

class SimulatedDesktop;

// The trackpad's haptics on the simulated desktop: every pulse is kept with its time and
// logged as an effect.
class SimulatedHaptics final : public Haptics {
public:
    explicit SimulatedHaptics(SimulatedDesktop& desktop) : desktop_(desktop) {}

    void performGenericPulse() override;

    // The uptimes of the pulses played, in order.
    const std::vector<double>& pulseTimes() const { return pulses_; }

private:
    SimulatedDesktop& desktop_;
    std::vector<double> pulses_;
};

} // namespace platform::sim

} // namespace corvane
