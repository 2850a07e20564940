/*
 * Checks how recordings are read as a stream of lines, and how a JSON token reader judges single
 * lines. The recording tests parse a whole text, step a reader over a source until it ends, or run
 * the check, which gives either a summary or an error naming the line. Entries must not depend on
 * how many bytes a source hands out per read. The JSON tests drive the token reader directly and
 * take nlohmann's parser as the measure of what is valid and where a fault lies.
 */
#include "Quillmont/replay/JsonLine.h"
#include "Quillmont/replay/Recording.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvane {

namespace {

// Hands out its text a few bytes at a time, so that lines run across reads.
class TrickleSource final : public Recording::Source {
public:
    // The step must be above zero: a step of 0 would make the first read return 0 bytes, which
    // looks like the end of the text.
    TrickleSource(std::string text, std::size_t step) : text_(std::move(text)), step_(step) {}
    // Hands out the least of the buffer's room, the step and what is left, then moves on by that
    // much. Five bytes with a step of 2 arrive as 2, 2 and 1, and after that each read returns 0
    // to mark the end.
    Result<std::size_t> read(char* buffer, std::size_t size) override {
        std::size_t count = std::min({size, step_, text_.size() - at_});
        text_.copy(buffer, count, at_);
        at_ += count;
        return count;
    }
    // Reading leaves the text itself untouched, so moving the position back is enough for another
    // pass.
    Status rewind() override {
        at_ = 0;
        return Ok{};
    }

private:
    std::string text_;
    std::size_t step_;
    std::size_t at_ = 0;
};

// Each call to next gives an error, an empty optional at the end, or an entry, hence the double
// dereference when storing it. An error marks the test as failed and also ends the loop, returning
// the entries read so far.
std::vector<Recording::Entry> readAll(Recording::Source& source) {
    std::vector<Recording::Entry> entries;
    Recording::Reader reader(source);
    for (;;) {
        auto entry = reader.next();
        EXPECT_TRUE(entry.ok()) << (entry.ok() ? "" : entry.error().description);
        if (!entry.ok() || !*entry) return entries;
        entries.push_back(**entry);
    }
}

// Success gives a fixed text too, so a test compares one string either way and a failure prints
// the fault that was found.
std::string errorOf(std::string text) {
    Recording::TextSource source(std::move(text));
    auto summary = Recording::check(source);
    return summary.ok() ? "<no error>" : summary.error().description;
}

} // namespace

TEST(RecordingStream, ReadsTheSameEntriesHoweverTheBytesArrive) {
    // Mixes a comment, a line ending in CR LF, an empty line and a last line without a newline.
    // Four of the lines are entries.
    const std::string text =
        "# a comment\n"
        R"({"t": 0.5, "touches": [[0.1, 0.2, 1.0], [0.3, 0.4, 1.5]]})"
        "\r\n\n"
        R"({"t": 1, "frontmost": "com.example.Editor"})"
        "\n"
        R"({"t": 1.5, "touches": [], "device": 2})"
        "\n"
        R"({"t": 2, "snap": 1})";
    auto whole = Recording::parse(text);
    ASSERT_TRUE(whole.ok());
    ASSERT_EQ(whole->entries().size(), 4u);
    // A step of 1 even parts the CR from its LF, while 1000 is more than the whole text.
    for (std::size_t step : {1u, 2u, 7u, 1000u}) {
        TrickleSource source(text, step);
        EXPECT_EQ(readAll(source), whole->entries()) << step;
        // A second pass after rewinding reads the same.
        ASSERT_TRUE(source.rewind().ok());
        EXPECT_EQ(readAll(source), whole->entries()) << step;
    }
    Recording::TextSource source(text);
    auto summary = Recording::check(source);
    ASSERT_TRUE(summary.ok());
    // The first touches line names no device and counts as device 1; the other names device 2.
    EXPECT_EQ(summary->devices, (std::vector<std::int32_t>{1, 2}));
}

