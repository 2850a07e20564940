/*
 * Turns the text form of a touchpad session into a device description and a list of kernel events.
 * The parse function walks the text line by line, splits what is neither blank nor a comment into
 * words, and hands both to readLine, which tells the kind of line by its first word and its word
 * count and writes straight into the recording. The small readers for numbers, times, buses, codes
 * and values answer with none when a word does not fit, readLine turns that into false, and the
 * first false ends the parse with an error.
 */
#include "platform/host/evdev/EventRecording.h"

#include "platform/host/evdev/TextLines.h"

#include <libevdev/libevdev.h>
#include <linux/input.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace corvane {

namespace platform::host {

namespace {

// Trimming before each round drops the blanks between words, so a run of blanks yields no empty
// word and a blank line yields an empty list.
std::vector<std::string> words(std::string_view line) {
    std::vector<std::string> result;
    for (line = trimmed(line); !line.empty(); line = trimmed(line)) {
        // The last word has no blank behind it: the search gives npos, which is cut to the line's
        // length because remove_prefix must not go past the end.
        const auto end = std::min(line.find_first_of(blanks), line.size());
        result.emplace_back(line.substr(0, end));
        line.remove_prefix(end);
    }
    return result;
}

// A whole number in decimal or, with "0x", hexadecimal, with an optional "-"; none when it is
// not one or lies outside [lowest, highest].
std::optional<std::int64_t> number(std::string_view word, std::int64_t lowest, std::int64_t highest) {
    // Sign and prefix come off by hand, as from_chars reads no "0x" and, for an unsigned type, no
    // "-". "-0x10" thus becomes magnitude 16 in base 16, then -16.
    const bool negative = word.starts_with('-');
    if (negative) word.remove_prefix(1);
    const bool hex = word.starts_with("0x") || word.starts_with("0X");
    if (hex) word.remove_prefix(2);
    std::uint64_t magnitude = 0;
    auto [at, error] = std::from_chars(word.data(), word.data() + word.size(), magnitude, hex ? 16 : 10);
    // from_chars stops without an error at the first character it cannot use, so the end is
    // compared too: "12ab" would otherwise read as 12.
    if (error != std::errc() || at != word.data() + word.size() || word.empty()) return std::nullopt;
    // Both bounds lie within 2^62, so the magnitude checked against them fits a signed number.
    constexpr std::uint64_t limit = std::uint64_t{1} << 62;
    if (magnitude > limit) return std::nullopt;
    const std::int64_t value = negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
    if (value < lowest || value > highest) return std::nullopt;
    return value;
}

// The range is that of 16 bits, so callers can cast the result to std::uint16_t without loss.
std::optional<std::int64_t> number(std::string_view word) { return number(word, 0, 0xffff); }

// Seconds since some start: a finite number, not below 0.
std::optional<double> seconds(const std::string& word) {
    double value = 0;
    auto [at, error] = std::from_chars(word.data(), word.data() + word.size(), value, std::chars_format::general);
    // from_chars also accepts "inf" and "nan", and a NaN would slip past the comparison with 0.
    if (error != std::errc() || at != word.data() + word.size() || word.empty() || !std::isfinite(value) || value < 0)
        return std::nullopt;
    return value;
}

std::optional<std::uint16_t> bus(const std::string& word) {
    for (std::uint16_t candidate :
         {BUS_USB, BUS_BLUETOOTH, BUS_I2C, BUS_I8042, BUS_RMI, BUS_SPI, BUS_HOST, BUS_VIRTUAL}) {
        if (busName(candidate) == word) return candidate;
    }
    if (auto value = number(word)) return static_cast<std::uint16_t>(*value);
    return std::nullopt;
}

// libevdev looks the name up among the codes of the given type, so a key's name does not read as
// an axis. A number is the fallback: "0x35" gives 53.
std::optional<std::uint16_t> code(unsigned type, const std::string& word) {
    const int found = libevdev_event_code_from_name(type, word.c_str());
    if (found >= 0) return static_cast<std::uint16_t>(found);
    if (auto value = number(word)) return static_cast<std::uint16_t>(*value);
    return std::nullopt;
}

// The number is tried first, over the full signed 32 bits. A name depends on type and code:
// "MT_TOOL_PALM" gives 2 for ABS_MT_TOOL_TYPE.
std::optional<std::int32_t> value(unsigned type, unsigned eventCode, const std::string& word) {
    constexpr auto lowest = std::numeric_limits<std::int32_t>::min();
    constexpr auto highest = std::numeric_limits<std::int32_t>::max();
    if (auto parsed = number(word, lowest, highest)) return static_cast<std::int32_t>(*parsed);
    const int named = libevdev_event_value_from_name(type, eventCode, word.c_str());
    if (named >= 0) return named;
    return std::nullopt;
}

// Reads one line into the recording; false when it does not read.
bool readLine(const std::vector<std::string>& w, const std::string& line, EventRecording& recording) {
    if (w.empty()) return false;
    DeviceDescription& device = recording.device;
    const std::string& head = w[0];
    if (head == "name") {
        // Taken from the line and not from the words, so that blanks inside the name survive. The
        // line arrives trimmed with this keyword in front, so the search finds position 0.
        device.name = std::string(trimmed(std::string_view(line).substr(line.find("name") + 4)));
        return true;
    }
    if (head == "bus" && w.size() == 2) {
        auto found = bus(w[1]);
        if (found) device.bus = *found;
        return found.has_value();
    }
    if (head == "id" && w.size() == 3) {
        auto vendor = number(w[1]);
        auto product = number(w[2]);
        // Both numbers must read before either is stored.
        if (!vendor || !product) return false;
        device.vendor = static_cast<std::uint16_t>(*vendor);
        device.product = static_cast<std::uint16_t>(*product);
        return true;
    }
    if (head == "property" && w.size() == 2) {
        const int property = libevdev_property_from_name(w[1].c_str());
        if (property >= 0) addProperty(device, static_cast<unsigned>(property));
        return property >= 0;
    }
    if (head == "axis" && w.size() == 5) {
        auto axis = code(EV_ABS, w[1]);
        auto minimum = value(EV_ABS, 0, w[2]);
        auto maximum = value(EV_ABS, 0, w[3]);
        auto resolution = value(EV_ABS, 0, w[4]);
        if (!axis || !minimum || !maximum || !resolution) return false;
        device.absoluteAxes[*axis] = AxisRange{*minimum, *maximum, *resolution};
        return true;
    }
    if (head == "key" && w.size() == 2) {
        auto key = code(EV_KEY, w[1]);
        if (key) device.keys.insert(*key);
        return key.has_value();
    }
    // Events have no keyword. A keyword line with the wrong word count can also get here, such as
    // "axis ABS_X 0 100", and is turned down because "axis" is no time.
    if (w.size() == 4) {
        auto time = seconds(w[0]);
        const int type = libevdev_event_type_from_name(w[1].c_str());
        if (!time || type < 0) return false;
        auto eventCode = code(static_cast<unsigned>(type), w[2]);
        if (!eventCode) return false;
        auto eventValue = value(static_cast<unsigned>(type), *eventCode, w[3]);
        if (!eventValue) return false;
        // "0.012000 EV_ABS ABS_MT_SLOT 1" is stored as time 0.012, type 3, code 47, value 1.
        // Events keep the order of their lines.
        recording.events.push_back({*time, static_cast<std::uint16_t>(type), *eventCode, *eventValue});
        return true;
    }
    return false;
}

} // namespace

Result<EventRecording> EventRecording::parse(std::string_view text) {
    EventRecording recording;
    std::size_t number = 0;
    while (!text.empty()) {
        const auto end = text.find('\n');
        const std::string line(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        // Counted before blank lines and comments are skipped, so the number in the error is the
        // line's place in the text.
        ++number;
        const std::string_view content = trimmed(line);
        // A "#" starts a comment just at the front of a line; further on it is an ordinary word,
        // or part of the name.
        if (content.empty() || content.front() == '#') continue;
        const auto w = words(content);
        if (!readLine(w, std::string(content), recording)) {
            return Error{"line " + std::to_string(number) + " does not read: " + std::string(content)};
        }
    }
    return recording;
}

} // namespace platform::host

} // namespace corvane
