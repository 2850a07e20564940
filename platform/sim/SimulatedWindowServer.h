#pragma once

#include "platform/WindowServer.h"

namespace corvane {

namespace platform::sim {

class SimulatedDesktop;

class SimulatedWindowServer final : public WindowServer {
public:
    explicit SimulatedWindowServer(SimulatedDesktop& desktop) : desktop_(desktop) {}

    std::optional<std::vector<WindowInfo>> onScreenWindows() override;

private:
    SimulatedDesktop& desktop_;
};

} // namespace platform::sim

} // namespace corvane
