#include "platform/sim/SimulatedWorkspace.h"

#include "platform/sim/SimulatedDesktop.h"

namespace platform::sim {

std::vector<RunningApplication> SimulatedWorkspace::runningApplications() {
    std::vector<RunningApplication> running;
    for (SimulatedApplication* application : desktop_.applications()) {
        running.push_back(application->info());
    }
    return running;
}

std::optional<RunningApplication> SimulatedWorkspace::frontmostApplication() {
    if (SimulatedApplication* application = desktop_.frontmost()) {
        return application->info();
    }
    return std::nullopt;
}

std::optional<RunningApplication> SimulatedWorkspace::runningApplication(std::int32_t processIdentifier) {
    SimulatedApplication* application = desktop_.application(processIdentifier);
    if (application && application->isRunning()) {
        return application->info();
    }
    return std::nullopt;
}

std::int32_t SimulatedWorkspace::currentProcessIdentifier() {
    return desktop_.thisApplication().processIdentifier();
}

Subscription SimulatedWorkspace::observeActivation(std::function<void(const RunningApplication&)> observer) {
    std::uint64_t token = desktop_.addObserver(std::move(observer));
    // The observer table outlives neither the desktop nor the subscription's owner in tests;
    // hold it weakly so that a subscription ended after the desktop is harmless.
    std::weak_ptr observers = desktop_.observers_;
    return Subscription([observers, token] {
        if (auto table = observers.lock()) {
            table->erase(token);
        }
    });
}

std::optional<std::string> SimulatedWorkspace::bundleIdentifier(const std::filesystem::path& bundlePath) {
    auto found = desktop_.bundles_.find(bundlePath.lexically_normal());
    if (found == desktop_.bundles_.end()) {
        return std::nullopt;
    }
    return found->second;
}

std::optional<std::filesystem::path> SimulatedWorkspace::applicationPath(const std::string& bundleIdentifier) {
    for (const auto& [path, identifier] : desktop_.bundles_) {
        if (identifier == bundleIdentifier) {
            return path;
        }
    }
    return std::nullopt;
}

} // namespace platform::sim
