#pragma once

#include <nlohmann/json_fwd.hpp>

#include <concepts>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace corvane {

namespace platform {

class PreferenceValue;
using PreferenceData = std::vector<std::uint8_t>;
using PreferenceList = std::vector<PreferenceValue>;
using PreferenceDictionary = std::map<std::string, PreferenceValue>;

// One property-list value as user defaults and preference domains store it. The kinds stay
// apart: a Boolean is not an integer, an integer is not a double.
class PreferenceValue {
public:
    enum class Kind { boolean, integer, real, text, data, list, dictionary };

    PreferenceValue(bool value) : storage_(value) {}
    template <std::integral T>
    requires(!std::same_as<T, bool>) PreferenceValue(T value) : storage_(static_cast<std::int64_t>(value)) {}
    PreferenceValue(double value) : storage_(value) {}
    PreferenceValue(float value) : storage_(static_cast<double>(value)) {}
    PreferenceValue(std::string value) : storage_(std::move(value)) {}
    PreferenceValue(const char* value) : storage_(std::string(value)) {}
    PreferenceValue(PreferenceData value) : storage_(std::move(value)) {}
    PreferenceValue(PreferenceList value) : storage_(std::move(value)) {}
    PreferenceValue(PreferenceDictionary value) : storage_(std::move(value)) {}

    Kind kind() const { return static_cast<Kind>(storage_.index()); }

    // Exact-kind accessors: null when the value is of another kind.
    const bool* boolean() const { return std::get_if<bool>(&storage_); }
    const std::int64_t* integer() const { return std::get_if<std::int64_t>(&storage_); }
    const double* real() const { return std::get_if<double>(&storage_); }
    const std::string* text() const { return std::get_if<std::string>(&storage_); }
    const PreferenceData* data() const { return std::get_if<PreferenceData>(&storage_); }
    const PreferenceList* list() const { return std::get_if<PreferenceList>(&storage_); }
    const PreferenceDictionary* dictionary() const { return std::get_if<PreferenceDictionary>(&storage_); }

    // A number: an integer or a double (not a Boolean), as a double.
    std::optional<double> number() const;
    // A number or a Boolean (true 1, false 0), as a system number object would answer it.
    std::optional<double> numberIncludingBoolean() const;

    friend bool operator==(const PreferenceValue&, const PreferenceValue&) = default;

    // The readings of the standard user defaults (see Defaults): what a Boolean, integer and
    // double reading of this stored value give.
    bool boolReading() const;
    std::int64_t integerReading() const;
    double doubleReading() const;

    // Storage form. Booleans, numbers, texts, lists and dictionaries map to their JSON
    // counterparts; data becomes {"$data": base64}; a dictionary whose only key is "$data" or
    // "$dictionary" is wrapped as {"$dictionary": {...}} so that decoding stays unambiguous.
    nlohmann::json toJson() const;
    // Null (and anything unrepresentable) gives no value; inside lists and dictionaries such
    // members are dropped. A value nested deeper than maximumDepth gives no value as a whole.
    static std::optional<PreferenceValue> fromJson(const nlohmann::json& json);

    // Lists and dictionaries inside one another, the outermost counted as 1. Stored values are
    // never this deep; a file that is must not exhaust the stack of the readers that recurse.
    static constexpr int maximumDepth = 64;
    // Whether the JSON value nests deeper than maximumDepth (checked without recursion).
    static bool nestsTooDeep(const nlohmann::json& json);

private:
    static std::optional<PreferenceValue> fromCheckedJson(const nlohmann::json& json);

    std::variant<bool, std::int64_t, double, std::string, PreferenceData, PreferenceList, PreferenceDictionary>
        storage_;
};

} // namespace platform

} // namespace corvane
