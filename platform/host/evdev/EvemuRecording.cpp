/*
 * Reads an evemu recording by translating its device description into the project's own event
 * text, which EventRecording::parse then reads. parse() goes line by line: readLine() either
 * gathers a piece of the description or appends an event, and the first line that does not read
 * ends everything with its number. The events skip the translation and are put into the finished
 * recording at the end, in file order.
 */
#include "platform/host/evdev/EvemuRecording.h"

#include "platform/host/evdev/TextLines.h"

#include <libevdev/libevdev.h>
#include <linux/input.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace corvane {

namespace platform::host {

namespace {

// The words of a line, at most `most` of them (a line with more is no line of its kind).
std::vector<std::string_view> words(std::string_view line, std::size_t most) {
    std::vector<std::string_view> result;
    for (line = trimmed(line); !line.empty(); line = trimmed(line)) {
        const auto end = std::min(line.find_first_of(blanks), line.size());
        result.push_back(line.substr(0, end));
        // Stops one word past the limit, so the caller can see there were too many: with a limit
        // of 4, a line of six words gives five and fails a check for exactly four.
        if (result.size() > most) break;
        line.remove_prefix(end);
    }
    return result;
}

// The whole word must be the number: "12x", an empty word and a value outside the bounds all give
// none. from_chars takes a minus sign but neither a plus sign nor leading blanks.
std::optional<std::int64_t> whole(std::string_view word, int base, std::int64_t lowest, std::int64_t highest) {
    std::int64_t value = 0;
    auto [at, error] = std::from_chars(word.data(), word.data() + word.size(), value, base);
    if (word.empty() || error != std::errc() || at != word.data() + word.size() || value < lowest || value > highest)
        return std::nullopt;
    return value;
}

std::optional<std::int64_t> hex(std::string_view word, std::int64_t highest) {
    // from_chars does not take the prefix in base 16. A bare "0x" becomes empty and is refused by
    // whole().
    if (word.starts_with("0x") || word.starts_with("0X")) word.remove_prefix(2);
    return whole(word, 16, 0, highest);
}

constexpr std::int64_t int32Lowest = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t int32Highest = std::numeric_limits<std::int32_t>::max();
// Old recordings count seconds since 1970; anything later than some thousand years is no time.
constexpr std::int64_t latestSecond = 100'000'000'000;

// "SECONDS.MICROSECONDS" as seconds.
std::optional<double> eventTime(std::string_view word) {
    const auto point = word.find('.');
    if (point == std::string_view::npos) return std::nullopt;
    const std::string_view fraction = word.substr(point + 1);
    if (fraction.empty() || fraction.size() > 6) return std::nullopt;
    auto seconds = whole(word.substr(0, point), 10, 0, latestSecond);
    auto micro = whole(fraction, 10, 0, 999'999);
    // The digit check catches "-0", which from_chars reads as 0 and the range lets through.
    if (!seconds || !micro || fraction.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    // The scale follows the digits written: "3.5" is 3 + 5/10, and "12.000250" is 12 + 250/1000000
    // = 12.00025.
    double scale = 1;
    for (std::size_t digit = 0; digit < fraction.size(); ++digit) scale *= 10;
    return static_cast<double>(*seconds) + static_cast<double>(*micro) / scale;
}

// Bits written as bytes, lowest first: "05 00" holds bits 0 and 2.
class Bits {
public:
    // Rounds up to whole bytes. A count of 0 keeps nothing, yet append() still checks each byte.
    explicit Bits(std::size_t count) : bytes_((count + 7) / 8) {}

    // Appends the bytes of a line; false when one is no byte. Bytes past the bits kept are
    // read but not kept: a file may list more than there are codes.
    bool append(const std::vector<std::string_view>& line, std::size_t from) {
        for (std::size_t i = from; i < line.size(); ++i) {
            auto byte = hex(line[i], 0xff);
            if (!byte) return false;
            if (next_ < bytes_.size()) bytes_[next_] = static_cast<std::uint8_t>(*byte);
            // Counts on across calls, so a second line of the same kind continues where the first
            // ended. It also moves for bytes that are not kept.
            ++next_;
        }
        return true;
    }
    template <typename Each>
    void forEachSet(Each each) const {
        // Codes come out in rising order, byte times 8 plus bit: bit 5 of byte 40 is code 325.
        for (std::size_t byte = 0; byte < bytes_.size(); ++byte) {
            for (unsigned bit = 0; bit < 8; ++bit) {
                if ((bytes_[byte] >> bit) & 1u) each(static_cast<unsigned>(byte * 8 + bit));
            }
        }
    }

private:
    std::vector<std::uint8_t> bytes_;
    std::size_t next_ = 0;
};

struct Axis {
    unsigned code;
    std::int64_t minimum;
    std::int64_t maximum;
    std::int64_t resolution;
};

// What the description lines said.
struct Description {
    // Set by any description line, so parse() can tell a recording without a device from one with
    // an empty name.
    bool seen = false;
    std::string name;
    std::array<std::int64_t, 3> id{}; // bus, vendor, product
    Bits properties{INPUT_PROP_CNT};
    Bits keys{KEY_CNT};
    std::vector<Axis> axes;

    // As the project's event text: one reader for both.
    std::string asEventText() const {
        // Numbers are written in decimal here, though ids, codes and bits are hexadecimal in the
        // recording: bus 0018 becomes "bus 24". Without a name the line is left out.
        std::string text;
        if (!name.empty()) text += "name " + name + "\n";
        text += "bus " + std::to_string(id[0]) + "\n";
        text += "id " + std::to_string(id[1]) + " " + std::to_string(id[2]) + "\n";
        properties.forEachSet([&text](unsigned property) {
            // A property libevdev does not name means nothing to a reader of touchpads.
            if (const char* known = libevdev_property_get_name(property))
                text += std::string("property ") + known + "\n";
        });
        for (const Axis& axis : axes) {
            text += "axis " + std::to_string(axis.code) + " " + std::to_string(axis.minimum) + " " +
                    std::to_string(axis.maximum) + " " + std::to_string(axis.resolution) + "\n";
        }
        keys.forEachSet([&text](unsigned key) { text += "key " + std::to_string(key) + "\n"; });
        return text;
    }
};

// Reads one line that is neither blank nor a comment; the message for a line that does not read.
std::optional<std::string> readLine(std::string_view line, Description& description, std::vector<KernelEvent>& events) {
    // A line too short for a letter and a colon gets no kind and ends in the default case.
    const char kind = line.size() >= 2 && line[1] == ':' ? line[0] : '\0';
    // Handled before comments are cut off, so a "#" in a device name stays part of it.
    if (kind == 'N') {
        description.seen = true;
        description.name = std::string(trimmed(line.substr(2)));
        return std::nullopt;
    }
    // What follows "#" on the other lines is a comment (evemu names each event's type and code).
    line = line.substr(0, line.find('#'));
    switch (kind) {
    case 'E': {
        // Type and code are hexadecimal, the value decimal: "0.000000 0003 0035 1024" is type 3,
        // code 53, value 1024. Any other number of words leaves all four empty and gives the
        // message.
        const auto w = words(line.substr(2), 4);
        auto time = w.size() == 4 ? eventTime(w[0]) : std::nullopt;
        auto type = w.size() == 4 ? hex(w[1], 0xffff) : std::nullopt;
        auto code = w.size() == 4 ? hex(w[2], 0xffff) : std::nullopt;
        auto value = w.size() == 4 ? whole(w[3], 10, int32Lowest, int32Highest) : std::nullopt;
        if (!time || !type || !code || !value) return "an event is E: SECONDS.MICROSECONDS TYPE CODE VALUE";
        events.push_back({*time, static_cast<std::uint16_t>(*type), static_cast<std::uint16_t>(*code),
                          static_cast<std::int32_t>(*value)});
        return std::nullopt;
    }
    case 'I': {
        const auto w = words(line.substr(2), 4);
        description.seen = true;
        // Succeeds only once the fourth word reads too. The version is checked but not kept; a
        // wrong count of words skips the loop and falls to the message.
        for (std::size_t i = 0; w.size() == 4 && i < 4; ++i) {
            auto number = hex(w[i], 0xffff);
            if (!number) break;
            if (i < 3) description.id[i] = *number;
            if (i == 3) return std::nullopt;
        }
        return "an id is I: BUS VENDOR PRODUCT VERSION";
    }
    case 'P':
        description.seen = true;
        if (!description.properties.append(words(line.substr(2), 64), 0)) {
            return "properties are P: and their bits as bytes in hexadecimal";
        }
        return std::nullopt;
    case 'B': {
        description.seen = true;
        const auto w = words(line.substr(2), 64);
        auto type = w.empty() ? std::nullopt : hex(w[0], EV_MAX);
        // Of the event codes only the keys tell a touchpad; the axes have their A: lines.
        Bits others{0};
        // The first word is the type, so bytes are taken from the second on. Bytes of other types
        // go to the empty set, which means a malformed one is still an error.
        if (!type || !(*type == EV_KEY ? description.keys : others).append(w, 1)) {
            return "event codes are B:, their type and their bits as bytes in hexadecimal";
        }
        return std::nullopt;
    }
    case 'A': {
        description.seen = true;
        const auto w = words(line.substr(2), 6);
        // Starts as zeros, so a line of five words, without a resolution, gets resolution 0. "A:
        // 35 0 3000 0 0 40" gives code 53, range 0 to 3000 and resolution 40; fuzz and flat are
        // read but dropped.
        std::array<std::int64_t, 5> numbers{};
        auto code = w.size() == 5 || w.size() == 6 ? hex(w[0], ABS_MAX) : std::nullopt;
        bool read = code.has_value();
        for (std::size_t i = 1; read && i < w.size(); ++i) {
            auto number = whole(w[i], 10, int32Lowest, int32Highest);
            read = number.has_value();
            if (read) numbers[i - 1] = *number;
        }
        if (!read) return "an axis is A: CODE MINIMUM MAXIMUM FUZZ FLAT RESOLUTION";
        description.axes.push_back({static_cast<unsigned>(*code), numbers[0], numbers[1], numbers[4]});
        return std::nullopt;
    }
    // These two kinds are accepted with whatever they hold, and nothing of them is kept.
    case 'L':
    case 'S':
        return std::nullopt;
    default:
        return "not a line of an evemu recording (N:, I:, P:, B:, A: or E:)";
    }
}

} // namespace

Result<EventRecording> EvemuRecording::parse(std::string_view text) {
    Description description;
    std::vector<KernelEvent> events;
    std::size_t number = 0;
    while (!text.empty()) {
        const auto end = text.find('\n');
        const std::string_view line = trimmed(text.substr(0, end));
        // The last line may lack its newline; the text is then emptied, which ends the loop.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        // Counted before blank and comment lines are skipped, so the number in a message matches
        // the file.
        ++number;
        if (line.empty() || line.front() == '#') continue;
        if (auto wrong = readLine(line, description, events)) {
            return Error{"line " + std::to_string(number) + ": " + *wrong};
        }
    }
    if (!description.seen) {
        return Error{"no device: an evemu recording describes its device (N:, I:, P:, B: and A: lines) first"};
    }
    auto recording = EventRecording::parse(description.asEventText());
    if (!recording) return Error{"the device description does not read: " + recording.error().description};
    // The translated text holds only the device, so this is where the events come in, with their
    // times as recorded.
    recording->events = std::move(events);
    return recording;
}

} // namespace platform::host

} // namespace corvane
