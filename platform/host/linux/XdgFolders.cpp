#include "platform/host/linux/XdgFolders.h"

#include <cstdlib>

namespace corvane {

namespace platform::host {

XdgFolders XdgFolders::of(const std::filesystem::path& home, const Environment& environment) {
    auto folder = [&](const char* name, const std::filesystem::path& fallback) {
        const char* value = environment(name);
        if (value && *value && std::filesystem::path(value).is_absolute()) return std::filesystem::path(value);
        return home / fallback;
    };
    return {folder("XDG_CONFIG_HOME", ".config"), folder("XDG_STATE_HOME", ".local/state"),
            folder("XDG_CACHE_HOME", ".cache")};
}

XdgFolders XdgFolders::of(const std::filesystem::path& home) {
    return of(home, [](const char* name) { return std::getenv(name); });
}

} // namespace platform::host

} // namespace corvane
