/*
 * Converts an action record to and from JSON and resolves where its application is. Reading runs
 * the members through one chain: readMember finds a member, a converter checks its type and
 * produces the field's value, and the first error ends the chain and becomes the result. Writing
 * uses the same member names and leaves out absent fields, so a name changed in toJson must change
 * in fromJson too.
 */
#include "Quillmont/actions/Action.h"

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

// Reads one optional member into `field`; a missing member or null leaves it absent.
// `convert` turns a present value into the field's type or an error.
template <typename T, typename Convert>
std::optional<Error> readMember(const json& object, std::string_view key, std::optional<T>& field,
                                Convert convert) {
    // An empty return means the member was read or was absent. Only a present value that fails to
    // convert gives an error, and the field then stays as it was.
    auto member = object.find(key);
    if (member == object.end() || member->is_null()) return std::nullopt;
    Result<T> value = convert(*member);
    if (!value) return value.error();
    field = std::move(value).value();
    return std::nullopt;
}

Result<std::string> readString(const json& value, std::string_view key) {
    if (!value.is_string()) return wrongType(key, "a string");
    return value.get<std::string>();
}

Result<bool> readBool(const json& value, std::string_view key) {
    if (!value.is_boolean()) return wrongType(key, "true or false");
    return value.get<bool>();
}

Result<std::int64_t> readInt64(const json& value, std::string_view key) {
    // nlohmann::json parses non-negative integers as unsigned, and is_number_integer is true for
    // those too, so this case comes first. Without it 9223372036854775808, one above the largest
    // std::int64_t, would wrap to a negative number instead of failing.
    if (value.is_number_unsigned()) {
        auto number = value.get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            return wrongType(key, "a whole number in range");
        }
        return static_cast<std::int64_t>(number);
    }
    if (value.is_number_integer()) return value.get<std::int64_t>();
    if (value.is_number_float()) {
        // "250.0" is still a whole number.
        double number = value.get<double>();
        constexpr double limit = 9223372036854775808.0;  // 2^63
        // The upper bound is exclusive because 2^63 does not fit in std::int64_t, while -2^63
        // does. 250.5 fails the trunc comparison, NaN equals nothing, and an infinity falls
        // outside the bounds, so none of them reaches the cast.
        if (number == std::trunc(number) && number >= -limit && number < limit) {
            return static_cast<std::int64_t>(number);
        }
    }
    return wrongType(key, "a whole number");
}

}  // namespace

std::optional<std::string> Action::appURL(const BundleLookup& urlForApplication) const {
    // With both fields set, the stored path is used only when the bundle identifier cannot be
    // resolved, either because the lookup finds nothing or because no lookup was given.
    if (appBundleID && urlForApplication) {
        if (auto found = urlForApplication(*appBundleID)) return found;
    }
    return app;
}

nlohmann::json Action::toJson() const {
    // Each test below asks whether the field is present, not whether it is true: closeApps holding
    // false is written as false, an absent one not at all. Starting from json::object() makes a
    // record without fields {} rather than null, which fromJson would refuse.
    json object = json::object();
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

    Action action;
    auto string = [](std::string_view key) {
        // The key is captured as a view, so its text must outlive the converter, as the literals
        // below do.
        return [key](const json& value) { return readString(value, key); };
    };
    auto boolean = [](std::string_view key) {
        return [key](const json& value) { return readBool(value, key); };
    };
    auto desktop = [](const json& value) -> Result<DesktopDirection> {
        if (value.is_string()) {
            if (auto direction = DesktopDirection::fromRawValue(value.get_ref<const std::string&>())) {
                return *direction;
            }
        }
        return wrongType("desktop", curlyQuoted("previous") + " or " + curlyQuoted("next"));
    };
    auto preset = [](const json& value) -> Result<ActionKind> {
        if (!value.is_string()) return wrongType("preset", "a string");
        const auto& text = value.get_ref<const std::string&>();
        if (auto kind = ActionKind::fromRawValue(text)) return *kind;
        return Error{curlyQuoted(text) + " is not a known kind of action."};
    };
    auto milliseconds = [](const json& value) { return readInt64(value, "repeatMilliseconds"); };
    auto layout = [](const json& value) -> Result<Uuid> {
        if (value.is_string()) {
            if (auto uuid = Uuid::fromString(value.get_ref<const std::string&>())) return *uuid;
        }
        return wrongType("layoutID", "a UUID");
    };

    std::optional<Error> error;
    // Stops at the first failing member; the record as a whole then fails.
    auto read = [&](std::string_view key, auto& field, auto convert) {
        // The order of the calls below decides which error is reported: if both keys and preset
        // are wrong, it is the one for keys.
        if (!error) error = readMember(object, key, field, convert);
    };
    read("keys", action.keys, string("keys"));
    read("shell", action.shell, string("shell"));
    read("app", action.app, string("app"));
    read("closeApps", action.closeApps, boolean("closeApps"));
    read("desktop", action.desktop, desktop);
    read("preset", action.preset, preset);
    read("appBundleID", action.appBundleID, string("appBundleID"));
    read("inheritDefault", action.inheritDefault, boolean("inheritDefault"));
    read("repeatMilliseconds", action.repeatMilliseconds, milliseconds);
    read("repeatWhileTouching", action.repeatWhileTouching, boolean("repeatWhileTouching"));
    read("layoutID", action.layoutID, layout);
    if (error) return *error;
    return action;
}

} // namespace corvane