TEST(RecordingStream, TheCheckKeepsTheSetUpLinesForTheRun) {
    Recording::TextSource source(
        R"({"t": 0, "screens": [[0, 0, 1440, 900], [1440, 0, 1280, 800]]})"
        "\n"
        R"({"t": 0, "defaults": {"gap": 4}, "suite": "app.lentora.Lentora"})"
        "\n"
        R"({"t": 0, "defaults": {"b": true}})"
        "\n"
        R"({"t": 0.5, "window": {"app": "com.example.Editor", "title": "Draft", "frame": [0, 30, 600, 400]}})"
        "\n"
        R"({"t": 1, "key": "ctrl+opt+left"})");
    auto summary = Recording::check(source);
    ASSERT_TRUE(summary.ok()) << summary.error().description;
    EXPECT_EQ(summary->screens, (std::vector<Rect>{Rect(0, 0, 1440, 900), Rect(1440, 0, 1280, 800)}));
    // Both defaults lines are kept in the order of the text. The one without a suite leaves it
    // empty, and as no line here has touches, no device is listed.
    ASSERT_EQ(summary->defaults.size(), 2u);
    EXPECT_EQ(summary->defaults[0].suite, "app.lentora.Lentora");
    EXPECT_EQ(summary->defaults[1].suite, std::nullopt);
    EXPECT_TRUE(summary->devices.empty());
}

TEST(RecordingStream, LimitsTheLineLengthAndTheContactsOfAFrame) {
    const std::string good = R"({"t": 1, "touches": []})"
                             "\n";
    // One byte past the limit. It is tried with and without a newline after it, because an
    // overlong last line has to be noticed as well.
    std::string longLine(Recording::maximumLineLength + 1, ' ');
    EXPECT_EQ(errorOf(good + longLine + "\n" + good), "line 2: longer than 1048576 bytes");
    EXPECT_EQ(errorOf(good + longLine), "line 2: longer than 1048576 bytes");
    // At the limit a line is read.
    std::string padded = R"({"t": 1, "touches": []})";
    // Fills the line to exactly the limit. Spaces after the object are valid JSON but count
    // towards the length.
    padded.append(Recording::maximumLineLength - padded.size(), ' ');
    EXPECT_EQ(errorOf(good + padded), "<no error>");

    // Builds a frame with the given number of contacts, to try the limit itself and one more: 32
    // pass and 33 do not.
    auto frame = [](std::size_t contacts) {
        std::string text = R"({"t": 1, "touches": [)";
        for (std::size_t i = 0; i < contacts; ++i) text += std::string(i ? ", " : "") + "[0.5, 0.5, 1]";
        return text + "]}";
    };
    EXPECT_EQ(errorOf(frame(Recording::maximumContacts)), "<no error>");
    EXPECT_EQ(errorOf(frame(Recording::maximumContacts + 1)), R"(line 1: "touches" has more than 32 contacts)");
}

TEST(RecordingStream, NumbersBeyondADoubleAreFaultsOfTheirLine) {
    const std::string good = R"({"t": 0.5, "touches": []})"
                             "\n";
    EXPECT_EQ(errorOf(good + R"({"t":1e400})"), R"(line 2: "t" is not a number)");
    EXPECT_EQ(errorOf(good + R"({"t": 1, "touches": [[1e400, 0.5, 1]]})"),
              R"(line 2: contact 1 of "touches" is not [x, y, size] with three numbers)");
    EXPECT_EQ(errorOf(good + R"({"t": 1, "snap": -1e999})"), R"(line 2: "snap" must be a confidence from 0 to 1)");
    // The unknown member is what gets reported, not the number inside it.
    EXPECT_EQ(errorOf(good + R"({"t": 1, "pressure": 1, "x": [1e400]})"), R"(line 2: unknown member "x")");
    // Too small is zero, as JSON readers take it.
    EXPECT_EQ(errorOf(R"({"t": 1e-400, "snap": 1e-999})"), "<no error>");
}

