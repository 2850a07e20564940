// Recorded sessions: any text is read or refused with a message that names its line, without
// a crash, a hang or unbounded memory; and the line reader accepts exactly the JSON that a JSON
// parser accepts, placing each fault where the parser places it.
#include "FuzzCheck.h"
#include "Quillmont/replay/JsonLine.h"
#include "Quillmont/replay/Recording.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace corvane {
namespace {

void checkAgainstParser(std::string_view line) {
    // The parser takes a NUL byte for the end of the text; the reader refuses it, as JSON does.
    if (line.find('\0') != std::string_view::npos) return;
    JsonLine json;
    json.start(line);
    bool valid = json.skipValue(json.next()) && json.next() == JsonLine::Token::end;
    try {
        [[maybe_unused]] auto parsed = nlohmann::json::parse(line.begin(), line.end());
        FUZZ_CHECK(valid);
    } catch (const nlohmann::json::parse_error& error) {
        FUZZ_CHECK(!valid && json.errorPosition() == error.byte);
    } catch (const nlohmann::json::out_of_range&) {
        // A number beyond a double: the parser stops there, the reader reads it as not finite.
    }
}

int fuzzOne(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    checkAgainstParser(text.substr(0, text.find('\n')));
    auto recording = Recording::parse(text);
    if (!recording) {
        FUZZ_CHECK(recording.error().description.starts_with("line "));
        return 0;
    }
    double previous = 0;
    for (const auto& entry : recording->entries()) {
        FUZZ_CHECK(entry.t >= previous && entry.t <= Recording::maximumTime);
        if (const auto* frame = std::get_if<Recording::Touches>(&entry.input)) {
            FUZZ_CHECK(frame->touches.size() <= Recording::maximumContacts);
        }
        previous = entry.t;
    }
    return 0;
}

} // namespace
} // namespace corvane

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return corvane::fuzzOne(data, size);
}
