/*
 * Wraps a workspace so a test can measure how often code under test asks about running
 * applications. The caller uses this object in place of the real one, calls reset() before the
 * stretch of interest and reads the three counters afterwards. Opening, quitting, activating and
 * the other calls pass through uncounted, and results come back unchanged.
 */
#pragma once

#include "platform/Workspace.h"

#include <cstdint>

namespace corvane {

// A workspace that hands every call to another one and counts the calls that list the running
// applications: on X11 each of them reads every window's state from the server.
class CountingWorkspace final : public platform::Workspace {
public:
    // Keeps only a reference, so the inner workspace must outlive this object.
    explicit CountingWorkspace(platform::Workspace& inner) : inner_(inner) {}

    // Since the last reset: runningApplications(), frontmostApplication() and
    // runningApplication(pid) calls.
    int listings() const { return listings_; }
    // Kept apart from listings(), so a test can tell a full listing from a question about one
    // application.
    int frontmostReads() const { return frontmostReads_; }
    int lookups() const { return lookups_; }
    // Assigns right to left, which leaves all three counters at zero; the inner workspace is not
    // touched.
    void reset() { listings_ = frontmostReads_ = lookups_ = 0; }

    // Counts before forwarding, so a call is counted whatever the inner workspace answers. The
    // same holds for the two lookups below.
    std::vector<platform::RunningApplication> runningApplications() override {
        ++listings_;
        return inner_.runningApplications();
    }
    std::optional<platform::RunningApplication> frontmostApplication() override {
        ++frontmostReads_;
        return inner_.frontmostApplication();
    }
    std::optional<platform::RunningApplication> runningApplication(std::int32_t processIdentifier) override {
        ++lookups_;
        return inner_.runningApplication(processIdentifier);
    }
    std::int32_t currentProcessIdentifier() override { return inner_.currentProcessIdentifier(); }
    platform::Subscription observeActivation(
        std::function<void(const platform::RunningApplication&)> observer) override {
        // The observer is registered with the inner workspace itself, so its notifications bypass
        // this object and leave the counters alone. Queries the observer makes through this object
        // still count.
        return inner_.observeActivation(std::move(observer));
    }
    std::optional<std::string> bundleIdentifier(const std::filesystem::path& bundlePath) override {
        return inner_.bundleIdentifier(bundlePath);
    }
    std::optional<std::filesystem::path> applicationPath(const std::string& bundleIdentifier) override {
        return inner_.applicationPath(bundleIdentifier);
    }
    void openApplication(const std::filesystem::path& bundlePath, const platform::OpenConfiguration& configuration,
                         OpenApplicationCompletion completion) override {
        inner_.openApplication(bundlePath, configuration, std::move(completion));
    }
    bool open(const std::filesystem::path& path) override { return inner_.open(path); }
    bool openURL(std::string_view url) override { return inner_.openURL(url); }
    bool terminate(std::int32_t processIdentifier) override { return inner_.terminate(processIdentifier); }
    bool forceTerminate(std::int32_t processIdentifier) override { return inner_.forceTerminate(processIdentifier); }
    bool unhide(std::int32_t processIdentifier) override { return inner_.unhide(processIdentifier); }
    bool activate(std::int32_t processIdentifier, bool ignoringOtherApps) override {
        return inner_.activate(processIdentifier, ignoringOtherApps);
    }

private:
    platform::Workspace& inner_;
    int listings_ = 0;
    int frontmostReads_ = 0;
    int lookups_ = 0;
};

} // namespace corvane