// The line reader accepts exactly what a JSON parser accepts, and places a fault where the
// parser places it.
TEST(RecordingStream, JsonFaultsAreFoundWhereAParserFindsThem) {
    // Broken structure, literals, numbers, escapes and UTF-8, with valid lines in between, such as
    // 1E2 as a number or a byte order mark before an object. No positions are written down here,
    // because the parser supplies them.
    const std::vector<std::string> lines{
        R"({"t": 1)",
        R"({"t": 2, "touches": [})",
        R"([1,])",
        R"("abc)",
        "01",
        R"({"a":tru})",
        "1.",
        "-",
        R"("\x")",
        R"("\u12G4")",
        "\"\x01\"",
        R"({"a":1}x)",
        R"({"a" 1})",
        "{1:2}",
        "[1 2]",
        "\"\xff\"",
        R"("\ud800")",
        R"("\ud800\u0041")",
        R"("\udc00")",
        "[-]",
        R"({"a":"b",})",
        "nul",
        "truex",
        R"({"a":01})",
        "\"a\tb\"",
        "\"\xc0\x80\"",
        "\"\xe0\x80\x80\"",
        "\"\xed\xa0\x80\"",
        "\"\xf4\x90\x80\x80\"",
        "\"\xf0\x9f\x98\"",
        "123abc",
        "[1,2]]",
        R"({"a":{}}})",
        "{\"t\":1\r}",
        R"({"t": [[[[[]]]]], "x": {"y": [true, false, null]}})",
        "\xEF\xBB\xBF{\"t\": 1}",
        R"({"t": "\ud83d\ude00 \u00e9 \/ \b\f\n\r\t"})",
        "{\"t\": \"\xf0\x9f\x98\x80\"}",
        "  ",
        "\xEF\xBB",
        "\xEF\xBB ",
        "\xEF 7",
        "\xEF\xBB\xBF\xEF\xBB\xBF{}",
        R"({"t": -0.0e+1})",
        R"({"t": 1E2})",
        R"({"t": 1.5e})",
        R"({"t": 1.e5})",
        R"({"t": +1})",
        R"({"t": .5})",
    };
    // One reader serves all the lines, so start has to clear what the line before left behind, a
    // fault included.
    JsonLine json;
    for (const auto& line : lines) {
        std::string expected = "valid";
        // Just parse errors are caught. nlohmann reports a number too large for a double with
        // another exception type, so such a line would end the test instead of being compared.
        try {
            [[maybe_unused]] auto parsed = nlohmann::json::parse(line);
        } catch (const nlohmann::json::parse_error& error) {
            expected = "not valid JSON (at byte " + std::to_string(error.byte) + ")";
        }
        json.start(line);
        std::string found = "valid";
        // One complete value is not enough: the token after it must be the end, or [1,2]] would
        // pass. After a failed skip no further token is asked for, so the position is still that
        // of the first fault.
        if (!json.skipValue(json.next()) || json.next() != JsonLine::Token::end) {
            found = "not valid JSON (at byte " + std::to_string(json.errorPosition()) + ")";
        }
        EXPECT_EQ(found, expected) << line;
    }
}

TEST(RecordingStream, StringsAreReadWithTheirEscapes) {
    JsonLine json;
    json.start(R"("\ud83d\ude00 \u00e9 \/ \" \\ \b\f\n\r\t")");
    ASSERT_EQ(json.next(), JsonLine::Token::string);
    EXPECT_EQ(json.text(), "\xf0\x9f\x98\x80 \xc3\xa9 / \" \\ \b\f\n\r\t");
    json.start(R"([12, -3, 2.5, 9223372036854775808])");
    ASSERT_EQ(json.next(), JsonLine::Token::beginArray);
    ASSERT_EQ(json.next(), JsonLine::Token::number);
    EXPECT_EQ(json.number().whole, 12);
    // The separator is a token of its own, so it is taken before the next number.
    json.next();
    ASSERT_EQ(json.next(), JsonLine::Token::number);
    EXPECT_EQ(json.number().whole, -3);
    json.next();
    ASSERT_EQ(json.next(), JsonLine::Token::number);
    EXPECT_FALSE(json.number().integer);
    EXPECT_EQ(json.number().value, 2.5);
    json.next();
    ASSERT_EQ(json.next(), JsonLine::Token::number);
    // The number is 2 to the power 63, one more than a signed 64-bit integer can hold. It still
    // counts as an integer by its form, but whole has to stay empty.
    EXPECT_TRUE(json.number().integer);
    EXPECT_FALSE(json.number().whole); // beyond 64 bits
}

} // namespace corvane
