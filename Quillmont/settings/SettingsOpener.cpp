/*
 * Asks the workspace to open a settings address or a folder and turns its yes-or-no answer into an
 * optional message: an empty result means success, and a string is the text to show.
 */
#include "Quillmont/settings/SettingsOpener.h"

#include "platform/Workspace.h"

namespace corvane {

std::optional<std::string> openSettingsPane(platform::Workspace& workspace, std::string_view url,
                                            std::string_view name) {
    if (workspace.openURL(url)) return std::nullopt;
    return "Couldn\u2019t open the " + std::string(name) + " settings on this desktop.";
}

std::optional<std::string> openFolder(platform::Workspace& workspace, const std::filesystem::path& folder,
                                      std::string_view shownPath) {
    if (workspace.open(folder)) return std::nullopt;
    return "Couldn\u2019t open the folder. It is at " + std::string(shownPath) + ".";
}

} // namespace corvane
