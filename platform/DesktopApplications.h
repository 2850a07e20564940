#pragma once

#include "platform/ChildProcesses.h"
#include "platform/DesktopEntries.h"
#include "platform/Files.h"
#include "platform/Scheduler.h"
#include "platform/Workspace.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

namespace platform {

// What a Linux desktop's workspaces have in common, whoever tells them about the windows (an
// X11 window manager, a Wayland compositor's own window list):
//
//  - An application is known by its desktop file ID ("org.gnome.TextEditor", "kde-konsole"). A
//    window's names are matched against the desktop entries: an entry whose ID is exactly the
//    name the desktop gives the application (a Wayland app_id, KWin's desktopFileName), else the
//    entry whose StartupWMClass names the window's class, else one whose ID is the class (or ends
//    with it), else one whose Exec program is the class or the program the window's process runs
//    (/proc/PID/exe). Without a matching entry the window is known by its class.
//  - openApplication activates a running application, or starts its desktop entry (Exec with its
//    field codes filled, no shell, in the entry's Path) and completes once a window of it
//    appears (windowsChanged), or with an error after the launch timeout.
//  - open and openURL hand the file or URL to the desktop's opener (xdg-open); the macOS
//    settings panes the program opens go to the nearest settings module of this desktop.
//  - forceTerminate sends SIGKILL, never to init or this program, never to a process the desktop
//    does not vouch for, and only to a process of this user (run as root: only to one this
//    program started).
//  - Activation observers hear, on the main queue, each application that becomes frontmost.
//
// Main thread; completions run on a thread of its own.
class DesktopApplications {
public:
    struct Options {
        Scheduler* mainQueue = nullptr;
        Files* files = nullptr;
        ChildProcesses* processes = nullptr;
        DesktopEntries::Options entries = {};
        // Where programs named without a folder are looked for ($PATH).
        std::string executableSearchPath = {};
        // How long a launched application may take to show its first window.
        double launchTimeout = 10;
    };

    // What the desktop's names of a window make of its application.
    struct Identity {
        std::string identifier;
        std::string name;
        std::optional<std::filesystem::path> path;
    };

    // A running application and its windows, in the order they appeared.
    struct Application {
        RunningApplication info;
        std::vector<std::uint32_t> windows;
    };

    // What the workspace that owns this knows: its applications now, and how it brings one to
    // the front.
    struct Owner {
        std::function<std::vector<Application>()> applications;
        std::function<bool(std::int32_t pid)> activate;
        // Every window the desktop shows now, of an application or not.
        std::function<std::vector<std::uint32_t>()> windows;
    };

    DesktopApplications(Options options, Owner owner);
    ~DesktopApplications();
    DesktopApplications(const DesktopApplications&) = delete;
    DesktopApplications& operator=(const DesktopApplications&) = delete;

    // The application of a window by the desktop's names for it: `exactId` is the desktop file
    // ID the desktop names (empty where it names none, as on X11), `instance` and `className` the
    // window's class (WM_CLASS; a Wayland app_id is a class too), `pid` its process. None when
    // the window names nothing.
    std::optional<Identity> identify(const std::string& exactId, const std::string& instance,
                                     const std::string& className, std::optional<std::int32_t> pid);
    // Adds one window to a list of applications: to its application (the same process and
    // identifier) when the list has it, else as a new one at the end. An application counts as
    // hidden while every window of it is minimised.
    static void addWindow(std::vector<Application>& applications, std::int32_t pid, const Identity& identity,
                          std::uint32_t window, bool minimized);

    Subscription observeActivation(std::function<void(const RunningApplication&)> observer);
    // The application in front may have changed: the observers hear of it when it did (none in
    // front changes nothing). Without `tell` it is only noted (at start).
    void frontmostMayHaveChanged(const std::optional<RunningApplication>& front, bool tell = true);
    // The windows may have changed: a launch that showed a window completes.
    void windowsChanged();

    std::optional<std::string> bundleIdentifier(const std::filesystem::path& bundlePath);
    std::optional<std::filesystem::path> applicationPath(const std::string& bundleIdentifier);
    void openApplication(const std::filesystem::path& bundlePath, const OpenConfiguration& configuration,
                         Workspace::OpenApplicationCompletion completion);
    bool open(const std::filesystem::path& path);
    bool openURL(std::string_view url);
    // `vouched`: the desktop confirms the process of every window that names it.
    bool forceTerminate(std::int32_t processIdentifier, bool vouched);
    static std::int32_t currentProcessIdentifier();

    // The settings module of this desktop that stands for a macOS settings URL, as a command
    // line, when one is installed; none when the desktop has none.
    static std::optional<std::vector<std::string>> settingsCommand(
        std::string_view url, const std::function<bool(const std::string&)>& installed);

private:
    struct PendingLaunch;
    class Completions;

    const DesktopEntry* entryFor(const std::string& exactId, const std::string& instance, const std::string& className,
                                 std::optional<std::int32_t> pid);
    const std::vector<DesktopEntry>& entries(bool refresh);
    std::optional<std::filesystem::path> findProgram(const std::string& name);
    bool launchDetached(const std::vector<std::string>& commandLine, const std::optional<std::string>& workingDirectory,
                        std::string& why);
    void finishLaunch(std::uint64_t id, Result<RunningApplication> outcome);
    std::set<std::uint32_t> windowsNow();

    Options options_;
    Owner owner_;
    // The processes this program started.
    std::set<std::int32_t> started_;
    std::vector<DesktopEntry> entries_;
    double entriesLoaded_ = -1;
    std::map<std::uint64_t, std::function<void(const RunningApplication&)>> observers_;
    std::uint64_t nextObserver_ = 1;
    std::optional<std::pair<std::int32_t, std::string>> lastActive_;
    std::map<std::uint64_t, std::unique_ptr<PendingLaunch>> launches_;
    std::uint64_t nextLaunch_ = 1;
    std::unique_ptr<Completions> completions_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace platform

} // namespace corvane
