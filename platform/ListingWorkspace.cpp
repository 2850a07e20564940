/*
 * Puts a cache in front of another workspace's application listings. Reads first drop what is kept
 * if the shared stale flag is set, then ask the inner workspace only for what is missing. The flag
 * is set by the window server's change notice and by each request that may alter what is running
 * or in front; the remaining calls pass straight through.
 */
#include "platform/ListingWorkspace.h"

#include <algorithm>

namespace corvane {

namespace platform {

// The flag starts out true and the listings empty, so the first read asks the inner workspace.
// Both references are kept or used without ownership, and the inner workspace must outlive this
// object.
ListingWorkspace::ListingWorkspace(Workspace& inner, WindowServer& windowServer) : inner_(inner) {
    // Told inside the window server's event handling: only noted, the next call lists.
    changes_ = windowServer.observeWindowChanges([stale = std::weak_ptr<bool>(stale_)] {
        // The lock fails once this workspace is gone, so a late notice touches nothing.
        if (auto flag = stale.lock()) *flag = true;
    });
}

ListingWorkspace::~ListingWorkspace() { changes_.cancel(); }

void ListingWorkspace::forget() { *stale_ = true; }

// Both listings go together, so neither outlives a change the other has noticed. The flag is
// cleared before the caller lists again: a change reported during that listing sets it once more,
// and the next read starts afresh.
void ListingWorkspace::dropIfStale() {
    if (!*stale_) return;
    running_.reset();
    frontmost_.reset();
    *stale_ = false;
}

std::vector<RunningApplication> ListingWorkspace::runningApplications() {
    if (!keepsListings()) return inner_.runningApplications();
    dropIfStale();
    if (!running_) running_ = inner_.runningApplications();
    return *running_;
}

std::optional<RunningApplication> ListingWorkspace::frontmostApplication() {
    if (!keepsListings()) return inner_.frontmostApplication();
    dropIfStale();
    // The outer optional says whether the question was asked, the inner one holds the answer. "No
    // application in front" is therefore kept too and not asked again on each call.
    if (!frontmost_) frontmost_ = inner_.frontmostApplication();
    return *frontmost_;
}

std::optional<RunningApplication> ListingWorkspace::runningApplication(std::int32_t processIdentifier) {
    if (!keepsListings()) return inner_.runningApplication(processIdentifier);
    // Searches a copy of the kept list, so looking up several processes in a row costs one listing
    // at most while nothing changes.
    auto running = runningApplications();
    auto found = std::find_if(running.begin(), running.end(), [&](const RunningApplication& application) {
        return application.processIdentifier == processIdentifier;
    });
    if (found == running.end()) return std::nullopt;
    return *found;
}

std::int32_t ListingWorkspace::currentProcessIdentifier() { return inner_.currentProcessIdentifier(); }

Subscription ListingWorkspace::observeActivation(std::function<void(const RunningApplication&)> observer) {
    return inner_.observeActivation(std::move(observer));
}

std::optional<std::string> ListingWorkspace::bundleIdentifier(const std::filesystem::path& bundlePath) {
    return inner_.bundleIdentifier(bundlePath);
}

std::optional<std::filesystem::path> ListingWorkspace::applicationPath(const std::string& bundleIdentifier) {
    return inner_.applicationPath(bundleIdentifier);
}

void ListingWorkspace::openApplication(const std::filesystem::path& bundlePath, const OpenConfiguration& configuration,
                                       OpenApplicationCompletion completion) {
    // Marked before the request and whatever its outcome, here and in the requests below: a
    // listing read from within the inner call is already fresh, and a failed request costs just
    // one extra listing.
    forget();
    inner_.openApplication(bundlePath, configuration, std::move(completion));
}

bool ListingWorkspace::open(const std::filesystem::path& path) {
    forget();
    return inner_.open(path);
}

bool ListingWorkspace::openURL(std::string_view url) {
    forget();
    return inner_.openURL(url);
}

bool ListingWorkspace::terminate(std::int32_t processIdentifier) {
    forget();
    return inner_.terminate(processIdentifier);
}

bool ListingWorkspace::forceTerminate(std::int32_t processIdentifier) {
    forget();
    return inner_.forceTerminate(processIdentifier);
}

bool ListingWorkspace::unhide(std::int32_t processIdentifier) {
    forget();
    return inner_.unhide(processIdentifier);
}

bool ListingWorkspace::activate(std::int32_t processIdentifier, bool ignoringOtherApps) {
    forget();
    return inner_.activate(processIdentifier, ignoringOtherApps);
}

} // namespace platform

} // namespace corvane
