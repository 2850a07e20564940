#include "Quillmont/shell/CommandLine.h"

#include <algorithm>

namespace corvane {

namespace CommandLine {

Checked check(const std::vector<std::string>& arguments) {
    if (arguments.size() <= 1) return {};
    auto rest = std::vector<std::string>(arguments.begin() + 1, arguments.end());
    if (std::any_of(rest.begin(), rest.end(),
                    [](const std::string& argument) { return argument == "--help" || argument == "-h"; })) {
        return {Request::help, {}};
    }
    for (const auto& argument : rest) {
        if (argument != "--settings") return {Request::mistake, argument};
    }
    return {};
}

} // namespace CommandLine

} // namespace corvane
