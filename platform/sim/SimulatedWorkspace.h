#pragma once

#include "platform/Workspace.h"

namespace platform::sim {

class SimulatedDesktop;

class SimulatedWorkspace final : public Workspace {
public:
    explicit SimulatedWorkspace(SimulatedDesktop& desktop) : desktop_(desktop) {}

    std::vector<RunningApplication> runningApplications() override;
    std::optional<RunningApplication> frontmostApplication() override;
    std::optional<RunningApplication> runningApplication(std::int32_t processIdentifier) override;
    std::int32_t currentProcessIdentifier() override;
    Subscription observeActivation(std::function<void(const RunningApplication&)> observer) override;
    std::optional<std::string> bundleIdentifier(const std::filesystem::path& bundlePath) override;
    std::optional<std::filesystem::path> applicationPath(const std::string& bundleIdentifier) override;

private:
    SimulatedDesktop& desktop_;
};

} // namespace platform::sim
