#pragma once

#include "platform/WindowServer.h"
#include "platform/Workspace.h"

#include <memory>
#include <optional>
#include <vector>

namespace corvane {

namespace platform {

// A workspace whose running applications are windows (X11: an application is known by its
// windows' class and process), listed once and kept while the window server tells of no window
// change (observeWindowChanges): each listing of the inner workspace asks the server about every
// window, and a desktop left alone changes nothing. The list, the application in front and the
// look-up of a process come from the kept listing; a change the window server tells of, or a
// request this program makes (opening, activating, quitting, unhiding), makes the next call list
// again. Where the window server cannot tell of changes every call goes to the inner workspace.
// Everything else is handed on. Main thread.
class ListingWorkspace final : public Workspace {
public:
    ListingWorkspace(Workspace& inner, WindowServer& windowServer);
    ~ListingWorkspace() override;
    ListingWorkspace(const ListingWorkspace&) = delete;
    ListingWorkspace& operator=(const ListingWorkspace&) = delete;

    // Whether listings are kept (the window server tells of changes).
    bool keepsListings() const { return changes_.isActive(); }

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

private:
    void forget();
    void dropIfStale();

    Workspace& inner_;
    std::optional<std::vector<RunningApplication>> running_;
    std::optional<std::optional<RunningApplication>> frontmost_;
    // Ends with the workspace; the window server's handler holds it weakly.
    std::shared_ptr<bool> stale_ = std::make_shared<bool>(true);
    Subscription changes_;
};

} // namespace platform

} // namespace corvane
