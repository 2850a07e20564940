#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// corvane's command line: "--settings" opens the settings window at launch (the application
// delegate reads it), "--help" prints the usage, "--version" the version. Anything else is a mistake worth saying, not
// a reason to start the application unasked. Qt's own options (such as "-platform offscreen") belong to the toolkit and
// pass. Both are checked before the program needs a display.
namespace CommandLine {

inline constexpr std::string_view usage =
    "usage: corvane [--settings]\n"
    "  --settings  also open the settings window at launch\n"
    "  --help      print this help and exit\n"
    "  --version   print the version and exit\n";

// Said, on one line, when there is no display to show the program on.
inline constexpr std::string_view displayNeeded =
    "corvane: needs a display, and neither DISPLAY nor WAYLAND_DISPLAY is set "
    "(QT_QPA_PLATFORM=offscreen runs it without one)\n";

enum class Request { run, help, version, mistake };

struct Checked {
    Request request = Request::run;
    // The first argument that is not the program's, for a mistake.
    std::string offending;
};

// Checks the arguments, the program's name first. "--help" (or "-h") anywhere asks for help;
// else "--version" anywhere asks for the version.
Checked check(const std::vector<std::string>& arguments);

// Reads an environment variable; null when unset.
using Environment = std::function<const char*(const char* name)>;

// Whether Qt will find somewhere to show the program: an X display or a Wayland compositor named
// in the environment, or a platform chosen with QT_QPA_PLATFORM or "-platform" (the X11 one
// still needs an X display).
bool hasDisplay(const std::vector<std::string>& arguments, const Environment& environment);

} // namespace CommandLine

} // namespace corvane
