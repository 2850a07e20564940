#pragma once

#include "platform/PreferenceValue.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

namespace platform {

class Preferences;

// Typed access to one preference domain, with the readings of the system's user defaults:
//  - boolValue: a Boolean as stored; a number is true when not zero; a text is true when,
//    after leading white space, it starts with "Y", "y", "T" or "t", or (after an optional sign
//    and leading zeros) with a digit 1 to 9 — so "YES", "true" and "1" are true, "NO", "0" and
//    "false" false; anything else, and absence, is false.
//  - integerValue: an integer as stored, a double truncated, a Boolean as 1 or 0, a text by
//    its leading decimal digits; anything else, and absence, is 0.
//  - doubleValue: a number or Boolean as a double, a text by its leading decimal number;
//    anything else, and absence, is 0.
// object() tells absence and the stored kind apart for the settings that need it. A Defaults
// refers to its Preferences, which must outlive it.
class Defaults {
public:
    Defaults(Preferences& preferences, std::string domain);

    const std::string& domain() const { return domain_; }

    std::optional<PreferenceValue> object(std::string_view key) const;
    bool boolValue(std::string_view key) const;
    std::int64_t integerValue(std::string_view key) const;
    double doubleValue(std::string_view key) const;
    // A text as stored, or a number written as text; none otherwise.
    std::optional<std::string> stringValue(std::string_view key) const;
    std::optional<PreferenceData> dataValue(std::string_view key) const;
    // A list whose every item is a text; none otherwise.
    std::optional<std::vector<std::string>> stringArray(std::string_view key) const;
    std::optional<PreferenceDictionary> dictionary(std::string_view key) const;

    void set(std::string_view key, PreferenceValue value);
    void remove(std::string_view key);
    bool synchronize();

private:
    Preferences* preferences_;
    std::string domain_;
};

} // namespace platform

} // namespace corvane
