#pragma once

#include "platform/ChildProcesses.h"
#include "platform/DesktopApplications.h"
#include "platform/DesktopEntries.h"
#include "platform/Files.h"
#include "platform/Scheduler.h"
#include "platform/Workspace.h"
#include "platform/host/x11/X11Windows.h"
#include "platform/host/x11/XConnection.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace corvane {

namespace platform::host {

// The running applications of an X11 desktop, read from an EWMH window manager.
//
//  - An application is known by its desktop file ID ("org.gnome.TextEditor", "kde-konsole"):
//    a window's WM_CLASS is matched against the desktop entries' StartupWMClass, else against
//    an entry's ID or the program of its Exec line, else the program the window's process runs
//    (/proc/PID/exe); a window without a matching entry is known by its WM_CLASS instance. Its
//    name is the entry's (localised) Name, its path the entry's file.
//  - The running applications are those with managed windows (_NET_CLIENT_LIST), one per
//    process (as X11Windows knows it: the X server's word, not the window's) and ID, in the order
//    their first windows appeared; a window whose process is not known belongs to none. The
//    frontmost is the application of _NET_ACTIVE_WINDOW, and a change of it reaches the
//    activation observers on the main queue.
//  - activate asks the window manager to activate the application's top window, unhide maps its
//    minimised windows, terminate asks each of its windows to close (_NET_CLOSE_WINDOW: the
//    application may still ask to save), forceTerminate sends SIGKILL: never to init or this
//    program, never to a process a window of it names without the X server confirming it, and
//    only to a process of this user (run as root: only to one this program started).
//  - openApplication activates a running application, or starts its desktop entry (Exec with
//    its field codes filled, no shell, in the entry's Path) and completes once a window of it
//    appears, or with an error after 10 s.
//  - open and openURL hand the file or URL to the desktop's opener; the macOS settings panes the
//    program opens go to the nearest settings module of this desktop, or are reported as not
//    openable.
//
// A window that vanishes between two requests is skipped. Main thread; completions run on a
// thread of the workspace's own.
class X11Workspace final : public Workspace {
public:
    // Starts a program with its arguments (the first is the program), in a working folder;
    // the process identifier or why it did not start.
    struct Options {
        std::shared_ptr<XConnection> connection = nullptr;
        // The managed windows (on the same connection).
        X11Windows* windows = nullptr;
        Scheduler* mainQueue = nullptr;
        Files* files = nullptr;
        ChildProcesses* processes = nullptr;
        DesktopEntries::Options entries = {};
        // Where programs named without a folder are looked for ($PATH).
        std::string executableSearchPath = {};
        // How long a launched application may take to show its first window.
        double launchTimeout = 10;
    };

    explicit X11Workspace(Options options);
    ~X11Workspace() override;
    X11Workspace(const X11Workspace&) = delete;
    X11Workspace& operator=(const X11Workspace&) = delete;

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

    // The name of the application a managed window belongs to (as runningApplications names
    // it); none for a window it does not know. Remembered per window, so asking again is free.
    std::optional<std::string> applicationName(std::uint32_t window);

    // The settings module of this desktop that stands for a macOS settings URL, as a command
    // line, when one is installed (searched in `searchPath`); none when the desktop has none.
    static std::optional<std::vector<std::string>> settingsCommand(
        std::string_view url, const std::function<bool(const std::string&)>& installed);

private:
    using Application = DesktopApplications::Application;

    const DesktopApplications::Identity* record(const X11Windows::Window& window);
    std::vector<Application> applications();
    std::optional<Application> applicationOf(std::uint32_t window);
    void handleEvent(const XEventRef& event);

    Options options_;
    // What each window's class and process say about its application, by the windows' serials
    // (X11Windows::Window::serial).
    std::map<std::uint64_t, DesktopApplications::Identity> records_;
    // Desktop entries, launches, opening and the activation observers, as every Linux desktop has them.
    std::unique_ptr<DesktopApplications> desktop_;
    Subscription events_;
};

} // namespace platform::host

} // namespace corvane
