/*
 * Declares a window server that reads a simulated desktop held by reference, so the desktop must
 * outlive it; the two list calls share one private builder, and a static helper fills the entries.
 */
#pragma once

#include "platform/WindowServer.h"

namespace corvane {

namespace platform::sim {

class SimulatedDesktop;
class SimulatedWindow;

class SimulatedWindowServer final : public WindowServer {
public:
    explicit SimulatedWindowServer(SimulatedDesktop& desktop) : desktop_(desktop) {}

    std::optional<std::vector<WindowInfo>> onScreenWindows() override;
    std::optional<WindowInfo> windowInfo(std::uint32_t number) override;
    std::optional<std::vector<WindowInfo>> allWindows() override;

private:
    static WindowInfo entry(const SimulatedWindow& window);
    std::optional<std::vector<WindowInfo>> windows(bool onScreenOnly);

    SimulatedDesktop& desktop_;
};

} // namespace platform::sim

} // namespace corvane
