#include "platform/host/evdev/LibinputRecording.h"

#include <linux/input.h>
#include <yaml-cpp/eventhandler.h>
#include <yaml-cpp/exceptions.h>
#include <yaml-cpp/mark.h>
#include <yaml-cpp/parser.h>

#include <charconv>
#include <cstdint>
#include <initializer_list>
#include <istream>
#include <limits>
#include <optional>
#include <streambuf>
#include <string>

namespace corvane {

namespace platform::host {

namespace {

// What does not read, and where.
struct Unreadable {
    int line;
    std::string message;
};

// The text as a stream, without a copy.
class TextBuffer final : public std::streambuf {
public:
    explicit TextBuffer(std::string_view text) {
        char* begin = const_cast<char*>(text.data());
        setg(begin, begin, begin + text.size());
    }
};

std::optional<std::int64_t> wholeNumber(std::string_view text, std::int64_t lowest, std::int64_t highest) {
    std::int64_t value = 0;
    const bool hex = text.starts_with("0x");
    if (hex) text.remove_prefix(2);
    auto [at, error] = std::from_chars(text.data(), text.data() + text.size(), value, hex ? 16 : 10);
    if (error != std::errc() || at != text.data() + text.size() || text.empty() || value < lowest || value > highest)
        return std::nullopt;
    return value;
}

constexpr std::int64_t int32Lowest = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t int32Highest = std::numeric_limits<std::int32_t>::max();
// Seconds since the recording began: anything up to some thirty years.
constexpr std::int64_t latestSecond = 1'000'000'000;

// Follows the parser's events, keeping where in the document each node stands, and reads the
// few places that describe the devices and their events. Only the sequence being read is held.
class Reader final : public YAML::EventHandler {
public:
    std::vector<EventRecording> devices;
    std::optional<std::string> version;

    void OnDocumentStart(const YAML::Mark&) override {}
    void OnDocumentEnd() override {}

    void OnNull(const YAML::Mark& mark, YAML::anchor_t) override { scalar(mark, std::nullopt); }
    // Aliases are no part of the format: where a value is read, one is no value.
    void OnAlias(const YAML::Mark& mark, YAML::anchor_t) override { scalar(mark, std::nullopt); }
    void OnScalar(const YAML::Mark& mark, const std::string&, YAML::anchor_t, const std::string& value) override {
        scalar(mark, value);
    }

    void OnSequenceStart(const YAML::Mark& mark, const std::string&, YAML::anchor_t,
                         YAML::EmitterStyle::value) override {
        open(mark, false);
    }
    void OnSequenceEnd() override { close(); }
    void OnMapStart(const YAML::Mark& mark, const std::string&, YAML::anchor_t, YAML::EmitterStyle::value) override {
        open(mark, true);
    }
    void OnMapEnd() override { close(); }

private:
    enum class List { none, id, absinfo, properties, codes, event };

    struct Level {
        bool map = false;
        bool expectingKey = true; // of a map: the next node is a key
        bool isKey = false;       // this collection is a map's key
        std::string key;          // of a map: the key of the value being read
        int line = 0;             // where it began (1-based)
        List list = List::none;   // a sequence whose numbers are read
    };

    // Whether the node about to begin stands at this place: "-" stands for a sequence's item,
    // "*" for any key.
    bool at(std::initializer_list<std::string_view> place) const {
        if (levels_.size() != place.size()) return false;
        auto level = levels_.begin();
        for (std::string_view step : place) {
            if (level->isKey || (level->map && level->expectingKey)) return false;
            if (step == "-" ? level->map : !level->map || (step != "*" && step != level->key)) return false;
            ++level;
        }
        return true;
    }

    // The list a sequence beginning here holds, if it is one that is read.
    List listHere() const {
        if (at({"devices", "-", "evdev", "id"})) return List::id;
        if (at({"devices", "-", "evdev", "absinfo", "*"})) return List::absinfo;
        if (at({"devices", "-", "evdev", "properties"})) return List::properties;
        if (at({"devices", "-", "evdev", "codes", "*"})) return List::codes;
        if (at({"devices", "-", "events", "-", "evdev", "-"})) return List::event;
        return List::none;
    }

