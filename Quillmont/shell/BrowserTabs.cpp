/*
 * Gets browser tab titles by running a generated AppleScript in a child process and splitting what
 * it prints. fetch() turns away unsupported browsers first, then launches the script; the
 * termination callback parses the output and posts the titles to the main queue. No state is kept
 * between calls, so each fetch stands alone.
 */
#include "Quillmont/shell/BrowserTabs.h"

#include "Quillmont/actions/SystemActions.h"

#include <algorithm>
#include <memory>

namespace corvane {

bool BrowserTabs::isSupported(std::string_view bundleIdentifier) {
    return std::find(supportedBundleIdentifiers.begin(), supportedBundleIdentifiers.end(), bundleIdentifier) !=
           supportedBundleIdentifiers.end();
}

std::string BrowserTabs::script(std::string_view bundleIdentifier) {
    // Leaving a loop in AppleScript ends only the innermost one, so the count of 8 is tested again
    // after the tab loop to stop the window loop too. That 8 is written out here and has to agree
    // with maximumTitles.
    const std::array<std::string, 14> lines = {
        "with timeout of 3 seconds",
        "    tell application id \"" + std::string(bundleIdentifier) + "\"",
        "        set tabTitles to {}",
        "        repeat with browserWindow in windows",
        "            repeat with browserTab in tabs of browserWindow",
        "                set end of tabTitles to title of browserTab",
        "                if (count of tabTitles) is 8 then exit repeat",
        "            end repeat",
        "            if (count of tabTitles) is 8 then exit repeat",
        "        end repeat",
        "    end tell",
        "    set AppleScript's text item delimiters to ASCII character 31",
        "    return tabTitles as text",
        "end timeout",
    };
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) text += '\n';
        text += lines[i];
    }
    return text;
}

std::vector<std::string> BrowserTabs::parse(std::string_view output) {
    std::vector<std::string> titles;
    std::size_t start = 0;
    // For "a", separator, "b" the size is 3: start goes 0, 2, 4 and the loop ends. Equality is
    // allowed so that start never passes the end inside substr(); empty output gives one empty
    // piece, which is dropped. Dropped pieces don't count towards the limit.
    while (start <= output.size() && titles.size() < maximumTitles) {
        std::size_t end = output.find('\x1f', start);
        if (end == std::string_view::npos) end = output.size();
        // The separator is one byte that no longer character contains, so splitting before
        // decoding splits the same way.
        auto title = SystemActions::trimmedText(std::string(output.substr(start, end - start)));
        if (!title.empty()) titles.push_back(std::move(title));
        start = end + 1;
    }
    return titles;
}

void BrowserTabs::fetch(platform::ChildProcesses& processes, platform::Scheduler& mainQueue,
                        const std::optional<std::string>& bundleIdentifier, Completion completion) {
    if (!bundleIdentifier || !isSupported(*bundleIdentifier)) {
        completion({});
        return;
    }
    platform::ProcessLaunch launch{std::string(scriptRunner), {"-e", script(*bundleIdentifier)}};
    launch.captureStandardOutput = true;
    launch.discardStandardError = true;
    // Both the termination callback and the failed-launch path below need the completion, so they
    // share ownership of it. mainQueue is captured by reference and must outlive the child
    // process.
    auto shared = std::make_shared<Completion>(std::move(completion));
    auto started = processes.launch(launch, [shared, &mainQueue](const platform::ProcessTermination& termination) {
        // Parsed here, off the main thread; only the titles travel to the main queue.
        std::vector<std::string> titles;
        if (termination.reason == platform::ProcessTermination::Reason::exit && termination.status == 0) {
            titles = parse(termination.standardOutput);
        }
        mainQueue.post([shared, titles = std::move(titles)]() mutable { (*shared)(std::move(titles)); });
    });
    if (!started.ok()) mainQueue.post([shared] { (*shared)({}); });
}

} // namespace corvane
