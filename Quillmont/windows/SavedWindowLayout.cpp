/*
 * Turns saved window layouts into JSON text and back, and keeps that text as bytes under one
 * defaults key. Decoding is all or nothing: the helpers throw Malformed at the first missing or
 * mistyped member, decode() turns that into no result, and load() into an empty list. Encoding can
 * refuse too, and save() then leaves the stored value untouched.
 */
#include "Quillmont/windows/SavedWindowLayout.h"

#include "platform/Defaults.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace corvane {

namespace {

using json = nlohmann::json;

// Thrown inside decoding only, to give up on the whole list at the first malformed member.
struct Malformed {};

// The reference points into the parsed document and is valid only while that lives. A value that
// is not an object finds nothing and so counts as malformed.
const json& member(const json& object, const char* key) {
    auto found = object.find(key);
    if (found == object.end()) throw Malformed{};
    return *found;
}

std::string text(const json& value) {
    if (!value.is_string()) throw Malformed{};
    return value.get<std::string>();
}

double number(const json& value) {
    if (!value.is_number()) throw Malformed{};
    return value.get<double>();
}

// A number that may be left out (or be null).
std::optional<std::uint32_t> optionalNumber(const json& object, const char* key) {
    auto found = object.find(key);
    if (found == object.end() || found->is_null()) return std::nullopt;
    // A number written with a fraction or exponent is refused even when it is whole: 3 passes, 3.0
    // does not.
    if (!found->is_number_integer()) throw Malformed{};
    if (found->is_number_unsigned()) {
        auto value = found->get<std::uint64_t>();
        // Checked at 64 bits before narrowing, because 4294967296 would otherwise turn into 0 and
        // name another window or display.
        if (value > std::numeric_limits<std::uint32_t>::max()) throw Malformed{};
        return static_cast<std::uint32_t>(value);
    }
    auto value = found->get<std::int64_t>();
    if (value < 0 || value > std::numeric_limits<std::uint32_t>::max()) throw Malformed{};
    return static_cast<std::uint32_t>(value);
}

// [[x, y], [width, height]]
const json& pair(const json& value) {
    if (!value.is_array() || value.size() != 2) throw Malformed{};
    return value;
}

// [[10, 20], [300, 200]] becomes a rectangle at (10, 20), 300 wide and 200 high. Extra or missing
// numbers at either level are malformed.
Rect frame(const json& value) {
    const json& outer = pair(value);
    const json& origin = pair(outer[0]);
    const json& size = pair(outer[1]);
    return Rect(number(origin[0]), number(origin[1]), number(size[0]), number(size[1]));
}

SavedWindowLayout::Slot slot(const json& object) {
    if (!object.is_object()) throw Malformed{};
    return SavedWindowLayout::Slot{
        .bundleID = text(member(object, "bundleID")),
        .title = text(member(object, "title")),
        .windowID = optionalNumber(object, "windowID"),
        .displayID = optionalNumber(object, "displayID"),
        .frame = frame(member(object, "frame")),
    };
}

SavedWindowLayout layout(const json& object) {
    if (!object.is_object()) throw Malformed{};
    auto id = Uuid::fromString(text(member(object, "id")));
    // Text that does not parse as a UUID spoils the whole list, just like a missing member.
    if (!id) throw Malformed{};
    const json& slots = member(object, "slots");
    if (!slots.is_array()) throw Malformed{};
    SavedWindowLayout result{.id = *id, .name = text(member(object, "name")), .slots = {}};
    for (const auto& each : slots) result.slots.push_back(slot(each));
    return result;
}

bool finite(const Rect& r) {
    return std::isfinite(r.origin.x) && std::isfinite(r.origin.y) && std::isfinite(r.size.width) &&
           std::isfinite(r.size.height);
}

}  // namespace

std::optional<std::string> SavedWindowLayout::encode(const std::vector<SavedWindowLayout>& layouts) {
    json list = json::array();
    for (const auto& each : layouts) {
        json slots = json::array();
        for (const auto& s : each.slots) {
            // JSON has no NaN or infinity. The library would write null, which number() refuses on
            // reading, so a single such frame would make every saved layout unreadable.
            if (!finite(s.frame)) return std::nullopt;
            json object = {
                {"bundleID", s.bundleID},
                {"title", s.title},
                {"frame", {{s.frame.origin.x, s.frame.origin.y}, {s.frame.size.width, s.frame.size.height}}},
            };
            // A missing number is left out rather than written as null; optionalNumber() reads
            // both as none.
            if (s.windowID) object["windowID"] = *s.windowID;
            if (s.displayID) object["displayID"] = *s.displayID;
            slots.push_back(std::move(object));
        }
        list.push_back({{"id", each.id.uuidString()}, {"name", each.name}, {"slots", std::move(slots)}});
    }
    // Texts read from other applications may hold invalid UTF-8; replace it rather than fail.
    return list.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::optional<std::vector<SavedWindowLayout>> SavedWindowLayout::decode(std::string_view text) {
    // With exceptions turned off, broken syntax yields a discarded value, so Malformed is left for
    // well-formed JSON of the wrong shape.
    json list = json::parse(text, nullptr, false);
    if (list.is_discarded() || !list.is_array()) return std::nullopt;
    std::vector<SavedWindowLayout> layouts;
    try {
        for (const auto& each : list) layouts.push_back(layout(each));
    } catch (const Malformed&) {
        return std::nullopt;
    }
    // An empty array gives an empty list here, which is a valid result and distinct from none.
    return layouts;
}

std::vector<SavedWindowLayout> SavedWindowLayout::load(const platform::Defaults& defaults) {
    auto data = defaults.dataValue(defaultsKey);
    if (!data) return {};
    // The view borrows the stored bytes without copying them; data stays alive until decoding is
    // done.
    auto layouts = decode(std::string_view(reinterpret_cast<const char*>(data->data()), data->size()));
    return layouts ? std::move(*layouts) : std::vector<SavedWindowLayout>{};
}

void SavedWindowLayout::save(const std::vector<SavedWindowLayout>& layouts, platform::Defaults& defaults) {
    auto encoded = encode(layouts);
    if (!encoded) return;
    defaults.set(defaultsKey, platform::PreferenceData(encoded->begin(), encoded->end()));
}

} // namespace corvane