    void scalar(const YAML::Mark& mark, const std::optional<std::string>& value) {
        if (!levels_.empty()) {
            Level& level = levels_.back();
            if (level.map && level.expectingKey) {
                level.key = value.value_or("");
                level.expectingKey = false;
                return;
            }
            if (level.list != List::none) {
                // A list of codes or properties holds each at most once; the others hold five.
                const std::size_t most = level.list == List::codes || level.list == List::properties ? KEY_CNT : 5;
                if (!value || numbers_.size() == most) fail(mark.line + 1, level.list);
                numbers_.push_back(*value);
                return;
            }
        }
        if (at({"version"})) version = value.value_or("");
        if (at({"devices", "-", "node"})) current(mark).device.node = value.value_or("");
        if (at({"devices", "-", "evdev", "name"})) current(mark).device.name = value.value_or("");
        valueRead();
    }

    void open(const YAML::Mark& mark, bool map) {
        // The format nests six levels deep; far deeper nesting is no recording.
        if (levels_.size() == maximumDepth) throw Unreadable{mark.line + 1, "nested too deep"};
        Level level;
        level.map = map;
        level.line = mark.line + 1;
        if (!levels_.empty()) {
            const Level& parent = levels_.back();
            level.isKey = parent.map && parent.expectingKey;
            if (parent.list != List::none) fail(level.line, parent.list);
        }
        if (!map && !level.isKey) level.list = listHere();
        if (map && at({"devices", "-"})) devices.emplace_back();
        numbers_.clear();
        levels_.push_back(level);
    }

    void close() {
        const Level level = levels_.back();
        if (level.list != List::none) {
            // The key of the list, where the map above names it ("53" of absinfo, "1" of codes).
            const std::string key = levels_.size() > 1 ? levels_[levels_.size() - 2].key : std::string();
            read(level, key);
        }
        levels_.pop_back();
        if (levels_.empty()) return;
        if (level.isKey) {
            // A key that is a collection names nothing this reader reads.
            levels_.back().key = "?";
            levels_.back().expectingKey = false;
        } else {
            valueRead();
        }
    }

    void valueRead() {
        if (!levels_.empty() && levels_.back().map) levels_.back().expectingKey = true;
    }

    EventRecording& current(const YAML::Mark& mark) {
        if (devices.empty()) throw Unreadable{mark.line + 1, "a device outside the list of devices"};
        return devices.back();
    }

    [[noreturn]] static void fail(int line, List list) {
        const char* what = "";
        switch (list) {
        case List::id:
            what = "id is [bus, vendor, product, version]";
            break;
        case List::absinfo:
            what = "an axis is [minimum, maximum, fuzz, flat, resolution]";
            break;
        case List::properties:
            what = "properties are a list of property numbers";
            break;
        case List::codes:
            what = "codes are a list of event code numbers";
            break;
        case List::event:
        case List::none:
            what = "an event is [seconds, microseconds, type, code, value]";
            break;
        }
        throw Unreadable{line, what};
    }

    // The list's numbers, each within its bounds, or it does not read.
    std::int64_t number(const Level& level, std::size_t index, std::int64_t lowest, std::int64_t highest) const {
        auto value = index < numbers_.size() ? wholeNumber(numbers_[index], lowest, highest) : std::nullopt;
        if (!value) fail(level.line, level.list);
        return *value;
    }

