#include "Quillmont/replay/Recording.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <set>

namespace corvane {

namespace {

using nlohmann::json;

constexpr std::array<std::string_view, 8> inputMembers{"touches", "frontmost", "pressure", "snap",
                                                       "window",  "key",       "screens",  "defaults"};
constexpr std::string_view oneOfText =
    R"(needs exactly one of "touches", "frontmost", "pressure", "snap", "window", "key", "screens" and "defaults")";
// Each screen's visible frame leaves out a menu bar of this height at its top.
constexpr double menuBarHeight = 25;

std::string number(double value) {
    std::array<char, 32> buffer{};
    auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return error == std::errc() ? std::string(buffer.data(), end) : std::string("?");
}

std::string jsonQuoted(std::string_view text) {
    // Member names come from the file; dump() escapes whatever they hold.
    return json(std::string(text)).dump();
}

bool isBlank(std::string_view line) {
    return std::all_of(line.begin(), line.end(), [](char c) { return c == ' ' || c == '\t'; });
}

bool isComment(std::string_view line) {
    auto start = line.find_first_not_of(" \t");
    return start != std::string_view::npos && line[start] == '#';
}

// A JSON number that is finite also as a 32-bit float.
std::optional<float> floatValue(const json& value) {
    if (!value.is_number()) return std::nullopt;
    double number = value.get<double>();
    if (!std::isfinite(number) || std::abs(number) > std::numeric_limits<float>::max()) return std::nullopt;
    return static_cast<float>(number);
}

// A JSON number without a fraction, in range.
std::optional<std::int64_t> wholeNumber(const json& value, std::int64_t low, std::int64_t high) {
    std::int64_t number;
    if (value.is_number_unsigned()) {
        auto unsignedNumber = value.get<std::uint64_t>();
        if (unsignedNumber > static_cast<std::uint64_t>(high)) return std::nullopt;
        number = static_cast<std::int64_t>(unsignedNumber);
    } else if (value.is_number_integer()) {
        number = value.get<std::int64_t>();
    } else {
        return std::nullopt;
    }
    if (number < low || number > high) return std::nullopt;
    return number;
}

class LineReader {
public:
    LineReader(int line, double previousTime) : line_(line), previousTime_(previousTime) {}

    Result<Recording::Entry> read(std::string_view text) {
        std::set<std::string> members;
        std::optional<std::string> repeated;
        // Counts members of the line's own object only; the parser keeps the last of two equal
        // names, which would hide a fault.
        json::parser_callback_t callback = [&](int depth, json::parse_event_t event, json& parsed) {
            if (event == json::parse_event_t::key && depth == 1 && !repeated) {
                auto name = parsed.get<std::string>();
                if (!members.insert(name).second) repeated = name;
            }
            return true;
        };
        json object;
        try {
            object = json::parse(text, callback);
        } catch (const json::parse_error& error) {
            return fail("not valid JSON (at byte " + std::to_string(error.byte) + ")");
        }
        if (!object.is_object()) return fail("not a JSON object");
        if (repeated) return fail("member " + jsonQuoted(*repeated) + " appears twice");

        for (const auto& [name, value] : object.items()) {
            bool known = name == "t" || name == "device" || name == "suite" ||
                         std::find(inputMembers.begin(), inputMembers.end(), name) != inputMembers.end();
            if (!known) return fail("unknown member " + jsonQuoted(name));
        }

        auto t = object.find("t");
        if (t == object.end()) return fail(R"(missing "t")");
        if (!t->is_number() || !std::isfinite(t->get<double>())) return fail(R"("t" is not a number)");
        double time = t->get<double>();
        if (time < previousTime_) {
            return fail(R"("t" goes back in time (from )" + number(previousTime_) + " to " + number(time) + ")");
        }
        if (time > Recording::maximumTime) {
            return fail(R"("t" lies beyond )" + number(Recording::maximumTime) + " s");
        }

        std::vector<std::string_view> present;
        for (auto member : inputMembers) {
            if (object.contains(member)) present.push_back(member);
        }
        if (present.empty()) return fail(std::string(oneOfText));
        if (present.size() > 1) {
            return fail("has both " + jsonQuoted(present[0]) + " and " + jsonQuoted(present[1]) + "; " + std::string(oneOfText));
        }
        if (object.contains("device") && present[0] != "touches") return fail(R"("device" goes only with "touches")");
        if (object.contains("suite") && present[0] != "defaults") return fail(R"("suite" goes only with "defaults")");

        const json& value = object.at(std::string(present[0]));
        auto input = present[0] == "touches"     ? touches(value, object)
                     : present[0] == "frontmost" ? frontmost(value)
                     : present[0] == "pressure"  ? pressure(value)
                     : present[0] == "snap"      ? snap(value)
                     : present[0] == "window"    ? window(value)
                     : present[0] == "key"       ? key(value)
                     : present[0] == "screens"   ? screens(value)
                                                 : defaults(value, object);
        if (!input) return input.error();
        return Recording::Entry{line_, time, std::move(*input)};
    }

private:
    Error fail(std::string message) const { return Error{"line " + std::to_string(line_) + ": " + message}; }

