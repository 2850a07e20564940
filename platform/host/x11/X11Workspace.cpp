/*
 * Answers questions about running applications by grouping the managed windows of an X11 desktop,
 * and carries out requests on them by sending messages to the window manager. Each query goes
 * through applications(), which reads the current client list afresh and asks record() which
 * application a window belongs to, so only those identities are kept between calls. Launching,
 * opening, desktop entries and activation observers are handed to desktop_, which calls back into
 * this object for the application list, activation and window ids. Root window property changes
 * arrive through handleEvent() and tell desktop_ when the frontmost application or the set of
 * windows may have changed.
 */
#include "platform/host/x11/X11Workspace.h"

#include "platform/host/x11/XcbAccess.h"

#include <algorithm>
#include <set>

namespace corvane {

namespace platform::host {

X11Workspace::X11Workspace(Options options) : options_(std::move(options)) {
    // Built before the event handler is added, because handleEvent() uses desktop_ without a
    // check. The callbacks capture this, so the object must stay at one address for as long as
    // desktop_ lives.
    desktop_ = std::make_unique<DesktopApplications>(
        DesktopApplications::Options{.mainQueue = options_.mainQueue,
                                     .files = options_.files,
                                     .processes = options_.processes,
                                     .entries = options_.entries,
                                     .executableSearchPath = options_.executableSearchPath,
                                     .launchTimeout = options_.launchTimeout},
        DesktopApplications::Owner{.applications = [this] { return applications(); },
                                   .activate = [this](std::int32_t pid) { return activate(pid, true); },
                                   .windows =
                                       [this] {
                                           std::vector<std::uint32_t> ids;
                                           for (const auto& window : options_.windows->clients())
                                               ids.push_back(window.id);
                                           return ids;
                                       }});
    XConnection& x = *options_.connection;
    // Without this mask the server would send no PropertyNotify for the root, and handleEvent()
    // would hear of no change.
    x.selectRootEvents(XCB_EVENT_MASK_PROPERTY_CHANGE);
    events_ = x.addEventHandler([this](const XEventRef& event) { handleEvent(event); });
    // Hands over the application that is frontmost at the start, since no event reports a state
    // that already holds.
    desktop_->frontmostMayHaveChanged(frontmostApplication(), false);
}

X11Workspace::~X11Workspace() {
    // The handler goes first, so that no event can reach desktop_ once it is destroyed. The
    // callbacks of desktop_ read options_ and records_, which still exist while it is torn down.
    events_.cancel();
    desktop_.reset();
}

// Finds the window's identity in the cache or has desktop_ work it out once. The pointer leads
// into records_, where later insertions do not move it, but it dies when applications() drops the
// window's serial.
const DesktopApplications::Identity* X11Workspace::record(const X11Windows::Window& window) {
    // A window whose process is not known belongs to no application.
    if (window.pid <= 0) return nullptr;
    if (auto found = records_.find(window.serial); found != records_.end()) return &found->second;
    const WindowClass& names = window.windowClass;
    auto identity = desktop_->identify({}, names.instance, names.className, window.pid);
    // A failed identification is not stored, so the next question about this window tries again.
    if (!identity) return nullptr;
    return &records_.emplace(window.serial, std::move(*identity)).first->second;
}

std::optional<std::string> X11Workspace::applicationName(std::uint32_t id) {
    auto window = options_.windows->window(id);
    const DesktopApplications::Identity* found = window ? record(*window) : nullptr;
    if (!found) return std::nullopt;
    return found->name;
}

std::vector<X11Workspace::Application> X11Workspace::applications() {
    // The windows in the order they first appeared; a record lives as long as its window (a new
    // window that takes a closed one's number is another window).
    auto clients = options_.windows->clients();
    std::set<std::uint64_t> current;
    for (const auto& window : clients) current.insert(window.serial);
    // Dropping the records of vanished windows here keeps the map from growing. It must happen
    // before the loop below takes pointers into the map.
    std::erase_if(records_, [&](const auto& entry) { return !current.contains(entry.first); });
    std::vector<Application> result;
    for (const auto& window : clients) {
        if (const auto* record = this->record(window)) {
            DesktopApplications::addWindow(result, window.pid, *record, window.id, window.hidden);
        }
    }
    return result;
}

std::vector<RunningApplication> X11Workspace::runningApplications() {
    std::vector<RunningApplication> result;
    for (auto& app : applications()) result.push_back(std::move(app.info));
    return result;
}

// Moves the match out of a list built for this call alone, so the caller owns the result and
// nothing shared is emptied.
std::optional<X11Workspace::Application> X11Workspace::applicationOf(std::uint32_t id) {
    for (auto& app : applications()) {
        if (std::find(app.windows.begin(), app.windows.end(), id) != app.windows.end()) return std::move(app);
    }
    return std::nullopt;
}

std::optional<RunningApplication> X11Workspace::frontmostApplication() {
    XConnection& x = *options_.connection;
    auto active = options_.windows->activeWindow();
    if (!active) return std::nullopt;
    if (auto app = applicationOf(*active)) return std::move(app->info);
    // A dialog or panel that is no managed client of its own belongs to the window it is for.
    if (auto owner = xcb::windowProperty(x, *active, XCB_ATOM_WM_TRANSIENT_FOR); owner && *owner != 0) {
        if (auto app = applicationOf(*owner)) return std::move(app->info);
    }
    return std::nullopt;
}

// One process can have several entries with different identities; the first in window order is
// returned.
std::optional<RunningApplication> X11Workspace::runningApplication(std::int32_t processIdentifier) {
    for (auto& app : applications()) {
        if (app.info.processIdentifier == processIdentifier) return std::move(app.info);
    }
    return std::nullopt;
}

std::int32_t X11Workspace::currentProcessIdentifier() { return DesktopApplications::currentProcessIdentifier(); }

Subscription X11Workspace::observeActivation(std::function<void(const RunningApplication&)> observer) {
    return desktop_->observeActivation(std::move(observer));
}

void X11Workspace::handleEvent(const XEventRef& event) {
    if (event.type != XCB_PROPERTY_NOTIFY) return;
    // The cast holds only because the type was checked above.
    const auto& notify = *static_cast<const xcb_property_notify_event_t*>(event.event);
    XConnection& x = *options_.connection;
    // Handlers hear the events of the whole connection, including property changes of other
    // windows that were selected elsewhere.
    if (notify.window != x.root()) return;
    if (notify.atom == ewmhOf(x)._NET_ACTIVE_WINDOW) desktop_->frontmostMayHaveChanged(frontmostApplication());
    if (notify.atom == ewmhOf(x)._NET_CLIENT_LIST) desktop_->windowsChanged();
}

std::optional<std::string> X11Workspace::bundleIdentifier(const std::filesystem::path& bundlePath) {
    return desktop_->bundleIdentifier(bundlePath);
}

std::optional<std::filesystem::path> X11Workspace::applicationPath(const std::string& bundleIdentifier) {
    return desktop_->applicationPath(bundleIdentifier);
}

void X11Workspace::openApplication(const std::filesystem::path& bundlePath, const OpenConfiguration& configuration,
                                   OpenApplicationCompletion completion) {
    desktop_->openApplication(bundlePath, configuration, std::move(completion));
}

std::optional<std::vector<std::string>> X11Workspace::settingsCommand(
    std::string_view url, const std::function<bool(const std::string&)>& installed) {
    return DesktopApplications::settingsCommand(url, installed);
}

bool X11Workspace::open(const std::filesystem::path& path) { return desktop_->open(path); }

bool X11Workspace::openURL(std::string_view url) { return desktop_->openURL(url); }

// True means that at least one close request was sent, not that the application has quit. The loop
// goes on after a match, since several entries may share the process.
bool X11Workspace::terminate(std::int32_t processIdentifier) {
    XConnection& x = *options_.connection;
    bool asked = false;
    for (const auto& app : applications()) {
        if (app.info.processIdentifier != processIdentifier) continue;
        for (std::uint32_t id : app.windows) {
            xcb_ewmh_request_close_window(&ewmhOf(x), x.screenNumber(), id, XCB_CURRENT_TIME,
                                          XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER);
            asked = true;
        }
    }
    x.flush();
    return asked;
}

bool X11Workspace::forceTerminate(std::int32_t processIdentifier) {
    // An application with a window whose process the X server does not vouch for may be
    // another program's windows relayed (ssh, a nested server): its number is not its process.
    bool vouched = true;
    for (const auto& window : options_.windows->clients()) {
        if (window.pid == processIdentifier && !window.processConfirmed) vouched = false;
    }
    return desktop_->forceTerminate(processIdentifier, vouched);
}

bool X11Workspace::unhide(std::int32_t processIdentifier) {
    XConnection& x = *options_.connection;
    bool shown = false;
    for (const auto& app : applications()) {
        if (app.info.processIdentifier != processIdentifier) continue;
        for (std::uint32_t id : app.windows) {
            // Looked up again because the hidden state is kept per window, and the window may be
            // unknown by now.
            auto window = options_.windows->window(id);
            if (!window || !window->hidden) continue;
            // Mapping a minimised (iconic) window asks the window manager to show it again.
            xcb_map_window(xcbOf(x), id);
            shown = true;
        }
    }
    x.flush();
    return shown;
}

// The second argument is ignored, so both values behave alike. Unlike terminate() and unhide(),
// this stops at the first matching entry, as only one window can become active.
bool X11Workspace::activate(std::int32_t processIdentifier, bool) {
    XConnection& x = *options_.connection;
    auto stacking = options_.windows->stacking();
    for (const auto& app : applications()) {
        if (app.info.processIdentifier != processIdentifier) continue;
        // Its top window: the last of its windows in the stacking order (bottom to top).
        std::uint32_t target = app.windows.back();
        for (const auto& window : stacking) {
            if (std::find(app.windows.begin(), app.windows.end(), window.id) != app.windows.end()) target = window.id;
        }
        // The request also carries the window that is active now; 0 stands for none.
        auto current = options_.windows->activeWindow().value_or(0);
        // Source 2: a pager or tool acting for the user, which window managers obey.
        xcb_ewmh_request_change_active_window(&ewmhOf(x), x.screenNumber(), target, XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER,
                                              XCB_CURRENT_TIME, current);
        x.flush();
        return true;
    }
    return false;
}

} // namespace platform::host

} // namespace corvane
