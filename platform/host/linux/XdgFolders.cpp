/*
 * Works out a user's XDG base folders from environment variables, with defaults under the home
 * folder, and turns them into options for looking up desktop entries. Variables are read through a
 * passed-in function; the overloads without one use the process environment.
 */
#include "platform/host/linux/XdgFolders.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace corvane {

namespace platform::host {

XdgFolders XdgFolders::of(const std::filesystem::path& home, const Environment& environment) {
    auto folder = [&](const char* name, const std::filesystem::path& fallback) {
        const char* value = environment(name);
        // Unset, empty and relative values all fall back: XDG_CONFIG_HOME=conf gives .config under
        // home.
        if (value && *value && std::filesystem::path(value).is_absolute()) return std::filesystem::path(value);
        return home / fallback;
    };
    std::vector<std::filesystem::path> dataDirs;
    if (const char* value = environment("XDG_DATA_DIRS")) {
        std::string_view dirs = value;
        while (!dirs.empty()) {
            // With no colon left, find returns npos and min turns that into the rest of the text.
            // "/a::b:/c" yields /a and /c, since the empty and the relative entry are not
            // absolute.
            std::size_t end = std::min(dirs.find(':'), dirs.size());
            std::filesystem::path dir(dirs.substr(0, end));
            if (dir.is_absolute()) dataDirs.push_back(std::move(dir));
            // Steps past the colon too, but no further than the end, as remove_prefix beyond the
            // size is undefined.
            dirs.remove_prefix(std::min(end + 1, dirs.size()));
        }
    }
    if (dataDirs.empty()) dataDirs = {"/usr/local/share", "/usr/share"};
    return {folder("XDG_CONFIG_HOME", ".config"), folder("XDG_STATE_HOME", ".local/state"),
            folder("XDG_CACHE_HOME", ".cache"), folder("XDG_DATA_HOME", ".local/share"), std::move(dataDirs)};
}

XdgFolders XdgFolders::of(const std::filesystem::path& home) {
    return of(home, [](const char* name) { return std::getenv(name); });
}

DesktopEntries::Options XdgFolders::desktopEntryOptions(const Environment& environment) const {
    const char* path = environment("PATH");
    // An unset PATH is passed on as empty text, not as a null pointer.
    return {.folders = DesktopEntries::applicationFolders(data, dataDirs),
            .locale = DesktopEntries::messagesLocale(environment("LC_ALL"), environment("LC_MESSAGES"),
                                                     environment("LANG")),
            .executableSearchPath = path ? path : ""};
}

DesktopEntries::Options XdgFolders::desktopEntryOptions() const {
    return desktopEntryOptions([](const char* name) { return std::getenv(name); });
}

} // namespace platform::host

} // namespace corvane
