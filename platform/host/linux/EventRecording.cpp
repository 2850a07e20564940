/*
 * Turns the text form of a recorded input device into its description and a list of events.
 * parse() walks the text line by line, skips blank and comment lines, and hands the rest to
 * readLine(), which picks the form by the first word and the word count. The small readers above
 * it return nothing for a word they cannot use, and the first such line ends parsing with its
 * number. Events are kept in the order of the text; their times are not compared.
 */
#include "platform/host/linux/EventRecording.h"

#include <libevdev/libevdev.h>
#include <linux/input.h>

#include <charconv>
#include <cstdlib>
#include <sstream>
#include <string>

namespace corvane {

namespace platform::host {

namespace {

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

std::vector<std::string> words(std::string_view line) {
    std::vector<std::string> result;
    std::istringstream in{std::string(line)};
    for (std::string word; in >> word;) result.push_back(word);
    return result;
}

// A whole number in decimal or, with "0x", hexadecimal.
std::optional<long long> number(const std::string& word) {
    const bool hex = word.starts_with("0x") || word.starts_with("0X");
    const char* begin = word.data() + (hex ? 2 : 0);
    const char* end = word.data() + word.size();
    long long value = 0;
    auto [at, error] = std::from_chars(begin, end, value, hex ? 16 : 10);
    // The whole word must be used up, so "12x" and a bare "0x" are both refused.
    if (error != std::errc() || at != end || begin == end) return std::nullopt;
    return value;
}

std::optional<double> seconds(const std::string& word) {
    char* end = nullptr;
    const double value = std::strtod(word.c_str(), &end);
    // Trailing characters are refused: "1.5" reads, "1.5s" does not.
    if (word.empty() || end != word.c_str() + word.size()) return std::nullopt;
    return value;
}

std::optional<std::uint16_t> bus(const std::string& word) {
    for (std::uint16_t candidate :
         {BUS_USB, BUS_BLUETOOTH, BUS_I2C, BUS_I8042, BUS_RMI, BUS_SPI, BUS_HOST, BUS_VIRTUAL}) {
        // Names are tried first, then a number that fits 16 bits, so a bus outside this list can
        // still be given.
        if (busName(candidate) == word) return candidate;
    }
    if (auto value = number(word); value && *value >= 0 && *value <= 0xffff) return static_cast<std::uint16_t>(*value);
    return std::nullopt;
}

std::optional<std::uint16_t> code(unsigned type, const std::string& word) {
    // Names depend on the event type: under EV_KEY, "KEY_A" and "30" give the same code.
    const int found = libevdev_event_code_from_name(type, word.c_str());
    if (found >= 0) return static_cast<std::uint16_t>(found);
    if (auto value = number(word); value && *value >= 0 && *value <= 0xffff) return static_cast<std::uint16_t>(*value);
    return std::nullopt;
}

std::optional<std::int32_t> value(unsigned type, unsigned eventCode, const std::string& word) {
    // The sign is taken off first because number() looks for "0x" at the very start; "-0x10" thus
    // reads as -16.
    if (auto parsed = number(word.starts_with("-") ? word.substr(1) : word)) {
        return static_cast<std::int32_t>(word.starts_with("-") ? -*parsed : *parsed);
    }
    const int named = libevdev_event_value_from_name(type, eventCode, word.c_str());
    if (named >= 0) return named;
    return std::nullopt;
}

// Reads one line into the recording; false when it does not read.
bool readLine(const std::vector<std::string>& w, const std::string& line, EventRecording& recording) {
    DeviceDescription& device = recording.device;
    // The caller must pass at least one word.
    const std::string& head = w[0];
    if (head == "name") {
        // Taken from the line and not from the split words, so that runs of spaces inside the name
        // survive.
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
        if (!vendor || !product) return false;
        device.vendor = static_cast<std::uint16_t>(*vendor);
        device.product = static_cast<std::uint16_t>(*product);
        return true;
    }
    if (head == "property" && w.size() == 2) {
        const int property = libevdev_property_from_name(w[1].c_str());
        if (property == INPUT_PROP_POINTER)
            device.pointerProperty = true;
        else if (property == INPUT_PROP_DIRECT)
            device.directProperty = true;
        // Any property libevdev knows is accepted, but only the two above are recorded.
        return property >= 0;
    }
    if (head == "axis" && w.size() == 5) {
        auto axis = code(EV_ABS, w[1]);
        auto minimum = value(EV_ABS, 0, w[2]);
        auto maximum = value(EV_ABS, 0, w[3]);
        auto resolution = value(EV_ABS, 0, w[4]);
        if (!axis || !minimum || !maximum || !resolution) return false;
        // A second line for the same axis replaces the first.
        device.absoluteAxes[*axis] = AxisRange{*minimum, *maximum, *resolution};
        return true;
    }
    if (head == "key" && w.size() == 2) {
        auto key = code(EV_KEY, w[1]);
        if (key) device.keys.insert(*key);
        return key.has_value();
    }
    // An event is time, type, code and value. The type is resolved first because the code's name
    // depends on it, and the value's name on both: "0.01 EV_KEY KEY_A 1" becomes 0.01, 1, 30, 1.
    if (w.size() == 4) {
        auto time = seconds(w[0]);
        const int type = libevdev_event_type_from_name(w[1].c_str());
        if (!time || type < 0) return false;
        auto eventCode = code(static_cast<unsigned>(type), w[2]);
        if (!eventCode) return false;
        auto eventValue = value(static_cast<unsigned>(type), *eventCode, w[3]);
        if (!eventValue) return false;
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
        // The last line may lack its newline; the text is then emptied, which ends the loop.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        // Skipped lines count too, so the number in an error matches the line in the file.
        ++number;
        const std::string_view content = trimmed(line);
        // A '#' marks a comment only at the start of a line, not after an entry.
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
