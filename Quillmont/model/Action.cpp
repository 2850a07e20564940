/*
 * Converts action records to and from JSON. Both ways of reading end in fromMembers(): fromJson()
 * first turns each known member into a MemberValue, and a caller holding such values can start
 * there directly. One small reader per value type then checks and converts, returning either the
 * value or an error that names the member. The first error fails the whole record, so no partly
 * read action gets out.
 */
#include "Quillmont/model/Action.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace corvane {

namespace {

using json = nlohmann::json;

// Curly quotes, as in every text the program shows.
std::string curlyQuoted(std::string_view text) { return "\u201C" + std::string(text) + "\u201D"; }

Error wrongType(std::string_view key, std::string_view expected) {
    return Error{"The value of " + curlyQuoted(key) + " must be " + std::string(expected) + "."};
}

using Value = Action::MemberValue;

Result<std::string> readString(const Value& value, std::string_view key) {
    if (const auto* text = std::get_if<std::string>(&value)) return *text;
    return wrongType(key, "a string");
}

Result<bool> readBool(const Value& value, std::string_view key) {
    if (const auto* flag = std::get_if<bool>(&value)) return *flag;
    return wrongType(key, "true or false");
}

// Whole numbers can arrive in three forms: unsigned, signed or floating. Each is accepted only
// when the result fits a signed 64-bit integer.
Result<std::int64_t> readInt64(const Value& value, std::string_view key) {
    if (const auto* number = std::get_if<std::uint64_t>(&value)) {
        // Checked before the cast, which would otherwise turn 2^63 into a negative number; 2^63 -
        // 1 is the largest value that passes.
        if (*number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            return wrongType(key, "a whole number in range");
        }
        return static_cast<std::int64_t>(*number);
    }
    if (const auto* number = std::get_if<std::int64_t>(&value)) return *number;
    if (const auto* number = std::get_if<double>(&value)) {
        // "250.0" is still a whole number.
        constexpr double limit = 9223372036854775808.0; // 2^63
        // The upper bound is exclusive because 2^63 itself does not fit, while -2^63 does. 250.5
        // fails the first test since its truncation is 250, NaN fails it by being unequal to
        // itself, and infinity fails the range. The cast is therefore defined for whatever gets
        // through.
        if (*number == std::trunc(*number) && *number >= -limit && *number < limit) {
            return static_cast<std::int64_t>(*number);
        }
    }
    return wrongType(key, "a whole number");
}

Result<DesktopDirection> readDesktop(const Value& value, std::string_view key) {
    if (const auto* text = std::get_if<std::string>(&value)) {
        if (auto direction = DesktopDirection::fromRawValue(*text)) return *direction;
    }
    return wrongType(key, curlyQuoted("previous") + " or " + curlyQuoted("next"));
}

// Has two errors, so that a text naming no kind is quoted back instead of being reported as a
// wrong type.
Result<ActionKind> readPreset(const Value& value, std::string_view key) {
    const auto* text = std::get_if<std::string>(&value);
    if (!text) return wrongType(key, "a string");
    if (auto kind = ActionKind::fromRawValue(*text)) return *kind;
    return Error{curlyQuoted(*text) + " is not a known kind of action."};
}

Result<Uuid> readLayout(const Value& value, std::string_view key) {
    if (const auto* text = std::get_if<std::string>(&value)) {
        if (auto uuid = Uuid::fromString(*text)) return *uuid;
    }
    return wrongType(key, "a UUID");
}

// A JSON value as a record's member meets it.
Value memberValue(const json& value) {
    switch (value.type()) {
    case json::value_t::boolean:
        return value.get<bool>();
    case json::value_t::number_integer:
        return value.get<std::int64_t>();
    case json::value_t::number_unsigned:
        return value.get<std::uint64_t>();
    case json::value_t::number_float:
        return value.get<double>();
    case json::value_t::string:
        return value.get<std::string>();
    case json::value_t::object:
    case json::value_t::array:
    case json::value_t::binary:
        // The contents are dropped, as no reader accepts a Composite. It must stay distinct from
        // null, or an array given for a member would pass as absent instead of failing.
        return Action::Composite{};
    case json::value_t::null:
    case json::value_t::discarded:
        break;
    }
    return nullptr;
}

} // namespace

std::optional<std::string> Action::appURL(const BundleLookup& urlForApplication) const {
    if (appBundleID && urlForApplication) {
        // A lookup that finds nothing falls through to the stored path, just as a missing
        // identifier or an empty lookup function does.
        if (auto found = urlForApplication(*appBundleID)) return found;
    }
    return app;
}

nlohmann::json Action::toJson() const {
    json object = json::object();
    // These conditions test presence, not the value: closeApps set to false is still written, and
    // so reads back as false rather than absent.
    if (keys) object["keys"] = *keys;
    if (shell) object["shell"] = *shell;
    if (app) object["app"] = *app;
    if (closeApps) object["closeApps"] = *closeApps;
    if (desktop) object["desktop"] = desktop->rawValue();
    if (preset) object["preset"] = preset->rawValue();
    if (appBundleID) object["appBundleID"] = *appBundleID;
    if (inheritDefault) object["inheritDefault"] = *inheritDefault;
    if (repeatMilliseconds) object["repeatMilliseconds"] = *repeatMilliseconds;
    if (repeatWhileTouching) object["repeatWhileTouching"] = *repeatWhileTouching;
    if (layoutID) object["layoutID"] = layoutID->uuidString();
    return object;
}

Result<Action> Action::fromJson(const nlohmann::json& object) {
    if (!object.is_object()) return Result<Action>::failure("An action must be a JSON object.");
    Members members;
    for (std::size_t i = 0; i < memberNames.size(); ++i) {
        auto member = object.find(memberNames[i]);
        // A member the object lacks leaves its slot empty, while one that is null fills the slot
        // with a null value; fromMembers() treats both as absent.
        if (member != object.end()) members[i] = memberValue(*member);
    }
    return fromMembers(members);
}

Result<Action> Action::fromMembers(const Members& members) {
    Action action;
    std::optional<Error> error;
    std::size_t index = 0;
    // Reads the next member in order; a missing member or null leaves the field absent. Stops
    // at the first failing member: the record as a whole then fails.
    auto read = [&](auto& field, auto convert) {
        const std::string_view key = memberNames[index];
        // The index moves on before the early return below, so a missing member still uses up its
        // place and the next call gets its own key and value.
        const auto& value = members[index++];
        if (error || !value || std::holds_alternative<std::nullptr_t>(*value)) return;
        auto converted = convert(*value, key);
        if (!converted) {
            error = converted.error();
        } else {
            field = std::move(converted).value();
        }
    };
    // These calls must follow the order of memberNames, since only the position links a field to
    // its member: the fourth call takes index 3, closeApps. Swapping shell and app would still
    // compile, and would store each text in the other's field.
    read(action.keys, readString);
    read(action.shell, readString);
    read(action.app, readString);
    read(action.closeApps, readBool);
    read(action.desktop, readDesktop);
    read(action.preset, readPreset);
    read(action.appBundleID, readString);
    read(action.inheritDefault, readBool);
    read(action.repeatMilliseconds, readInt64);
    read(action.repeatWhileTouching, readBool);
    read(action.layoutID, readLayout);
    if (error) return *error;
    return action;
}

} // namespace corvane
