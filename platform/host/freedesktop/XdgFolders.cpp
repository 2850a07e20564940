/*
 * Derives a Linux user's folders, desktop entry options and desktop shell from environment
 * variables. The variables are read through a function the caller passes, and the overloads
 * without one pass std::getenv, so both ways follow the same rules. List variables go through one
 * splitter, whose views point into the variable's own text and are copied before they are kept.
 */
#include "platform/host/freedesktop/XdgFolders.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>

namespace corvane {

namespace platform::host {

namespace {

// The parts of a ":"-separated list variable, empty ones left out; none when it is unset.
std::vector<std::string_view> colonSeparated(const char* value) {
    std::vector<std::string_view> parts;
    std::string_view rest = value ? value : "";
    while (!rest.empty()) {
        // "/a::/b" gives "/a", then an empty part that is skipped, then "/b"; with no colon left,
        // npos is cut down to the rest's length.
        std::size_t end = std::min(rest.find(':'), rest.size());
        if (end > 0) parts.push_back(rest.substr(0, end));
        // The last part has no colon after it, so end + 1 would pass the end of the view, which
        // remove_prefix does not allow.
        rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    return parts;
}

} // namespace

XdgFolders XdgFolders::of(const std::filesystem::path& home, const Environment& environment) {
    auto folder = [&](const char* name, const std::filesystem::path& fallback) {
        const char* value = environment(name);
        if (value && *value && std::filesystem::path(value).is_absolute()) return std::filesystem::path(value);
        return home / fallback;
    };
    std::vector<std::filesystem::path> dataDirs;
    for (std::string_view dir : colonSeparated(environment("XDG_DATA_DIRS"))) {
        if (std::filesystem::path(dir).is_absolute()) dataDirs.emplace_back(dir);
    }
    if (dataDirs.empty()) dataDirs = {"/usr/local/share", "/usr/share"};
    // The values fill the struct by position, in the order config, state, cache, data, dataDirs;
    // the first four share a type, so a swap would still compile.
    return {folder("XDG_CONFIG_HOME", ".config"), folder("XDG_STATE_HOME", ".local/state"),
            folder("XDG_CACHE_HOME", ".cache"), folder("XDG_DATA_HOME", ".local/share"), std::move(dataDirs)};
}

XdgFolders XdgFolders::of(const std::filesystem::path& home) {
    return of(home, [](const char* name) { return std::getenv(name); });
}

DesktopEntries::Options XdgFolders::desktopEntryOptions(const Environment& environment) const {
    const char* path = environment("PATH");
    std::vector<std::string> desktops;
    // Copied into strings because the options outlive this call, while the views depend on the
    // environment's text.
    for (std::string_view name : colonSeparated(environment("XDG_CURRENT_DESKTOP"))) desktops.emplace_back(name);
    return {.folders = DesktopEntries::applicationFolders(data, dataDirs),
            .locale = DesktopEntries::messagesLocale(environment("LC_ALL"), environment("LC_MESSAGES"),
                                                     environment("LANG")),
            .executableSearchPath = path ? path : "",
            .currentDesktops = std::move(desktops)};
}

DesktopShell XdgFolders::desktopShell(const Environment& environment) {
    // In "ubuntu:GNOME" the first name matches nothing and the loop goes on to the second; names
    // must match whole and in the same case.
    for (std::string_view name : colonSeparated(environment("XDG_CURRENT_DESKTOP"))) {
        if (name == "GNOME") return DesktopShell::gnome;
        if (name == "KDE") return DesktopShell::kde;
    }
    return DesktopShell::other;
}

DesktopEntries::Options XdgFolders::desktopEntryOptions() const {
    return desktopEntryOptions([](const char* name) { return std::getenv(name); });
}

} // namespace platform::host

} // namespace corvane
