#pragma once

#include "platform/Workspace.h"

#include <filesystem>
#include <map>
#include <set>
#include <string>

namespace corvane {

namespace platform::sim {

class SimulatedDesktop;

// The workspace of the simulated desktop. Opening an application bundle the desktop knows
// launches it as a new running application (or reuses the running one) and, when activating,
// makes it frontmost; the completion hears the outcome on a worker thread after the main queue
// turns. Opening a URL launches the application registered for its scheme. Every open and
// quit request is logged as an effect. Opening, URL schemes and quit requests can be refused.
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
    void openApplication(const std::filesystem::path& bundlePath, const OpenConfiguration& configuration,
                         OpenApplicationCompletion completion) override;
    bool open(const std::filesystem::path& path) override;
    bool openURL(std::string_view url) override;
    bool terminate(std::int32_t processIdentifier) override;
    bool forceTerminate(std::int32_t processIdentifier) override;
    bool unhide(std::int32_t processIdentifier) override;
    bool activate(std::int32_t processIdentifier, bool ignoringOtherApps) override;

    // Opening the application, file or folder at the path fails with the description.
    void failOpening(const std::filesystem::path& path, std::string description);
    // URLs of the scheme open the application with the bundle identifier, when it is installed.
    // "x-apple.systempreferences" opens "com.apple.systempreferences" from the start.
    void setURLHandler(std::string scheme, std::string bundleIdentifier);
    // Opening URLs of the scheme fails.
    void refuseURLScheme(std::string scheme);
    // The application refuses polite requests to quit.
    void refuseTermination(std::int32_t processIdentifier);
    // Asked to quit politely, the application accepts but keeps running (it asks the user to
    // save, or hangs); only a forced quit ends it.
    void keepRunningWhenAsked(std::int32_t processIdentifier);

private:
    Result<RunningApplication> launch(const std::filesystem::path& bundlePath, const OpenConfiguration& configuration);

    SimulatedDesktop& desktop_;
    std::map<std::filesystem::path, std::string> openFailures_;
    std::map<std::string, std::string, std::less<>> urlHandlers_{
        {"x-apple.systempreferences", "com.apple.systempreferences"}};
    std::set<std::string, std::less<>> refusedSchemes_;
    std::set<std::int32_t> refusingTermination_;
    std::set<std::int32_t> keepingRunning_;
};

} // namespace platform::sim

} // namespace corvane
