/*
 * Checks the line of text that carries a command line, a JSON array of strings ended by a newline,
 * and the raising of the process's descriptor limit. The reader is given what has arrived so far
 * and answers in one of three ways: nothing yet, refused, or the arguments. What the writer
 * produces must come back unchanged through that same reader.
 */
#include "platform/host/DescriptorLimit.h"
#include "platform/host/InstanceMessage.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace corvane {

using platform::host::instanceMessage;
using platform::host::readInstanceMessage;

TEST(InstanceMessage, TheReaderWaitsForTheWholeLineAndTakesOnlyACommandLine) {
    using Arguments = std::vector<std::string>;
    struct Case {
        std::string received;
        // None: more bytes are awaited; an empty list: refused.
        std::optional<Arguments> read;
    };
    // The longest line the reader takes: the brackets and quotes around it make up the limit.
    const std::string longest(platform::host::instanceMessageLimit - 4, 'x');
    // The limit does not count the newline: four characters of brackets and quotes plus limit - 4
    // letters are taken, one letter more is refused. Text over the limit is refused even without a
    // newline, which bounds the waiting. A newline inside the array ends the line early, so what
    // stands before it is incomplete JSON.
    const std::vector<Case> cases = {
        {"", std::nullopt},
        {"[\"corvane\", \"--sett", std::nullopt},
        {"[\"corvane\",\"--settings\"]\n", Arguments{"corvane", "--settings"}},
        {"[\"corvane\"]\nwhatever follows", Arguments{"corvane"}},
        {"[\"caf\\u00e9\"]\n", Arguments{"caf\xC3\xA9"}},
        {"[\"" + longest + "\"]\n", Arguments{longest}},
        {"[\"" + longest + "x\"]\n", Arguments{}},
        {std::string(platform::host::instanceMessageLimit + 1, ' '), Arguments{}},
        {"[]\n", Arguments{}},
        {"\n", Arguments{}},
        {"{\"corvane\":1}\n", Arguments{}},
        {"[\"corvane\",1]\n", Arguments{}},
        {"[\"corvane\",[\"--settings\"]]\n", Arguments{}},
        {"[\"a\\u0000b\"]\n", Arguments{}},
        {"[\"caf\xC3\"]\n", Arguments{}},
        {"[\"corvane\"\n]\n", Arguments{}},
    };
    for (const auto& c : cases) {
        // Cut to 40 characters because some inputs are as long as the limit.
        SCOPED_TRACE(c.received.substr(0, 40));
        auto read = readInstanceMessage(c.received);
        if (!c.read) {
            EXPECT_FALSE(read.has_value());
        } else if (c.read->empty()) {
            ASSERT_TRUE(read.has_value());
            EXPECT_FALSE(read->ok());
        } else {
            ASSERT_TRUE(read.has_value());
            ASSERT_TRUE(read->ok()) << read->error().description;
            EXPECT_EQ(read->value(), *c.read);
        }
    }
}

TEST(InstanceMessage, TheWriterGivesOneLineThatReadsBack) {
    const std::vector<std::string> arguments{"/usr/bin/corvane", "--hotkey", "Left \"Half\"\n", "caf\xC3\xA9"};
    const std::string written = instanceMessage(arguments);
    // The first newline is also the last character, although one argument contains a newline: it
    // has to be escaped, or the reader would stop in the middle.
    EXPECT_EQ(written.find('\n'), written.size() - 1);
    auto read = readInstanceMessage(written);
    ASSERT_TRUE(read && read->ok());
    EXPECT_EQ(read->value(), arguments);
    // A byte that is not UTF-8 is replaced rather than failing the start.
    auto replaced = readInstanceMessage(instanceMessage({"corvane", "bad \xFF"}));
    ASSERT_TRUE(replaced && replaced->ok());
    // The three bytes are U+FFFD, the replacement character, in UTF-8.
    EXPECT_EQ(replaced->value(), (std::vector<std::string>{"corvane", "bad \xEF\xBF\xBD"}));
}

TEST(DescriptorLimit, TheSoftLimitIsRaisedToTheHardOne) {
    rlimit original{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &original), 0);
    rlimit lowered = original;
    // A soft limit above the hard one is rejected, hence the minimum. The hard limit stays
    // untouched because an unprivileged process could not raise it again.
    lowered.rlim_cur = std::min<rlim_t>(original.rlim_max, 256);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
    EXPECT_TRUE(platform::host::raiseDescriptorLimit().ok());
    rlimit raised{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &raised), 0);
    EXPECT_EQ(raised.rlim_cur, original.rlim_max);
    ::setrlimit(RLIMIT_NOFILE, &original);
}

} // namespace corvane
