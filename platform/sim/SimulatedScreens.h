/*
 * Presents the simulated desktop's screens through the platform interface, keeping only a
 * reference, so the desktop must outlive this object.
 */
#pragma once

#include "platform/Screens.h"

namespace corvane {

namespace platform::sim {

class SimulatedDesktop;

class SimulatedScreens final : public Screens {
public:
    explicit SimulatedScreens(SimulatedDesktop& desktop) : desktop_(desktop) {}

    std::vector<Screen> screens() override;
    std::optional<Screen> mainScreen() override;

private:
    SimulatedDesktop& desktop_;
};

} // namespace platform::sim

} // namespace corvane