    Result<Recording::Input> touches(const json& value, const json& object) const {
        Recording::Touches frame;
        if (auto device = object.find("device"); device != object.end()) {
            auto number = wholeNumber(*device, 1, std::numeric_limits<std::int32_t>::max());
            if (!number) return fail(R"("device" must be a whole number of 1 or more)");
            frame.device = static_cast<std::int32_t>(*number);
        }
        if (!value.is_array()) return fail(R"("touches" must be a list of [x, y, size])");
        for (std::size_t index = 0; index < value.size(); ++index) {
            const json& contact = value[index];
            std::optional<float> x, y, size;
            if (contact.is_array() && contact.size() == 3) {
                x = floatValue(contact[0]);
                y = floatValue(contact[1]);
                size = floatValue(contact[2]);
            }
            if (!x || !y || !size) {
                return fail("contact " + std::to_string(index + 1) + R"( of "touches" is not [x, y, size] with three numbers)");
            }
            frame.touches.push_back(Touch{*x, *y, *size});
        }
        return Recording::Input(std::move(frame));
    }

    Result<Recording::Input> frontmost(const json& value) const {
        if (!value.is_string() || value.get<std::string>().empty()) {
            return fail(R"("frontmost" must be a bundle identifier)");
        }
        return Recording::Input(Recording::Frontmost{value.get<std::string>()});
    }

    Result<Recording::Input> pressure(const json& value) const {
        auto stage = wholeNumber(value, 0, 2);
        if (!stage) return fail(R"("pressure" must be a stage of 0, 1 or 2)");
        return Recording::Input(Recording::Pressure{*stage});
    }

    Result<Recording::Input> snap(const json& value) const {
        if (!value.is_number() || !(value.get<double>() >= 0 && value.get<double>() <= 1)) {
            return fail(R"("snap" must be a confidence from 0 to 1)");
        }
        return Recording::Input(Recording::Snap{value.get<double>()});
    }

    // Numbers of a list of `count` finite numbers; none when it is not one.
    static std::optional<std::vector<double>> numbers(const json& value, std::size_t count) {
        if (!value.is_array() || value.size() != count) return std::nullopt;
        std::vector<double> result;
        for (const auto& each : value) {
            if (!each.is_number() || !std::isfinite(each.get<double>())) return std::nullopt;
            result.push_back(each.get<double>());
        }
        return result;
    }

    Result<Recording::Input> window(const json& value) const {
        if (!value.is_object()) return fail(R"("window" must be an object with "app", "title" and "frame")");
        for (const auto& [name, member] : value.items()) {
            if (name != "app" && name != "title" && name != "frame" && name != "minSize" && name != "resizable") {
                return fail(R"(unknown member )" + jsonQuoted(name) + R"( of "window")");
            }
        }
        Recording::Window opened;
        auto app = value.find("app");
        if (app == value.end() || !app->is_string() || app->get<std::string>().empty()) {
            return fail(R"("window" needs "app", a bundle identifier)");
        }
        opened.app = app->get<std::string>();
        auto title = value.find("title");
        if (title == value.end() || !title->is_string()) return fail(R"("window" needs "title", a text)");
        opened.title = title->get<std::string>();
        auto frame = value.find("frame");
        auto frameNumbers = frame == value.end() ? std::nullopt : numbers(*frame, 4);
        if (!frameNumbers || !((*frameNumbers)[2] > 0) || !((*frameNumbers)[3] > 0)) {
            return fail(R"("frame" of "window" must be [x, y, w, h] with a width and height above 0)");
        }
        opened.frame = Rect((*frameNumbers)[0], (*frameNumbers)[1], (*frameNumbers)[2], (*frameNumbers)[3]);
        if (auto minSize = value.find("minSize"); minSize != value.end()) {
            auto size = numbers(*minSize, 2);
            if (!size || (*size)[0] < 0 || (*size)[1] < 0) {
                return fail(R"("minSize" of "window" must be [w, h] with two numbers of 0 or more)");
            }
            opened.minSize = Size{(*size)[0], (*size)[1]};
        }
        if (auto resizable = value.find("resizable"); resizable != value.end()) {
            if (!resizable->is_boolean()) return fail(R"("resizable" of "window" must be true or false)");
            opened.resizable = resizable->get<bool>();
        }
        return Recording::Input(std::move(opened));
    }

