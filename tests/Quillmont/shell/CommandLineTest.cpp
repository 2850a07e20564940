#include "Quillmont/shell/CommandLine.h"

#include <gtest/gtest.h>

namespace corvane {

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
        {{"corvane", "--version"}, Request::mistake, "--version"},
        {{"corvane", "--settings", "extra"}, Request::mistake, "extra"},
        {{"corvane", "-settings"}, Request::mistake, "-settings"},
        {{}, Request::run, ""},
    };
    for (const auto& c : cases) {
        auto checked = CommandLine::check(c.arguments);
        EXPECT_EQ(checked.request, c.request) << testing::PrintToString(c.arguments);
        EXPECT_EQ(checked.offending, c.offending) << testing::PrintToString(c.arguments);
    }
    EXPECT_TRUE(CommandLine::usage.starts_with("usage: corvane [--settings]\n"));
}

} // namespace corvane
