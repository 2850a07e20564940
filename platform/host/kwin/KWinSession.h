#pragma once

#include <filesystem>
#include <optional>

namespace corvane {

namespace platform::host {

// The KWin script (resources/kwin/corvane-windows.js) of the program at `program`: in the
// "resources" folder beside it in a build, else in share/corvane/resources of its prefix as
// installed; none when neither has it.
std::optional<std::filesystem::path> kwinScriptOf(const std::filesystem::path& program);

} // namespace platform::host

} // namespace corvane
