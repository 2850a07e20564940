#pragma once

#include "ZadizezIved/Result.h"
#include "platform/Subscription.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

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

// How an application is opened.
struct OpenConfiguration {
    // Whether it comes to the front.
    bool activates = true;
    // Whether a new instance starts even when the application already runs.
    bool createsNewApplicationInstance = false;
    // Launch arguments (passed to a new instance only).
    std::vector<std::string> arguments;

    friend bool operator==(const OpenConfiguration&, const OpenConfiguration&) = default;
};

// The running applications and the application bundles on disk. Main thread.
class Workspace {
public:
    // Called once, on a queue of the workspace's choosing (never the main thread), with the
    // opened application or the reason it could not be opened.
    using OpenApplicationCompletion = std::function<void(Result<RunningApplication> application)>;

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

    // Opens the application bundle at the path (launching it when it does not run, or when a
    // new instance is asked for). The completion may be empty.
    virtual void openApplication(const std::filesystem::path& bundlePath, const OpenConfiguration& configuration,
                                 OpenApplicationCompletion completion) = 0;
    // Opens a file or folder as the Finder would (an application bundle launches, a folder
    // opens in a Finder window). False when it cannot be opened.
    virtual bool open(const std::filesystem::path& path) = 0;
    // Opens a URL with the application that handles its scheme (for example a System Settings
    // pane). False when it cannot be opened.
    virtual bool openURL(std::string_view url) = 0;
    // Asks the application to quit, politely (it may still ask the user to save). False when
    // the request was not accepted (for example the application no longer runs).
    virtual bool terminate(std::int32_t processIdentifier) = 0;
    // Quits the application at once, unsaved work and all. False when it no longer runs.
    virtual bool forceTerminate(std::int32_t processIdentifier) = 0;
    // Shows the hidden application again. False when that did not happen.
    virtual bool unhide(std::int32_t processIdentifier) = 0;
    // Brings the application to the front; with `ignoringOtherApps` even while another
    // application is active. False when that did not happen.
    virtual bool activate(std::int32_t processIdentifier, bool ignoringOtherApps) = 0;

    // The running applications with this bundle identifier, in launch order.
    std::vector<RunningApplication> applicationsWithBundleIdentifier(const std::string& bundleIdentifier);
    // This program as a running application.
    std::optional<RunningApplication> currentApplication();
};

} // namespace platform

} // namespace corvane
