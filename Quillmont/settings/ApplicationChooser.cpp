/*
 * Decides which applications stay in a chooser's filtered list and turns an application's path
 * into its display name, working on the path's text alone.
 */
#include "Quillmont/settings/ApplicationChooser.h"

#include "ZadizezIved/SearchMatch.h"

namespace corvane {

bool applicationMatches(const ApplicationEntry& entry, std::string_view filter) {
    if (filter.find_first_not_of(" \t\n") == std::string_view::npos) return true;
    return searchMatches(entry.name, filter) ||
           (entry.bundleIdentifier && searchMatches(*entry.bundleIdentifier, filter));
}

std::string applicationDisplayName(const std::filesystem::path& path) {
    std::filesystem::path name = path.filename();
    if (name.empty()) name = path.parent_path().filename(); // a path that ends in "/"
    // Other extensions stay: "Tool 2.1" keeps its ".1".
    if (name.extension() == ".app" || name.extension() == ".desktop") name = name.stem();
    return name.string();
}

} // namespace corvane
