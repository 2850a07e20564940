#include "platform/sim/TemporaryFolder.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace corvane {

namespace platform::sim {

TemporaryFolder::TemporaryFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "corvane-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        std::perror("TemporaryFolder: mkdtemp");
        std::abort();
    }
    // The canonical form, so that paths built from it compare equal to paths the system reports.
    path_ = std::filesystem::canonical(pattern);
}

TemporaryFolder::~TemporaryFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

} // namespace platform::sim

} // namespace corvane
