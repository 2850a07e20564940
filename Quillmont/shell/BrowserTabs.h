#pragma once

#include "platform/ChildProcesses.h"
#include "platform/Scheduler.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// The titles of up to eight tabs of a browser, for the Dock preview: the system's script runner
// asks the browser through a fixed AppleScript (only for four known browsers). The script runs as
// a child process; once started it runs to its end. Any failure gives no titles.
class BrowserTabs {
public:
    using Completion = std::function<void(std::vector<std::string> titles)>;

    static constexpr std::array<std::string_view, 4> supportedBundleIdentifiers = {"com.brave.Browser",
                                                                                   "com.google.Chrome",
                                                                                   "com.apple.Safari",
                                                                                   "com.microsoft.edgemac"};
    static constexpr std::string_view scriptRunner = "/usr/bin/osascript";
    static constexpr std::size_t maximumTitles = 8;

    static bool isSupported(std::string_view bundleIdentifier);
    // The script for a browser: its fourteen lines joined by line feeds.
    static std::string script(std::string_view bundleIdentifier);
    // The script's output: titles separated by the unit separator (U+001F), each trimmed, empty
    // ones dropped; invalid UTF-8 is replaced.
    static std::vector<std::string> parse(std::string_view output);

    // Asks the browser for its tab titles; the completion gets them on the main queue (at once
    // for an unsupported or absent identifier, empty on any failure).
    static void fetch(platform::ChildProcesses& processes, platform::Scheduler& mainQueue,
                      const std::optional<std::string>& bundleIdentifier, Completion completion);
};

} // namespace corvane
