// The configuration text is read and written without a JSON document. These cases hold the
// reader and the writer to what a document of the same text gives: the same records, the same
// first failure, byte for byte the same text.
#include "Quillmont/model/ConfigurationFile.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/ActionPrinting.h"

#include <string>
#include <vector>

namespace corvane {

namespace {

using json = nlohmann::json;
using ActionMap = ConfigurationFile::ActionMap;

// The document form: parse the whole text, then read each record from it in key order.
Result<ActionMap> decodedThroughADocument(std::string_view text) {
    // The last argument turns exceptions off, so malformed text gives a discarded value that the
    // next line can test.
    json document = json::parse(text, nullptr, false);
    // Text such as [] or 5 is valid JSON but no map of records, so it gets the same error as
    // broken text.
    if (document.is_discarded() || !document.is_object()) {
        return Error{"The data couldn\u2019t be read because it isn\u2019t in the correct format."};
    }
    ActionMap actions;
    // The document keeps its keys sorted, and a repeated key keeps its last value. With bad
    // records under "b" and then "a", the error therefore names "a"; a bad "a" followed by a good
    // "a" reads without error.
    for (const auto& [key, value] : document.items()) {
        auto action = Action::fromJson(value);
        if (!action)
            return Error{"The action of \u201c" + key + "\u201d couldn\u2019t be read. " + action.error().description};
        // The filter comes after the read, so a broken record under an app-launch key still fails
        // the whole text, although a good one would just be dropped.
        if (!key.starts_with("app-launch:") && !ConfigurationFile::gestureOf(key).starts_with("1-triangle-")) {
            actions.emplace(key, std::move(action).value());
        }
    }
    return actions;
}

// This is the reference for the writer. The map is sorted by key, and so are the members of each
// record once they are in the document.
std::string encodedThroughADocument(const ActionMap& actions) {
    json document = json::object();
    for (const auto& [key, action] : actions) document[key] = action.toJson();
    // Two spaces of indent, non-ASCII letters left as they are, and one newline at the end. The
    // replace handler puts the Unicode replacement character where bytes are not valid UTF-8; the
    // default handler would throw.
    return document.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

// Folds success and failure into one string, so a single comparison covers the records as well as
// the error text. Records are always printed through the document, which keeps the writer under
// test out of the reading test.
std::string outcome(const Result<ActionMap>& result) {
    if (!result) return "error: " + result.error().description;
    return encodedThroughADocument(*result);
}

TEST(ConfigurationTextTest, ReadsAsADocumentWouldRead) {
    // Covers text that is empty, cut off or followed by more, a leading byte order mark, repeated
    // keys on both levels, and unknown members whose nested "keys" must not be taken for the
    // record's own. The numbers go past both integer limits: 9223372036854775808 fits only an
    // unsigned 64-bit integer, and 18446744073709551616 fits neither kind and is parsed as
    // floating point.
    const std::vector<std::string> texts{
        "",
        "   ",
        "[]",
        "5",
        "null",
        "{",
        "{}",
        "{} {}",
        "{\"a\": {}} trailing",
        "{\"3-tap\": {\"keys\": \"cmd+c\"}}",
        "\xEF\xBB\xBF{\"3-tap\": {}}",
        "{\"3-tap\": []}",
        "{\"3-tap\": 5}",
        "{\"3-tap\": null}",
        "{\"3-tap\": \"cmd+c\"}",
        "{\"3-tap\": [{\"keys\": \"x\"}], \"2-tap\": {\"keys\": 5}}",
        "{\"b\": {\"keys\": 5}, \"a\": {\"shell\": true}}",
        "{\"a\": {\"keys\": 5}, \"a\": {\"keys\": \"fine\"}}",
        "{\"a\": {\"keys\": \"fine\"}, \"a\": {\"keys\": 5}}",
        "{\"a\": {\"keys\": \"one\", \"keys\": \"two\"}}",
        "{\"a\": {\"keys\": \"one\", \"keys\": null}}",
        "{\"a\": {\"keys\": {\"nested\": [1, {\"keys\": 2}]}}}",
        "{\"a\": {\"unknown\": {\"keys\": 5, \"deeper\": [[], {}]}, \"shell\": \"ls\"}}",
        "{\"a\": {\"closeApps\": 1}}",
        "{\"a\": {\"desktop\": \"left\"}}",
        "{\"a\": {\"desktop\": \"next\", \"preset\": \"showApps\"}}",
        "{\"a\": {\"preset\": \"nonsense\"}}",
        "{\"a\": {\"preset\": 3}}",
        "{\"a\": {\"repeatMilliseconds\": 250.0}}",
        "{\"a\": {\"repeatMilliseconds\": 250.5}}",
        "{\"a\": {\"repeatMilliseconds\": -40}}",
        "{\"a\": {\"repeatMilliseconds\": 9223372036854775807}}",
        "{\"a\": {\"repeatMilliseconds\": 9223372036854775808}}",
        "{\"a\": {\"repeatMilliseconds\": 18446744073709551616}}",
        "{\"a\": {\"repeatMilliseconds\": 1e3}}",
        "{\"a\": {\"layoutID\": \"not a uuid\"}}",
        "{\"a\": {\"layoutID\": \"1b4e28ba-2fa1-11d2-883f-0016d3cca427\"}}",
        "{\"a\": {\"inheritDefault\": true, \"repeatWhileTouching\": false, \"appBundleID\": \"com.x\", \"app\": "
        "\"/A.app\"}}",
        "{\"app-launch:com.x\": {\"keys\": \"x\"}, \"1-triangle-up\": {}, \"app-gesture:com.x:1-triangle-up\": {}}",
        "{\"app-launch:com.x\": {\"keys\": 5}}",
        "{\"caf\xC3\xA9\": {\"shell\": \"echo \\\"\xE2\x80\x9C\\u00e9\\n\"}}",
        "{\"a\": {\"keys\": \"\xFF\"}}",
        "{\"a\": {\"keys\": \"x\"},}",
        "{\"a\" {\"keys\": \"x\"}}",
    };
    for (const std::string& text : texts) {
        // The expected side is computed, so a new text needs no result written beside it. It
        // checks agreement with the document form, not a fixed outcome.
        EXPECT_EQ(outcome(ConfigurationFile::decode(text)), outcome(decodedThroughADocument(text))) << text;
    }
}

TEST(ConfigurationTextTest, WritesAsADocumentWouldPrint) {
    // The long record sets each field once and mixes quotes, a backslash, a newline, a tab and a
    // control byte. Its smallest 64-bit number is written as a subtraction because
    // 9223372036854775808 does not fit a signed literal. The next map puts invalid and cut-off
    // UTF-8 into keys as well as values, where both writers must replace the same bytes.
    const std::vector<ActionMap> maps{
        {},
        {{"3-tap", Action{}}},
        {{"3-swipe-left", {.keys = "cmd+["}}, {"4-tap", {.shell = "open -a 'Mission Control'"}}},
        {{"a",
          {.keys = "k",
           .shell = "say \"hi\"\\ there\n\ttab \x01",
           .app = "/Applications/Caf\xC3\xA9.app",
           .closeApps = false,
           .desktop = DesktopDirection::next,
           .preset = ActionKind::showApps,
           .appBundleID = "com.apple.Notes",
           .inheritDefault = true,
           .repeatMilliseconds = -9223372036854775807 - 1,
           .repeatWhileTouching = true,
           .layoutID = Uuid::fromString("1b4e28ba-2fa1-11d2-883f-0016d3cca427")}}},
        {{"bad \xFF\xFE utf-8", {.keys = "also \xC3"}}, {"\x7F", {.shell = "\xE2\x80"}}},
        {{"app-gesture:com.apple.Safari:3-swipe-left", {.keys = "cmd+["}}, {"app-profile:com.apple.Safari", {}}},
    };
    for (const ActionMap& actions : maps) {
        // Compares the full text, so a difference in indent, escaping or the final newline fails
        // too.
        EXPECT_EQ(ConfigurationFile::encode(actions), encodedThroughADocument(actions));
    }
}

// An edit is merged in while writing, and the result must match encoding a map that already holds
// the change.
TEST(ConfigurationTextTest, AnEditIsWrittenWithoutChangingTheMap) {
    const ActionMap actions{{"2-tap", {.keys = "a"}}, {"4-tap", {.keys = "b"}}};
    const Action replacement{.shell = "ls"};
    // A null replacement means the key is removed. Otherwise it points at the local action above,
    // which the case does not own and which outlives the table.
    struct Case {
        std::string key;
        const Action* replacement;
        ActionMap expected;
    };
    // The new keys fall before, between and after the existing ones: 1-tap, 3-tap and 5-tap around
    // 2-tap and 4-tap, so each place in the sorted order is tried. An existing key is replaced
    // without appearing twice, and removing the absent 3-tap gives the unchanged text.
    const std::vector<Case> cases{
        {"1-tap", &replacement, {{"1-tap", replacement}, {"2-tap", {.keys = "a"}}, {"4-tap", {.keys = "b"}}}},
        {"3-tap", &replacement, {{"2-tap", {.keys = "a"}}, {"3-tap", replacement}, {"4-tap", {.keys = "b"}}}},
        {"5-tap", &replacement, {{"2-tap", {.keys = "a"}}, {"4-tap", {.keys = "b"}}, {"5-tap", replacement}}},
        {"2-tap", &replacement, {{"2-tap", replacement}, {"4-tap", {.keys = "b"}}}},
        {"4-tap", nullptr, {{"2-tap", {.keys = "a"}}}},
        {"3-tap", nullptr, actions},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ConfigurationFile::encodeEdited(actions, c.key, c.replacement), ConfigurationFile::encode(c.expected))
            << c.key;
    }
    EXPECT_EQ(actions.size(), 2u);
}

} // namespace

} // namespace corvane
