#pragma once

#include "platform/Subscription.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

enum class ActivationPolicy {
    regular,    // a Dock icon and a menu bar
    accessory,  // no Dock icon; may show windows
    prohibited, // background only
};

// A snapshot of one running application.
struct RunningApplication {
    std::int32_t processIdentifier = 0;
    std::optional<std::string> bundleIdentifier;
    std::optional<std::string> name;
    ActivationPolicy activationPolicy = ActivationPolicy::regular;
    std::optional<std::filesystem::path> bundlePath;
    bool isHidden = false;

    friend bool operator==(const RunningApplication&, const RunningApplication&) = default;
};

// The running applications and the application bundles on disk. Main thread.
class Workspace {
public:
    virtual ~Workspace() = default;

    // Every running application, in launch order.
    virtual std::vector<RunningApplication> runningApplications() = 0;
    virtual std::optional<RunningApplication> frontmostApplication() = 0;
    // The running application with this process identifier.
    virtual std::optional<RunningApplication> runningApplication(std::int32_t processIdentifier) = 0;
    // This program's own process identifier.
    virtual std::int32_t currentProcessIdentifier() = 0;

    // Calls the observer on the main queue with each application that becomes active, until
    // the subscription ends.
    virtual Subscription observeActivation(std::function<void(const RunningApplication&)> observer) = 0;

    // The bundle identifier of the application bundle at a path; none when the path is no
    // bundle or the bundle has no identifier.
    virtual std::optional<std::string> bundleIdentifier(const std::filesystem::path& bundlePath) = 0;
    // Where the application with this bundle identifier is installed.
    virtual std::optional<std::filesystem::path> applicationPath(const std::string& bundleIdentifier) = 0;

    // The running applications with this bundle identifier, in launch order.
    std::vector<RunningApplication> applicationsWithBundleIdentifier(const std::string& bundleIdentifier);
};

} // namespace platform