    void read(const Level& level, const std::string& key) {
        EventRecording& recording = current(YAML::Mark());
        DeviceDescription& device = recording.device;
        switch (level.list) {
        case List::id:
            if (numbers_.size() != 4) fail(level.line, level.list);
            device.bus = static_cast<std::uint16_t>(number(level, 0, 0, 0xffff));
            device.vendor = static_cast<std::uint16_t>(number(level, 1, 0, 0xffff));
            device.product = static_cast<std::uint16_t>(number(level, 2, 0, 0xffff));
            break;
        case List::absinfo: {
            auto code = wholeNumber(key, 0, ABS_MAX);
            if (!code || numbers_.size() != 5) fail(level.line, level.list);
            device.absoluteAxes[static_cast<std::uint16_t>(*code)] = {
                static_cast<std::int32_t>(number(level, 0, int32Lowest, int32Highest)),
                static_cast<std::int32_t>(number(level, 1, int32Lowest, int32Highest)),
                static_cast<std::int32_t>(number(level, 4, int32Lowest, int32Highest))};
            break;
        }
        case List::properties:
            for (std::size_t i = 0; i < numbers_.size(); ++i) {
                addProperty(device, static_cast<unsigned>(number(level, i, 0, INPUT_PROP_MAX)));
            }
            break;
        case List::codes: {
            auto type = wholeNumber(key, 0, EV_MAX);
            if (!type) throw Unreadable{level.line, "codes are listed by event type number"};
            for (std::size_t i = 0; i < numbers_.size(); ++i) {
                const auto code = number(level, i, 0, KEY_MAX);
                if (*type == EV_KEY) device.keys.insert(static_cast<std::uint16_t>(code));
            }
            break;
        }
        case List::event: {
            if (numbers_.size() != 5) fail(level.line, level.list);
            const auto seconds = number(level, 0, 0, latestSecond);
            const auto microseconds = number(level, 1, 0, 999'999);
            recording.events.push_back({static_cast<double>(seconds) + static_cast<double>(microseconds) / 1e6,
                                        static_cast<std::uint16_t>(number(level, 2, 0, 0xffff)),
                                        static_cast<std::uint16_t>(number(level, 3, 0, 0xffff)),
                                        static_cast<std::int32_t>(number(level, 4, int32Lowest, int32Highest))});
            break;
        }
        case List::none:
            break;
        }
        numbers_.clear();
    }

    static constexpr std::size_t maximumDepth = 32;

    std::vector<Level> levels_;
    std::vector<std::string> numbers_;
};

// A document after the first: where it begins.
class Rest final : public YAML::EventHandler {
public:
    std::optional<int> line;

    void OnDocumentStart(const YAML::Mark& mark) override { line = line.value_or(mark.line + 1); }
    void OnDocumentEnd() override {}
    void OnNull(const YAML::Mark&, YAML::anchor_t) override {}
    void OnAlias(const YAML::Mark&, YAML::anchor_t) override {}
    void OnScalar(const YAML::Mark&, const std::string&, YAML::anchor_t, const std::string&) override {}
    void OnSequenceStart(const YAML::Mark&, const std::string&, YAML::anchor_t, YAML::EmitterStyle::value) override {}
    void OnSequenceEnd() override {}
    void OnMapStart(const YAML::Mark&, const std::string&, YAML::anchor_t, YAML::EmitterStyle::value) override {}
    void OnMapEnd() override {}
};

} // namespace

Result<std::vector<EventRecording>> LibinputRecording::parse(std::string_view text) {
    TextBuffer buffer(text);
    std::istream in(&buffer);
    Reader reader;
    try {
        YAML::Parser parser(in);
        parser.HandleNextDocument(reader);
        // The file is one document; anything after it is no part of the recording.
        Rest rest;
        if (parser.HandleNextDocument(rest)) {
            return Error{"line " + std::to_string(rest.line.value_or(0)) + ": a second document"};
        }
    } catch (const YAML::Exception& error) {
        return Error{"line " + std::to_string(error.mark.line + 1) + ": " + error.msg};
    } catch (const Unreadable& unreadable) {
        return Error{"line " + std::to_string(unreadable.line) + ": " + unreadable.message};
    }
    if (!reader.version) return Error{"no version: not a libinput record file"};
    if (*reader.version != "1") {
        return Error{"libinput record version " + *reader.version + " is not read (version 1 is)"};
    }
    if (reader.devices.empty()) return Error{"no devices"};
    return std::move(reader.devices);
}

} // namespace platform::host

} // namespace corvane
