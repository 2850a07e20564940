/*
 * Turns saved window layouts into JSON text and back, and keeps that text as bytes under one key
 * of the user defaults. Reading goes from load() to decode(), which builds each layout through
 * small helpers that throw Malformed at the first bad member. The throw is caught per slot or per
 * layout and becomes a line in the skipped list, which load() then logs. Writing goes from save()
 * to encode(), which is all or nothing.
 */
#include "Quillmont/model/SavedWindowLayout.h"

#include "Quillmont/model/Log.h"
#include "Quillmont/model/SettingsTable.h"
#include "platform/Defaults.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace corvane {

namespace {

using json = nlohmann::json;

// Thrown inside decoding only, to give up on one layout or slot; says what was wrong.
struct Malformed {
    std::string reason;
};

// The result refers into `object`, which must outlive it. A member that is present but null passes
// here and is left to the caller's type check.
const json& member(const json& object, const char* key) {
    auto found = object.find(key);
    if (found == object.end()) throw Malformed{"\"" + std::string(key) + "\" is missing"};
    return *found;
}

std::string text(const json& value, const char* key) {
    if (!value.is_string()) throw Malformed{"\"" + std::string(key) + "\" is not text"};
    return value.get<std::string>();
}

double number(const json& value) {
    // Numbers too large for a 64-bit float read as infinite; no frame fraction is.
    if (!value.is_number() || !std::isfinite(value.get<double>())) throw Malformed{"\"frame\" holds a bad number"};
    return value.get<double>();
}

// A window or display number, which may be left out (or be null): a whole number that fits in
// 32 bits unsigned. A whole number written with a fraction part ("7.0") counts.
std::optional<std::uint32_t> optionalNumber(const json& object, const char* key) {
    auto found = object.find(key);
    if (found == object.end() || found->is_null()) return std::nullopt;
    Malformed bad{"\"" + std::string(key) + "\" is not a 32-bit unsigned number"};
    // The parser stores whole numbers without a minus sign as unsigned, so only negative ones
    // reach the integer test further down.
    if (found->is_number_unsigned()) {
        auto value = found->get<std::uint64_t>();
        if (value > std::numeric_limits<std::uint32_t>::max()) throw bad;
        return static_cast<std::uint32_t>(value);
    }
    if (found->is_number_integer()) throw bad; // negative
    if (!found->is_number_float()) throw bad;
    double value = found->get<double>();
    // The range is tested before the cast, since converting an out-of-range double to an integer
    // is undefined. 7.0 passes; 7.5 fails because its floor is 7.
    if (!(value >= 0 && value <= std::numeric_limits<std::uint32_t>::max()) || std::floor(value) != value) throw bad;
    return static_cast<std::uint32_t>(value);
}

// [[x, y], [width, height]]
const json& pair(const json& value) {
    if (!value.is_array() || value.size() != 2) throw Malformed{"\"frame\" is not [[x, y], [width, height]]"};
    return value;
}

// The outer pair and both inner ones must have exactly two elements: [[0.5, 0], [0.5, 1]] gives x
// 0.5, y 0, width 0.5, height 1.
Rect frame(const json& value) {
    const json& outer = pair(value);
    const json& origin = pair(outer[0]);
    const json& size = pair(outer[1]);
    return Rect(number(origin[0]), number(origin[1]), number(size[0]), number(size[1]));
}

// Members are read in the order written, so the reason names the first bad one. Unknown keys are
// ignored.
SavedWindowLayout::Slot slot(const json& object) {
    if (!object.is_object()) throw Malformed{"not an object"};
    return SavedWindowLayout::Slot{
        .bundleID = text(member(object, "bundleID"), "bundleID"),
        .title = text(member(object, "title"), "title"),
        .windowID = optionalNumber(object, "windowID"),
        .displayID = optionalNumber(object, "displayID"),
        .frame = frame(member(object, "frame")),
    };
}

// One layout with the slots that decode; each slot left out adds a line to `skipped`.
SavedWindowLayout layout(const json& object, std::size_t number, std::vector<std::string>& skipped) {
    // A throw from these checks drops the whole layout. They all come before the slot loop, so a
    // dropped layout has added no slot lines.
    if (!object.is_object()) throw Malformed{"not an object"};
    auto id = Uuid::fromString(text(member(object, "id"), "id"));
    if (!id) throw Malformed{"\"id\" is not a UUID"};
    SavedWindowLayout result{.id = *id, .name = text(member(object, "name"), "name"), .slots = {}};
    const json& slots = member(object, "slots");
    if (!slots.is_array()) throw Malformed{"\"slots\" is not a list"};
    std::size_t index = 0;
    for (const auto& each : slots) {
        ++index;
        // Catching inside the loop costs only the bad slot: if the second of three fails, slots 1
        // and 3 are kept and the line says "slot 2".
        try {
            result.slots.push_back(slot(each));
        } catch (const Malformed& malformed) {
            skipped.push_back("skipped slot " + std::to_string(index) + " of layout " + std::to_string(number) + " (" +
                              result.name + "): " + malformed.reason);
        }
    }
    return result;
}

bool finite(const Rect& r) {
    return std::isfinite(r.origin.x) && std::isfinite(r.origin.y) && std::isfinite(r.size.width) &&
           std::isfinite(r.size.height);
}

} // namespace

