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

constexpr std::array<std::string_view, 4> inputMembers{"touches", "frontmost", "pressure", "snap"};
constexpr std::string_view oneOfText = R"(needs exactly one of "touches", "frontmost", "pressure" and "snap")";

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
            bool known = name == "t" || name == "device" ||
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

        const json& value = object.at(std::string(present[0]));
        auto input = present[0] == "touches"     ? touches(value, object)
                     : present[0] == "frontmost" ? frontmost(value)
                     : present[0] == "pressure"  ? pressure(value)
                                                 : snap(value);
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

    int line_;
    double previousTime_;
};

} // namespace

Result<Recording> Recording::parse(std::string_view text) {
    Recording recording;
    // The clock starts at 0 when the program launches.
    double previousTime = 0;
    int lineNumber = 0;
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
