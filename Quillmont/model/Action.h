#pragma once

#include "Quillmont/model/ActionKind.h"
#include "Quillmont/model/DesktopDirection.h"
#include "ZadizezIved/Result.h"
#include "ZadizezIved/Uuid.h"

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace corvane {

// What to do for one assignment (a gesture or finger snap). Every field is optional; which ones
// are set tells the kind (see ActionKind::of). Two records are equal when every field is equal,
// so an absent field differs from false or an empty text. Build one with designated
// initializers: Action{.keys = "cmd+c"}.
struct Action {
    std::optional<std::string> keys{};                // key combo text, e.g. "cmd+space"
    std::optional<std::string> shell{};               // shell command line
    std::optional<std::string> app{};                 // file-system path of an application to open
    std::optional<bool> closeApps{};                  // true: the closeApps kind
    std::optional<DesktopDirection> desktop{};        // previous or next desktop
    std::optional<ActionKind> preset{};               // the kind, when no other field tells it
    std::optional<std::string> appBundleID{};         // application to open; preferred over `app`
    std::optional<bool> inheritDefault{};             // profile entry deferring to the global one
    std::optional<std::int64_t> repeatMilliseconds{}; // shortcut-loop interval
    std::optional<bool> repeatWhileTouching{};        // shortcut loop runs only while touching
    std::optional<Uuid> layoutID{};                   // saved window layout to restore

    friend bool operator==(const Action&, const Action&) = default;

    // Finds the installed application for a bundle identifier and gives its path, or none.
    // Supplied by the caller (the workspace) so the record stays a plain value.
    using BundleLookup = std::function<std::optional<std::string>(const std::string& bundleID)>;

    // Path of the application this action opens: the application found for `appBundleID`, else
    // the `app` path as it is (whether or not anything exists there), else none.
    std::optional<std::string> appURL(const BundleLookup& urlForApplication) const;

    // The record's JSON object: one member per present field, under the field's name; absent
    // fields are left out, never written as null. UUIDs are written in upper case.
    nlohmann::json toJson() const;

    // Reads one record's JSON object. A missing member or null gives an absent field and unknown
    // members are ignored; a value of the wrong JSON type, an unknown `preset`, a `desktop` other
    // than "previous" and "next", or a `layoutID` that is no UUID fails the whole record.
    static Result<Action> fromJson(const nlohmann::json& object);

    // ---- Reading a record straight from JSON text (see ConfigurationFile) ----

    // An object or array value, which no member of a record takes.
    struct Composite {
        friend bool operator==(Composite, Composite) = default;
    };
    // A member's value as JSON text holds it: null, true or false, a whole number (signed, or
    // unsigned beyond the signed range), another number, a text, or an object or array.
    using MemberValue = std::variant<std::nullptr_t, bool, std::int64_t, std::uint64_t, double, std::string, Composite>;
    // The members a record reads, in the order they are read.
    static constexpr std::array<std::string_view, 11> memberNames{"keys",
                                                                  "shell",
                                                                  "app",
                                                                  "closeApps",
                                                                  "desktop",
                                                                  "preset",
                                                                  "appBundleID",
                                                                  "inheritDefault",
                                                                  "repeatMilliseconds",
                                                                  "repeatWhileTouching",
                                                                  "layoutID"};
    // The value of each of memberNames, or none when the object lacks it.
    using Members = std::array<std::optional<MemberValue>, memberNames.size()>;
    // The record of an object with these members, read as fromJson reads it.
    static Result<Action> fromMembers(const Members& members);
};

} // namespace corvane
