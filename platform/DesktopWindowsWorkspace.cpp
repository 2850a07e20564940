/*
 * Derives applications from the route's window list on demand: applicationWindows() filters and
 * orders the windows, record() finds each one's identity, and applications() groups them for the
 * queries. The identities and first-seen numbers are the state kept between calls, and both are
 * dropped when applicationWindows() no longer finds the window. News from the route is gathered
 * into one posted look, which passes the frontmost application and the window change to desktop_.
 * Launching and opening are handed to desktop_, while closing, unminimising and focusing go to the
 * route window by window.
 */
#include "platform/DesktopWindowsWorkspace.h"

#include <algorithm>
#include <set>

namespace corvane {

namespace platform {

DesktopWindowsWorkspace::DesktopWindowsWorkspace(Options options) : options_(std::move(options)) {
    // The callbacks capture this and can reach desktop_ through record(), which needs it assigned
    // already, so they must not run for a new window while DesktopApplications is still being
    // constructed.
    desktop_ = std::make_unique<DesktopApplications>(
        options_.applications,
        DesktopApplications::Owner{.applications = [this] { return applications(); },
                                   .activate = [this](std::int32_t pid) { return activate(pid, true); },
                                   .windows =
                                       [this] {
                                           // Every id in the list, panels and windows without a
                                           // process included, unlike the applications callback,
                                           // which sees normal windows with a process.
                                           std::vector<std::uint32_t> ids;
                                           for (const auto& window : options_.windows->windows())
                                               ids.push_back(window.id);
                                           return ids;
                                       }});
    changes_ = options_.windows->observeChanges([this] {
        // The route is in the middle of its news: the list is read once they are handled.
        if (lookPosted_) return;
        lookPosted_ = true;
        // The weak pointer is tested before any member is touched, as the workspace may be gone
        // when the work runs. The flag is cleared before changed(), so news arriving during the
        // look posts another one.
        options_.applications.mainQueue->post([this, alive = std::weak_ptr<bool>(alive_)] {
            if (!alive.lock()) return;
            lookPosted_ = false;
            changed();
        });
    });
    desktop_->frontmostMayHaveChanged(frontmostApplication(), false);
}

// The subscription goes first so that no news arrives during teardown, then desktop_, whose
// callbacks use this object's members, while those members still exist.
DesktopWindowsWorkspace::~DesktopWindowsWorkspace() {
    changes_.cancel();
    desktop_.reset();
}

// Works from the list as it is now, not from each piece of news: if focus went from window 3 to 7
// to 9 before the posted look, only 9 is seen.
void DesktopWindowsWorkspace::changed() {
    desktop_->frontmostMayHaveChanged(frontmostApplication());
    desktop_->windowsChanged();
}

// Also does the housekeeping of both maps, so it can erase the identity a pointer from record()
// refers to; don't keep such a pointer across a call.
std::vector<DesktopWindow> DesktopWindowsWorkspace::applicationWindows() {
    auto windows = options_.windows->windows();
    std::erase_if(windows, [](const DesktopWindow& window) { return !window.normal || window.pid <= 0; });
    std::set<std::uint32_t> current;
    for (const auto& window : windows) {
        current.insert(window.id);
        // Windows first met in the same call are numbered front to back. If 7 and 3 come first
        // they get 0 and 1; a later list of 3, 9, 7 gives 9 the number 2, and the result is 7, 3,
        // 9 whatever the stacking.
        if (!firstSeen_.contains(window.id)) firstSeen_[window.id] = nextSeen_++;
    }
    // A record lives as long as its window.
    std::erase_if(records_, [&](const auto& entry) { return !current.contains(entry.first); });
    // A window that leaves the filtered list and comes back counts as new and goes to the end.
    std::erase_if(firstSeen_, [&](const auto& entry) { return !current.contains(entry.first); });
    std::stable_sort(windows.begin(), windows.end(), [&](const DesktopWindow& a, const DesktopWindow& b) {
        return firstSeen_.at(a.id) < firstSeen_.at(b.id);
    });
    return windows;
}

// The pointer leads into records_, where adding other windows does not move it. A found identity
// is kept even if the window's app_id changes later.
const DesktopApplications::Identity* DesktopWindowsWorkspace::record(const DesktopWindow& window) {
    if (window.pid <= 0) return nullptr;
    if (auto found = records_.find(window.id); found != records_.end()) return &found->second;
    // The app_id names a desktop entry exactly, else it is matched as a window class.
    auto identity = desktop_->identify(window.appId, window.instance, window.appId, window.pid);
    // A failure is not remembered, so the next call tries this window again.
    if (!identity) return nullptr;
    return &records_.emplace(window.id, std::move(*identity)).first->second;
}

std::vector<DesktopWindowsWorkspace::Application> DesktopWindowsWorkspace::applications() {
    std::vector<Application> result;
    for (const auto& window : applicationWindows()) {
        if (const auto* record = this->record(window)) {
            DesktopApplications::addWindow(result, window.pid, *record, window.id, window.minimized);
        }
    }
    return result;
}

std::optional<std::string> DesktopWindowsWorkspace::applicationName(std::uint32_t id) {
    for (const auto& window : options_.windows->windows()) {
        if (window.id != id) continue;
        if (!window.normal) return std::nullopt;
        const auto* found = record(window);
        if (!found) return std::nullopt;
        return found->name;
    }
    return std::nullopt;
}

std::vector<RunningApplication> DesktopWindowsWorkspace::runningApplications() {
    std::vector<RunningApplication> result;
    for (auto& app : applications()) result.push_back(std::move(app.info));
    return result;
}

// The focused window is looked for in the whole list, but matched against applications' windows
// only: with a panel focused there is no frontmost application.
std::optional<RunningApplication> DesktopWindowsWorkspace::frontmostApplication() {
    std::optional<std::uint32_t> focused;
    for (const auto& window : options_.windows->windows()) {
        if (window.focused) focused = window.id;
    }
    if (!focused) return std::nullopt;
    for (auto& app : applications()) {
        if (std::find(app.windows.begin(), app.windows.end(), *focused) != app.windows.end()) {
            return std::move(app.info);
        }
    }
    return std::nullopt;
}

std::optional<RunningApplication> DesktopWindowsWorkspace::runningApplication(std::int32_t processIdentifier) {
    for (auto& app : applications()) {
        if (app.info.processIdentifier == processIdentifier) return std::move(app.info);
    }
    return std::nullopt;
}

std::int32_t DesktopWindowsWorkspace::currentProcessIdentifier() {
    return DesktopApplications::currentProcessIdentifier();
}

Subscription DesktopWindowsWorkspace::observeActivation(std::function<void(const RunningApplication&)> observer) {
    return desktop_->observeActivation(std::move(observer));
}

std::optional<std::string> DesktopWindowsWorkspace::bundleIdentifier(const std::filesystem::path& bundlePath) {
    return desktop_->bundleIdentifier(bundlePath);
}

std::optional<std::filesystem::path> DesktopWindowsWorkspace::applicationPath(const std::string& bundleIdentifier) {
    return desktop_->applicationPath(bundleIdentifier);
}

void DesktopWindowsWorkspace::openApplication(const std::filesystem::path& bundlePath,
                                              const OpenConfiguration& configuration,
                                              OpenApplicationCompletion completion) {
    desktop_->openApplication(bundlePath, configuration, std::move(completion));
}

bool DesktopWindowsWorkspace::open(const std::filesystem::path& path) { return desktop_->open(path); }

bool DesktopWindowsWorkspace::openURL(std::string_view url) { return desktop_->openURL(url); }

// True means the route accepted at least one close request, not that the process ended.
bool DesktopWindowsWorkspace::terminate(std::int32_t processIdentifier) {
    bool asked = false;
    for (const auto& window : applicationWindows()) {
        if (window.pid != processIdentifier || !record(window)) continue;
        // close() stands on the left of the or, so that an earlier success does not skip the
        // remaining windows.
        asked = options_.windows->close(window.id) || asked;
    }
    return asked;
}

bool DesktopWindowsWorkspace::forceTerminate(std::int32_t processIdentifier) {
    // Only a process the desktop read from the client's connection: a window's own word for its
    // process could name any process of the user's.
    bool confirmed = false;
    // One unconfirmed window spoils the process: with two windows of process 42, one confirmed and
    // one not, false is passed on. No window at all gives false too. Panels count here as well.
    bool unconfirmed = false;
    for (const auto& window : options_.windows->windows()) {
        if (window.pid != processIdentifier) continue;
        (window.processConfirmed ? confirmed : unconfirmed) = true;
    }
    return desktop_->forceTerminate(processIdentifier, confirmed && !unconfirmed);
}

// False when the application has no minimised window, as well as when the route refuses every
// request.
bool DesktopWindowsWorkspace::unhide(std::int32_t processIdentifier) {
    bool shown = false;
    for (const auto& window : applicationWindows()) {
        if (window.pid != processIdentifier || !window.minimized || !record(window)) continue;
        shown = options_.windows->setMinimized(window.id, false) || shown;
    }
    return shown;
}

// Reads the route's list directly because applicationWindows() would reorder it by first
// appearance. The route's answer for the first match is final; no further window is tried.
bool DesktopWindowsWorkspace::activate(std::int32_t processIdentifier, bool) {
    // The list runs front to back: the application's first window is its front one.
    for (const auto& window : options_.windows->windows()) {
        if (!window.normal || window.pid <= 0 || window.pid != processIdentifier || !record(window)) continue;
        return options_.windows->activate(window.id);
    }
    return false;
}

} // namespace platform

} // namespace corvane
