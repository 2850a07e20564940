/*
 * Finds the KWin script by probing two folders derived from the program's path, the build layout
 * before the installed one.
 */
#include "platform/host/kwin/KWinSession.h"

#include <system_error>

namespace corvane {

namespace platform::host {

std::optional<std::filesystem::path> kwinScriptOf(const std::filesystem::path& program) {
    const auto folder = program.parent_path();
    for (const auto& resources : {folder / "resources", folder.parent_path() / "share" / "corvane" / "resources"}) {
        const auto script = resources / "kwin" / "corvane-windows.js";
        // With an error code given, a folder that cannot be read counts as absent rather than
        // throwing.
        std::error_code error;
        if (std::filesystem::is_regular_file(script, error)) return script;
    }
    return std::nullopt;
}

} // namespace platform::host

} // namespace corvane
