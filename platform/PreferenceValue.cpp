/*
 * Reads preference values leniently as booleans, integers or doubles, and converts them to and
 * from JSON. JSON has no type for raw bytes, so these travel as base64 text inside a one-member
 * object with a reserved key, and a dictionary that could be mistaken for such an object is
 * wrapped under a second reserved key. Reading checks the nesting depth of the whole input first,
 * and only then builds values recursively.
 */
#include "platform/PreferenceValue.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace corvane {

namespace platform {

namespace {

// These two keys are part of the stored form: changing either makes values already written read
// back as ordinary dictionaries.
constexpr const char* dataTag = "$data";
constexpr const char* dictionaryTag = "$dictionary";
constexpr char base64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Every three bytes form 24 bits, written as four 6-bit characters. A remainder of one or two
// bytes is filled with zero bits and padded with '=': the single byte 77 gives "TQ==".
std::string encodeBase64(const PreferenceData& bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    // Written as i + 2 < size because size - 2 would wrap around for inputs shorter than two
    // bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        std::uint32_t n = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        out += base64Alphabet[(n >> 18) & 63];
        out += base64Alphabet[(n >> 12) & 63];
        out += base64Alphabet[(n >> 6) & 63];
        out += base64Alphabet[n & 63];
    }
    if (std::size_t rest = bytes.size() - i; rest > 0) {
        std::uint32_t n = bytes[i] << 16;
        if (rest == 2) {
            n |= bytes[i + 1] << 8;
        }
        out += base64Alphabet[(n >> 18) & 63];
        out += base64Alphabet[(n >> 12) & 63];
        out += rest == 2 ? base64Alphabet[(n >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// Gathers 6 bits per character and puts out a byte whenever 8 are there. "TQ==" brings 12 bits:
// the byte 77 and 4 left-over bits, which are dropped. Missing padding is accepted; a character
// after padding, more than two '=' or any character outside the alphabet, white space included,
// gives none.
std::optional<PreferenceData> decodeBase64(const std::string& text) {
    PreferenceData out;
    std::uint32_t buffer = 0;
    int bits = 0;
    std::size_t padding = 0;
    for (char c : text) {
        if (c == '=') {
            ++padding;
            continue;
        }
        if (padding > 0) {
            return std::nullopt;
        }
        // The search covers exactly 64 characters, so a null character in the text does not match
        // the array's terminator.
        const char* found = std::char_traits<char>::find(base64Alphabet, 64, c);
        if (!found) {
            return std::nullopt;
        }
        // Old bits shifted out at the top do no harm: the buffer is unsigned and only its lowest
        // bits, fewer than 14, are still needed.
        buffer = (buffer << 6) | static_cast<std::uint32_t>(found - base64Alphabet);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<std::uint8_t>((buffer >> bits) & 0xff));
        }
    }
    if (padding > 2) {
        return std::nullopt;
    }
    return out;
}

// Skips leading white space the way the system's text-to-number readings do.
std::size_t skipSpace(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) {
        ++i;
    }
    return i;
}

// True for text starting with Y or T in either case, or for a number whose first digit after sign
// and zeros is 1 to 9. So "-007" is true, while "no", "0" and "0.5" are false.
bool textBoolReading(const std::string& text) {
    std::size_t i = skipSpace(text);
    if (i < text.size() && (text[i] == 'Y' || text[i] == 'y' || text[i] == 'T' || text[i] == 't')) {
        return true;
    }
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        ++i;
    }
    while (i < text.size() && text[i] == '0') {
        ++i;
    }
    return i < text.size() && text[i] >= '1' && text[i] <= '9';
}

// Reads the leading digits and ignores what follows: "12px" gives 12, and text without leading
// digits gives 0.
std::int64_t textIntegerReading(const std::string& text) {
    std::size_t i = skipSpace(text);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    std::int64_t value = 0;
    constexpr std::int64_t max = std::numeric_limits<std::int64_t>::max();
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        int digit = text[i] - '0';
        // Tests before multiplying, since signed overflow is undefined. A number too large stops
        // at the limit of its sign; the smallest 64-bit integer also takes this way and comes out
        // exact.
        if (value > (max - digit) / 10) {
            return negative ? std::numeric_limits<std::int64_t>::min() : max;
        }
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

double textDoubleReading(const std::string& text) {
    std::size_t i = skipSpace(text);
    const char* begin = text.c_str() + i;
    char* end = nullptr;
    double value = std::strtod(begin, &end);
    // strtod leaves end at the start when it finds no number.
    return end == begin ? 0 : value;
}

std::int64_t truncated(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    // Slightly below 2^63, about 9.223e18. Converting a double outside the integer's range is
    // undefined, so anything at or beyond this limit becomes the extreme value. Within it the
    // fraction is cut off: -2.7 gives -2.
    constexpr double limit = 9.2e18;
    if (value >= limit) {
        return std::numeric_limits<std::int64_t>::max();
    }
    if (value <= -limit) {
        return std::numeric_limits<std::int64_t>::min();
    }
    return static_cast<std::int64_t>(value);
}

} // namespace

// A boolean gives none here; numberIncludingBoolean is the variant that accepts it. Integers
// beyond 2^53 may lose their last digits as a double.
std::optional<double> PreferenceValue::number() const {
    if (auto i = integer()) {
        return static_cast<double>(*i);
    }
    if (auto d = real()) {
        return *d;
    }
    return std::nullopt;
}

std::optional<double> PreferenceValue::numberIncludingBoolean() const {
    if (auto b = boolean()) {
        return *b ? 1.0 : 0.0;
    }
    return number();
}

// Tries each kind that has a truth value in turn; data, lists and dictionaries read as false.
bool PreferenceValue::boolReading() const {
    if (auto b = boolean()) {
        return *b;
    }
    if (auto i = integer()) {
        return *i != 0;
    }
    if (auto d = real()) {
        return *d != 0;
    }
    if (auto t = text()) {
        return textBoolReading(*t);
    }
    return false;
}

std::int64_t PreferenceValue::integerReading() const {
    if (auto b = boolean()) {
        return *b ? 1 : 0;
    }
    if (auto i = integer()) {
        return *i;
    }
    if (auto d = real()) {
        return truncated(*d);
    }
    if (auto t = text()) {
        return textIntegerReading(*t);
    }
    return 0;
}

double PreferenceValue::doubleReading() const {
    if (auto n = numberIncludingBoolean()) {
        return *n;
    }
    if (auto t = text()) {
        return textDoubleReading(*t);
    }
    return 0;
}

nlohmann::json PreferenceValue::toJson() const {
    using nlohmann::json;
    switch (kind()) {
    case Kind::boolean:
        return *boolean();
    case Kind::integer:
        return *integer();
    case Kind::real:
        return *real();
    case Kind::text:
        return *text();
    case Kind::data:
        return json{{dataTag, encodeBase64(*data())}};
    case Kind::list: {
        json out = json::array();
        for (const auto& item : *list()) {
            out.push_back(item.toJson());
        }
        return out;
    }
    case Kind::dictionary: {
        json out = json::object();
        for (const auto& [key, item] : *dictionary()) {
            out[key] = item.toJson();
        }
        const auto& entries = *dictionary();
        // Without the wrapper, a dictionary whose only key is one of the tags would be read back
        // as data or unwrapped. A lone "$data" entry is therefore written as {"$dictionary":
        // {"$data": ...}}. With a second key there is no confusion, because the reader looks for
        // tags only in one-member objects.
        if (entries.size() == 1 && (entries.count(dataTag) || entries.count(dictionaryTag))) {
            return json{{dictionaryTag, std::move(out)}};
        }
        return out;
    }
    }
    return nullptr;
}

// Uses its own stack instead of recursion, so deeply nested input cannot exhaust the call stack
// during the check. The outermost value has depth 1, and only arrays and objects count: in [[1]]
// the inner array is at depth 2. Tag wrappers count as levels too.
bool PreferenceValue::nestsTooDeep(const nlohmann::json& input) {
    std::vector<std::pair<const nlohmann::json*, int>> pending{{&input, 1}};
    while (!pending.empty()) {
        // Copied out before the pop, because removing the element would leave a reference
        // dangling.
        auto [value, depth] = pending.back();
        pending.pop_back();
        if (!value->is_structured()) {
            continue;
        }
        if (depth > maximumDepth) {
            return true;
        }
        for (const auto& element : *value) {
            pending.emplace_back(&element, depth + 1);
        }
    }
    return false;
}

std::optional<PreferenceValue> PreferenceValue::fromJson(const nlohmann::json& input) {
    // Checked once for the whole input; fromCheckedJson calls itself for nested values and relies
    // on this limit.
    if (nestsTooDeep(input)) {
        return std::nullopt;
    }
    return fromCheckedJson(input);
}

std::optional<PreferenceValue> PreferenceValue::fromCheckedJson(const nlohmann::json& input) {
    using nlohmann::json;
    switch (input.type()) {
    case json::value_t::boolean:
        return PreferenceValue(input.get<bool>());
    case json::value_t::number_integer:
        return PreferenceValue(input.get<std::int64_t>());
    case json::value_t::number_unsigned: {
        auto value = input.get<std::uint64_t>();
        // The JSON library keeps non-negative numbers it parses as unsigned. One above the signed
        // maximum becomes a double, which keeps its size but may lose its last digits.
        if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            return PreferenceValue(static_cast<double>(value));
        }
        return PreferenceValue(static_cast<std::int64_t>(value));
    }
    case json::value_t::number_float:
        return PreferenceValue(input.get<double>());
    case json::value_t::string:
        return PreferenceValue(input.get<std::string>());
    case json::value_t::array: {
        PreferenceList items;
        for (const auto& element : input) {
            // An element that cannot be converted is left out and the later ones move up: [1,
            // null, 2] becomes a list of 1 and 2.
            if (auto item = fromCheckedJson(element)) {
                items.push_back(std::move(*item));
            }
        }
        return PreferenceValue(std::move(items));
    }
    case json::value_t::object: {
        if (input.size() == 1 && input.contains(dataTag) && input[dataTag].is_string()) {
            if (auto bytes = decodeBase64(input[dataTag].get<std::string>())) {
                return PreferenceValue(std::move(*bytes));
            }
            // Bad base64 under the tag gives none instead of falling back to a dictionary holding
            // the text.
            return std::nullopt;
        }
        const nlohmann::json* members = &input;
        if (input.size() == 1 && input.contains(dictionaryTag) && input[dictionaryTag].is_object()) {
            // Removes one wrapper only. The members inside are taken as they are, without looking
            // for a tag on that level, so a wrapped "$data" key comes back as a plain key.
            members = &input[dictionaryTag];
        }
        PreferenceDictionary entries;
        for (const auto& [key, element] : members->items()) {
            // As in lists, a member without a value is dropped along with its key, and the rest of
            // the dictionary is kept.
            if (auto item = fromCheckedJson(element)) {
                entries.emplace(key, std::move(*item));
            }
        }
        return PreferenceValue(std::move(entries));
    }
    // Null ends here, so a null at the top level gives none.
    default:
        return std::nullopt;
    }
}

} // namespace platform

} // namespace corvane