    Result<Recording::Input> key(const json& value) const {
        if (!value.is_string()) return fail(R"("key" must be a key combination such as "ctrl+opt+left")");
        auto text = value.get<std::string>();
        auto combo = parseKeyCombo(text);
        if (!combo) return fail(R"("key" is not a key combination: )" + jsonQuoted(text));
        return Recording::Input(Recording::Key{text, *combo});
    }

    Result<Recording::Input> screens(const json& value) const {
        constexpr std::string_view shape = R"("screens" must be a list of [x, y, w, h])";
        if (!value.is_array() || value.empty()) return fail(std::string(shape) + ", at least one");
        Recording::Screens result;
        for (std::size_t index = 0; index < value.size(); ++index) {
            auto frame = numbers(value[index], 4);
            if (!frame) return fail("screen " + std::to_string(index + 1) + R"( of "screens" is not [x, y, w, h])");
            if (!((*frame)[2] > 0) || !((*frame)[3] > menuBarHeight)) {
                return fail("screen " + std::to_string(index + 1) + R"( of "screens" must be wider than 0 and taller than )" +
                            number(menuBarHeight) + " points");
            }
            result.frames.push_back(Rect((*frame)[0], (*frame)[1], (*frame)[2], (*frame)[3]));
        }
        // Coordinates start at the main screen's top-left corner.
        if (result.frames[0].origin != Point{0, 0}) {
            return fail(R"(the first screen of "screens" is the main screen and must start at [0, 0])");
        }
        return Recording::Input(std::move(result));
    }

    Result<Recording::Input> defaults(const json& value, const json& object) const {
        Recording::Defaults result;
        if (auto suite = object.find("suite"); suite != object.end()) {
            if (!suite->is_string() || suite->get<std::string>().empty()) {
                return fail(R"("suite" must be the name of a user-defaults suite)");
            }
            result.suite = suite->get<std::string>();
        }
        if (!value.is_object()) return fail(R"("defaults" must be an object of keys and values)");
        for (const auto& [name, member] : value.items()) {
            auto stored = platform::PreferenceValue::fromJson(member);
            if (!stored) return fail("the value of " + jsonQuoted(name) + R"( in "defaults" cannot be stored)");
            result.values.emplace(name, std::move(*stored));
        }
        return Recording::Input(std::move(result));
    }

    int line_;
    double previousTime_;
};

} // namespace

bool Recording::isSetUp(const Input& input) {
    return std::holds_alternative<Screens>(input) || std::holds_alternative<Defaults>(input);
}

Result<Recording> Recording::parse(std::string_view text) {
    Recording recording;
    // The clock starts at 0 when the program launches.
    double previousTime = 0;
    int lineNumber = 0;
    bool inputSeen = false;
    bool screensSeen = false;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (isBlank(line) || isComment(line)) continue;

        auto entry = LineReader(lineNumber, previousTime).read(line);
        if (!entry) return entry.error();
        auto lineError = [&](std::string message) { return Error{"line " + std::to_string(lineNumber) + ": " + message}; };
        if (isSetUp(entry->input)) {
            std::string name = std::holds_alternative<Screens>(entry->input) ? "\"screens\"" : "\"defaults\"";
            if (inputSeen) return lineError(name + " is a set-up line and must stand before every line of another kind");
            if (std::holds_alternative<Screens>(entry->input)) {
                if (screensSeen) return lineError(R"(only one "screens" line may stand in a recording)");
                screensSeen = true;
            }
        } else {
            inputSeen = true;
        }
        previousTime = entry->t;
        if (auto* frame = std::get_if<Touches>(&entry->input)) {
            auto& devices = recording.devices_;
            if (std::find(devices.begin(), devices.end(), frame->device) == devices.end()) {
                devices.push_back(frame->device);
            }
        }
        recording.entries_.push_back(std::move(*entry));
    }
    return recording;
}

} // namespace corvane
