/*
 * Sorts the command line into a help request, a version request, a mistake or an ordinary start,
 * and separately works out whether a display can be reached. Both checks share the helper that
 * reduces Qt's two-dash spelling to one dash. The environment is read through a function passed
 * in, and nothing is stored.
 */
#include "Quillmont/shell/CommandLine.h"

#include <algorithm>
#include <array>
#include <optional>

namespace corvane {

namespace CommandLine {

namespace {

// Qt's own options, which QApplication takes out of the command line, written with one dash (Qt
// takes two as well).
constexpr std::array<std::string_view, 16> qtOptionsWithValue = {
    "-platform", "-platformpluginpath", "-platformtheme", "-plugin",  "-qwindowgeometry", "-geometry", "-qwindowtitle",
    "-title",    "-qwindowicon",        "-icon",          "-session", "-display",         "-name",     "-visual",
    "-style",    "-stylesheet"};
constexpr std::array<std::string_view, 5> qtFlags = {"-reverse", "-testability", "-widgetcount", "-nograb", "-dograb"};
constexpr std::array<std::string_view, 3> qtOptionsWithJoinedValue = {"-style=", "-stylesheet=", "-qmljsdebugger="};

// The option with one dash, as Qt compares it.
std::string_view singleDashed(std::string_view argument) {
    // Drops one dash only: "--platform" becomes "-platform", while "-platform" stays as it is.
    if (argument.starts_with("--")) argument.remove_prefix(1);
    return argument;
}

bool isOneOf(std::string_view option, auto const& names) {
    return std::find(names.begin(), names.end(), option) != names.end();
}

// The value of a Qt option given to the program, if it is there.
std::optional<std::string> qtOption(const std::vector<std::string>& arguments, std::string_view name) {
    // Starts after the program name and stops one short of the end, so arguments[i + 1] always
    // exists. A name in last place has no value and is ignored; of repeated options the first
    // wins.
    for (std::size_t i = 1; i + 1 < arguments.size(); ++i) {
        if (singleDashed(arguments[i]) == name) return arguments[i + 1];
    }
    return std::nullopt;
}

bool isSet(const char* value) { return value != nullptr && *value != '\0'; }

} // namespace

Checked check(const std::vector<std::string>& arguments) {
    if (arguments.size() <= 1) return {};
    auto rest = std::vector<std::string>(arguments.begin() + 1, arguments.end());
    // Help is looked for across the whole line before anything else, so it wins over --version and
    // over unknown arguments, wherever they stand.
    if (std::any_of(rest.begin(), rest.end(),
                    [](const std::string& argument) { return argument == "--help" || argument == "-h"; })) {
        return {Request::help, {}};
    }
    if (std::find(rest.begin(), rest.end(), "--version") != rest.end()) return {Request::version, {}};
    for (std::size_t i = 0; i < rest.size(); ++i) {
        const std::string& argument = rest[i];
        if (argument == "--settings") continue;
        std::string_view option = singleDashed(argument);
        if (isOneOf(option, qtFlags)) continue;
        if (std::any_of(qtOptionsWithJoinedValue.begin(), qtOptionsWithJoinedValue.end(),
                        [&](std::string_view prefix) { return option.starts_with(prefix); })) {
            continue;
        }
        // The value is skipped unexamined, so "-title --foo" passes. As the last argument,
        // "-title" has no value and falls through to be reported as the mistake.
        if (isOneOf(option, qtOptionsWithValue) && i + 1 < rest.size()) {
            ++i;
            continue;
        }
        return {Request::mistake, argument};
    }
    return {};
}

bool hasDisplay(const std::vector<std::string>& arguments, const Environment& environment) {
    bool xDisplay = isSet(environment("DISPLAY")) || qtOption(arguments, "-display");
    std::optional<std::string> platform = qtOption(arguments, "-platform");
    // The command line outranks the environment. A named platform other than "xcb" counts as
    // having a display without further checks; "xcb:option=value" is cut at the colon to "xcb" and
    // needs an X display.
    if (!platform && isSet(environment("QT_QPA_PLATFORM"))) platform = environment("QT_QPA_PLATFORM");
    // "xcb:option=value" names the X11 platform with its options.
    if (platform && !platform->empty()) return platform->substr(0, platform->find(':')) != "xcb" || xDisplay;
    return xDisplay || isSet(environment("WAYLAND_DISPLAY"));
}

} // namespace CommandLine

} // namespace corvane
