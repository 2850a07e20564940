/*
 * Answers the project folder from a path fixed at compile time.
 */
#include "ProjectFiles.h"

namespace corvane {

std::filesystem::path projectFolder() { return CORVANE_PROJECT_FOLDER; }

} // namespace corvane
