#pragma once

#include "platform/Sound.h"

namespace corvane {

namespace platform::sim {

class SimulatedDesktop;

// The system beep on the simulated desktop: counted and logged as an effect.
class SimulatedSound final : public Sound {
public:
    explicit SimulatedSound(SimulatedDesktop& desktop) : desktop_(desktop) {}

    void beep() override;

    int beepCount() const { return beeps_; }

private:
    SimulatedDesktop& desktop_;
    int beeps_ = 0;
};

} // namespace platform::sim

} // namespace corvane
