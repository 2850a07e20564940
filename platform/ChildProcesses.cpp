/*
 * Words the messages for failed launches, naming the path's last component alone: "/usr/bin/gedit"
 * reads as "gedit".
 */
#include "platform/ChildProcesses.h"

namespace corvane {

namespace platform {

std::string ChildProcesses::missingProgramDescription(const std::filesystem::path& executable) {
    return "The file \u201c" + executable.filename().string() + "\u201d doesn\u2019t exist.";
}

// The reason ends the sentence as given; no full stop is added.
std::string ChildProcesses::launchFailureDescription(const std::filesystem::path& executable,
                                                     const std::string& reason) {
    return "The file \u201c" + executable.filename().string() + "\u201d couldn\u2019t be launched: " + reason;
}

} // namespace platform

} // namespace corvane
