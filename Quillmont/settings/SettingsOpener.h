#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace corvane {

namespace platform {
class Workspace;
}

// The buttons that open a system settings pane or a folder. When the desktop cannot open it (no
// settings module of this desktop stands for the pane, no file manager answers), the button says
// so in one line beside it rather than doing nothing.

// Opens the pane named `name` ("Accessibility", "Trackpad"): none when it opened, else
// "Couldn’t open the NAME settings on this desktop."
std::optional<std::string> openSettingsPane(platform::Workspace& workspace, std::string_view url,
                                            std::string_view name);

// Opens the folder in the file manager: none when it opened, else "Couldn’t open the folder. It
// is at PATH." with the path as the page shows it.
std::optional<std::string> openFolder(platform::Workspace& workspace, const std::filesystem::path& folder,
                                      std::string_view shownPath);

} // namespace corvane
