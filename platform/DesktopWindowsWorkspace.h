#pragma once

#include "platform/DesktopApplications.h"
#include "platform/DesktopWindows.h"
#include "platform/Workspace.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace corvane {

namespace platform {

// The running applications as a desktop's own window list tells them (DesktopWindows), where the
// display server gives programs no view of each other's windows.
//
//  - The running applications are the processes of the normal windows whose process the desktop
//    names (pid 0 belongs to none), one per process and desktop file ID, in the order their first
//    windows appeared. A window's application is the desktop entry its app_id names exactly
//    ("org.gnome.TextEditor" is "org.gnome.TextEditor.desktop"), else the one its class matches as
//    on X11 (StartupWMClass, entry ID, Exec program, /proc/PID/exe; see DesktopApplications).
//  - The frontmost application is the focused window's; a change of it reaches the activation
//    observers on the main queue, looked at after the desktop's news (observeChanges).
//  - activate focuses the application's front window, unhide shows its minimised windows again,
//    terminate asks each of its windows to close; forceTerminate only ever kills a process the
//    desktop vouches for (DesktopWindow::processConfirmed), by DesktopApplications' rules.
//  - Opening applications, files and URLs as DesktopApplications does; a launch completes when
//    a window of it appears in the list.
// Main thread; completions run on a thread of the workspace's own.
class DesktopWindowsWorkspace final : public Workspace {
public:
    struct Options {
        DesktopWindows* windows = nullptr;
        // The main queue, files, processes, desktop entries and search path.
        DesktopApplications::Options applications = {};
    };

    explicit DesktopWindowsWorkspace(Options options);
    ~DesktopWindowsWorkspace() override;
    DesktopWindowsWorkspace(const DesktopWindowsWorkspace&) = delete;
    DesktopWindowsWorkspace& operator=(const DesktopWindowsWorkspace&) = delete;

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

    // The name of the application a window of the list belongs to; none for a window of no
    // known application.
    std::optional<std::string> applicationName(std::uint32_t window);

private:
    using Application = DesktopApplications::Application;

    const DesktopApplications::Identity* record(const DesktopWindow& window);
    // The list's windows that belong to applications, in the order they first appeared.
    std::vector<DesktopWindow> applicationWindows();
    std::vector<Application> applications();
    void changed();

    Options options_;
    // What each window's names say about its application, by window (numbers are never reused).
    std::map<std::uint32_t, DesktopApplications::Identity> records_;
    // The order windows were first seen in.
    std::map<std::uint32_t, std::uint64_t> firstSeen_;
    std::uint64_t nextSeen_ = 0;
    std::unique_ptr<DesktopApplications> desktop_;
    bool lookPosted_ = false;
    Subscription changes_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace platform

} // namespace corvane
