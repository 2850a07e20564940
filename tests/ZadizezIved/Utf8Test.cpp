/*
 * Feeds well-formed and broken byte strings to isValidUtf8, validUtf8 and printableText and
 * compares the results exactly. Repair puts U+FFFD where bytes do not decode, and printableText
 * also replaces control characters and can cut the text to a limit.
 */
#include "ZadizezIved/Utf8.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace corvane {

TEST(Utf8, IllFormedSequencesBecomeReplacementCharacters) {
    const std::vector<std::tuple<std::string, std::string, bool>> cases = {
        {"Caf\u00e9 \u2318 \U0001F600", "Caf\u00e9 \u2318 \U0001F600", true},
        {"", "", true},
        {"a\xff"
         "b",
         "a\ufffd"
         "b",
         false},                                                 // a byte that never starts a sequence
        {"\xc3", "\ufffd", false},                               // cut off at the end
        {"\xc0\xaf", "\ufffd\ufffd", false},                     // overlong "/"
        {"\xed\xa0\x80", "\ufffd\ufffd\ufffd", false},           // a UTF-16 surrogate
        {"\xf4\x90\x80\x80", "\ufffd\ufffd\ufffd\ufffd", false}, // past U+10FFFF
        {"\xe2\x8c"
         "x",
         "\ufffd"
         "x",
         false}, // a truncated sequence is one replacement
        {std::string("a\0b", 3), std::string("a\0b", 3), true},
    };
    for (const auto& [input, expected, valid] : cases) {
        EXPECT_EQ(isValidUtf8(input), valid) << input;
        EXPECT_EQ(validUtf8(input), expected) << input;
        // Repaired text has to pass the check itself, whatever the input was.
        EXPECT_TRUE(isValidUtf8(validUtf8(input))) << input;
    }
}

TEST(Utf8, PrintableTextHasNoControlCharactersAndKeepsItsLimit) {
    EXPECT_EQ(printableText("xterm\nforged: line\r\t\x7f"),
              "xterm\ufffd"
              "forged: line\ufffd\ufffd\ufffd");
    // U+0085 is a control character beyond ASCII and U+2028 a line separator; both could break a
    // line, so both are replaced.
    EXPECT_EQ(printableText("a\u0085b\u2028c"),
              "a\ufffd"
              "b\ufffd"
              "c");
    EXPECT_EQ(printableText("\xff"
                            "ok"),
              "\ufffd"
              "ok");
    // The limit counts characters, not bytes: each é takes two bytes, yet two of them fit a limit
    // of 2. The ellipsis comes on top of the limit and appears only when something was cut.
    EXPECT_EQ(printableText("\u00e9\u00e9\u00e9\u00e9", 2), "\u00e9\u00e9\u2026");
    EXPECT_EQ(printableText("\u00e9\u00e9", 2), "\u00e9\u00e9");
    EXPECT_EQ(printableText("Caf\u00e9 \u2318"), "Caf\u00e9 \u2318");
}

} // namespace corvane
