#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// corvane's command line: "--settings" opens the settings window at launch (the application
// delegate reads it), "--help" prints the usage. Anything else is a mistake worth saying, not a
// reason to start the application unasked.
namespace CommandLine {

inline constexpr std::string_view usage =
    "usage: corvane [--settings]\n"
    "  --settings  also open the settings window at launch\n"
    "  --help      print this help and exit\n";

enum class Request { run, help, mistake };

struct Checked {
    Request request = Request::run;
    // The first argument that is not the program's, for a mistake.
    std::string offending;
};

// Checks the arguments, the program's name first. "--help" (or "-h") anywhere asks for help.
Checked check(const std::vector<std::string>& arguments);

} // namespace CommandLine

} // namespace corvane
