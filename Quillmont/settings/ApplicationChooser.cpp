#include "Quillmont/settings/ApplicationChooser.h"

namespace corvane {

std::string applicationDisplayName(const std::filesystem::path& path) {
    std::filesystem::path name = path.filename();
    if (name.empty()) name = path.parent_path().filename(); // a path that ends in "/"
    if (name.extension() == ".app" || name.extension() == ".desktop") name = name.stem();
    return name.string();
}

} // namespace corvane
