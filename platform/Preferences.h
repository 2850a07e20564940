#pragma once

#include "platform/PreferenceValue.h"

#include <optional>
#include <string>
#include <string_view>

namespace corvane {

namespace platform {

class Defaults;

// Preference domains: the program's standard user defaults, named suites (such as
// "app.lentora.Lentora") and the system's own domains (such as
// "com.apple.AppleMultitouchTrackpad", "com.apple.dock" and the global domain) are all domains
// of one mechanism, read and written key by key. Main thread only.
class Preferences {
public:
    // The name of the global domain, shared by every application.
    static constexpr std::string_view anyApplication = "kCFPreferencesAnyApplication";
    // The domain of this program's standard user defaults.
    static constexpr std::string_view standardDomain = "local.quillmont.Corvane";

    virtual ~Preferences() = default;

    // The stored value, or none when the key has no value in the domain.
    virtual std::optional<PreferenceValue> value(std::string_view domain, std::string_view key) = 0;
    // Stores the value; none removes the key.
    virtual void setValue(std::string_view domain, std::string_view key, std::optional<PreferenceValue> value) = 0;
    // Makes the domain agree with its stored form: pending writes are stored and changes made
    // by others are read. False when that failed.
    virtual bool synchronize(std::string_view domain) = 0;

    // The standard user defaults.
    Defaults standard();
    // A named suite; none when the suite cannot be opened (an empty name, the standard
    // domain's own name or the global domain, or a suite the platform refuses).
    std::optional<Defaults> suite(std::string_view name);

protected:
    // Whether a suite of this (non-empty, non-reserved) name can be opened.
    virtual bool canOpenSuite(std::string_view name) = 0;
};

} // namespace platform

} // namespace corvane
