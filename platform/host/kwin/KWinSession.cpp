#include "platform/host/kwin/KWinSession.h"

#include <system_error>

namespace corvane {

namespace platform::host {

bool kdeDesktop(std::string_view currentDesktop) {
    while (!currentDesktop.empty()) {
        const auto end = currentDesktop.find(':');
        if (currentDesktop.substr(0, end) == "KDE") return true;
        if (end == std::string_view::npos) break;
        currentDesktop.remove_prefix(end + 1);
    }
    return false;
}

std::optional<std::filesystem::path> kwinScriptOf(const std::filesystem::path& program) {
    const auto folder = program.parent_path();
    for (const auto& resources : {folder / "resources", folder.parent_path() / "share" / "corvane" / "resources"}) {
        const auto script = resources / "kwin" / "corvane-windows.js";
        std::error_code error;
        if (std::filesystem::is_regular_file(script, error)) return script;
    }
    return std::nullopt;
}

} // namespace platform::host

} // namespace corvane