std::optional<std::string> SavedWindowLayout::encode(const std::vector<SavedWindowLayout>& layouts) {
    // Made an array explicitly, so that no layouts encode as [] and not as null, which decode()
    // refuses.
    json list = json::array();
    for (const auto& each : layouts) {
        json slots = json::array();
        for (const auto& s : each.slots) {
            // JSON cannot express infinity or NaN, so one such frame gives up the whole list.
            if (!finite(s.frame)) return std::nullopt;
            json object = {
                {"bundleID", s.bundleID},
                {"title", s.title},
                {"frame", {{s.frame.origin.x, s.frame.origin.y}, {s.frame.size.width, s.frame.size.height}}},
            };
            // A number that is not set leaves its key out, which optionalNumber() reads back as
            // none.
            if (s.windowID) object["windowID"] = *s.windowID;
            if (s.displayID) object["displayID"] = *s.displayID;
            slots.push_back(std::move(object));
        }
        list.push_back({{"id", each.id.uuidString()}, {"name", each.name}, {"slots", std::move(slots)}});
    }
    // Texts read from other applications may hold invalid UTF-8; replace it rather than fail.
    return list.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::optional<SavedWindowLayout::Decoded> SavedWindowLayout::decode(std::string_view text) {
    // With exceptions turned off, bad syntax gives a discarded value, tested next.
    json list = json::parse(text, nullptr, false);
    if (list.is_discarded() || !list.is_array()) return std::nullopt;
    Decoded decoded;
    std::size_t number = 0;
    for (const auto& each : list) {
        ++number;
        try {
            decoded.layouts.push_back(layout(each, number, decoded.skipped));
        } catch (const Malformed& malformed) {
            decoded.skipped.push_back("skipped layout " + std::to_string(number) + ": " + malformed.reason);
        }
    }
    return decoded;
}

std::vector<SavedWindowLayout> SavedWindowLayout::load(const platform::Defaults& defaults, Log& log) {
    auto data = defaults.dataValue(settings::savedWindowLayouts.key);
    if (!data) {
        // Tells a value of another type, which is logged, from nothing stored, which is silent.
        if (defaults.object(settings::savedWindowLayouts.key))
            log.write("savedWindowLayouts: stored value is not data; no layouts loaded");
        return {};
    }
    auto decoded = decode(std::string_view(reinterpret_cast<const char*>(data->data()), data->size()));
    if (!decoded) {
        log.write("savedWindowLayouts: stored data is not a list of layouts; no layouts loaded");
        return {};
    }
    for (const auto& line : decoded->skipped) log.write("savedWindowLayouts: " + line);
    return std::move(decoded->layouts);
}

void SavedWindowLayout::save(const std::vector<SavedWindowLayout>& layouts, platform::Defaults& defaults) {
    auto encoded = encode(layouts);
    // Returning before the write leaves the previously stored list in place.
    if (!encoded) return;
    defaults.set(settings::savedWindowLayouts.key, platform::PreferenceData(encoded->begin(), encoded->end()));
}

} // namespace corvane
