/*
 * Feeds two tables of cases to the CommandLine functions. One table maps an argument list to a
 * request and the argument at fault, the other maps an environment and an argument list to whether
 * a display can be used. Both functions take their input as parameters, so the cases don't depend
 * on the real environment of the test run. Expectations don't stop the loop, and each prints its
 * input on failure, so one run shows every case that is wrong.
 */
#include "Quillmont/shell/CommandLine.h"

#include <gtest/gtest.h>

#include <map>

namespace corvane {

// Help wins over version, and either wins over a mistake, even one that stands earlier: "--bogus
// --version" still asks for the version. A toolkit option that takes a value uses up the next
// argument, so "offscreen" after "-platform" is no mistake, while "-platform" at the end of the
// list is reported itself.
TEST(CommandLine, KnowsItsFlagsAndNamesTheFirstMistake) {
    using CommandLine::Request;
    struct Case {
        std::vector<std::string> arguments;
        Request request;
        std::string offending;
    };
    const Case cases[] = {
        {{"corvane"}, Request::run, ""},
        {{"corvane", "--settings"}, Request::run, ""},
        {{"corvane", "--help"}, Request::help, ""},
        {{"corvane", "-h"}, Request::help, ""},
        {{"corvane", "--version", "--help"}, Request::help, ""},
        {{"corvane", "--version"}, Request::version, ""},
        {{"corvane", "--settings", "--version"}, Request::version, ""},
        {{"corvane", "--bogus", "--version"}, Request::version, ""},
        {{"corvane", "--settings", "extra"}, Request::mistake, "extra"},
        {{"corvane", "-settings"}, Request::mistake, "-settings"},
        // Qt's own options are the toolkit's, with one dash or two.
        {{"corvane", "-platform", "offscreen", "--settings"}, Request::run, ""},
        {{"corvane", "--platform", "offscreen", "-reverse", "-style=Fusion", "-display", ":1"}, Request::run, ""},
        {{"corvane", "-platform"}, Request::mistake, "-platform"},
        {{"corvane", "-platform", "offscreen", "--bogus"}, Request::mistake, "--bogus"},
        {{}, Request::run, ""},
    };
    for (const auto& c : cases) {
        auto checked = CommandLine::check(c.arguments);
        EXPECT_EQ(checked.request, c.request) << testing::PrintToString(c.arguments);
        EXPECT_EQ(checked.offending, c.offending) << testing::PrintToString(c.arguments);
    }
    EXPECT_TRUE(CommandLine::usage.starts_with("usage: corvane [--settings]\n"));
}

// A variable set to an empty string counts as unset. The platform argument overrides
// QT_QPA_PLATFORM: in the last case "xcb" replaces "offscreen", and without DISPLAY the answer
// turns to false.
TEST(CommandLine, TellsWhetherThereIsADisplayToShowTheProgramOn) {
    struct Case {
        std::map<std::string, std::string> environment;
        std::vector<std::string> arguments;
        bool display;
    };
    const Case cases[] = {
        {{}, {"corvane"}, false},
        {{{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}}, {"corvane"}, false},
        {{{"DISPLAY", ":0"}}, {"corvane"}, true},
        {{{"WAYLAND_DISPLAY", "wayland-0"}}, {"corvane"}, true},
        {{{"QT_QPA_PLATFORM", "offscreen"}}, {"corvane"}, true},
        {{}, {"corvane", "-platform", "offscreen"}, true},
        {{}, {"corvane", "-display", ":1"}, true},
        // The X11 platform still needs an X display.
        {{{"QT_QPA_PLATFORM", "xcb"}, {"WAYLAND_DISPLAY", "wayland-0"}}, {"corvane"}, false},
        {{{"QT_QPA_PLATFORM", "xcb:nograb"}, {"DISPLAY", ":0"}}, {"corvane"}, true},
        {{{"QT_QPA_PLATFORM", "offscreen"}}, {"corvane", "--platform", "xcb"}, false},
    };
    for (const auto& c : cases) {
        // Returns null for a missing name, as getenv does, so unset and empty stay distinct
        // inputs. The pointer belongs to the case's map, which outlives the call.
        auto environment = [&](const char* name) -> const char* {
            auto found = c.environment.find(name);
            return found == c.environment.end() ? nullptr : found->second.c_str();
        };
        EXPECT_EQ(CommandLine::hasDisplay(c.arguments, environment), c.display)
            << testing::PrintToString(c.environment) << " " << testing::PrintToString(c.arguments);
    }
}

} // namespace corvane
