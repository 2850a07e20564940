#pragma once

#include "platform/DesktopEntries.h"
#include "platform/SystemInfo.h"

#include <filesystem>
#include <functional>
#include <vector>

namespace corvane {

namespace platform::host {

// The XDG base directories of a Linux user: where settings, state (logs) and caches go instead
// of a macOS-style ~/Library. A variable that holds an absolute path wins; one that is unset,
// empty or relative counts as unset, and the default below the home folder applies.
struct XdgFolders {
    std::filesystem::path config; // $XDG_CONFIG_HOME, default ~/.config
    std::filesystem::path state;  // $XDG_STATE_HOME, default ~/.local/state
    std::filesystem::path cache;  // $XDG_CACHE_HOME, default ~/.cache
    std::filesystem::path data;   // $XDG_DATA_HOME, default ~/.local/share
    // $XDG_DATA_DIRS, the ":"-separated shared data folders after `data`, most important first;
    // relative entries are skipped, and without any absolute one /usr/local/share and /usr/share.
    std::vector<std::filesystem::path> dataDirs;

    using Environment = std::function<const char*(const char* name)>;
    static XdgFolders of(const std::filesystem::path& home, const Environment& environment);
    // From this process's environment.
    static XdgFolders of(const std::filesystem::path& home);

    // Where this user's desktop entries are read from: the "applications" folders of `data`
    // and `dataDirs`, the messages locale, $PATH and the desktops of $XDG_CURRENT_DESKTOP.
    DesktopEntries::Options desktopEntryOptions(const Environment& environment) const;
    DesktopEntries::Options desktopEntryOptions() const;

    // The desktop environment of $XDG_CURRENT_DESKTOP ("ubuntu:GNOME", "KDE"): the first of its
    // names the program knows, else `other`.
    static DesktopShell desktopShell(const Environment& environment);
};

} // namespace platform::host

} // namespace corvane
