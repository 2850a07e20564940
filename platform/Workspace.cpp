/*
 * Answers two lookups through the virtual calls that an implementation of Workspace supplies.
 */
#include "platform/Workspace.h"

namespace corvane {

namespace platform {

std::vector<RunningApplication> Workspace::applicationsWithBundleIdentifier(const std::string& bundleIdentifier) {
    std::vector<RunningApplication> matching;
    for (auto& application : runningApplications()) {
        // An application without a bundle identifier matches nothing, not even an empty string.
        if (application.bundleIdentifier == bundleIdentifier) {
            matching.push_back(std::move(application));
        }
    }
    return matching;
}

std::optional<RunningApplication> Workspace::currentApplication() {
    return runningApplication(currentProcessIdentifier());
}

} // namespace platform

} // namespace corvane
