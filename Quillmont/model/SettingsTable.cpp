/*
 * Turns each settings entry into reads and writes of user defaults, and lists the entries as
 * uniform rows. A read looks up the entry's key and replaces an absent or unacceptable value with
 * a default, so callers always get a usable value. Writes store what they are given unchecked,
 * leaving the rules to the next read. Overloads taking `Preferences` first pick the defaults that
 * hold the entry's file; those taking `Defaults` trust the caller to have picked them.
 */
#include "Quillmont/model/SettingsTable.h"

#include "platform/Preferences.h"

#include <algorithm>
#include <cmath>

namespace corvane::settings {

platform::Defaults defaults(platform::Preferences& preferences, File file) {
    if (file == File::lentora) {
        if (auto suite = preferences.suite(lentoraSuiteName)) return *suite;
    }
    return preferences.standard();
}

bool Switch::read(const platform::Defaults& defaults, bool absent) const {
    auto stored = defaults.object(key);
    if (!stored) return absent;
    if (reading == Reading::userDefaults) return stored->boolReading();
    // A stored number 1 is not a Boolean, so it gives `absent` here, while the userDefaults
    // reading above takes it as on.
    return stored->boolean() ? *stored->boolean() : absent;
}

bool Switch::read(platform::Preferences& preferences) const { return read(defaults(preferences, file)); }

void Switch::write(platform::Defaults& defaults, bool on) const { defaults.set(key, on); }

void Switch::write(platform::Preferences& preferences, bool on) const {
    auto where = defaults(preferences, file);
    write(where, on);
}

std::int64_t Count::read(const platform::Defaults& defaults) const {
    auto stored = defaults.object(key);
    if (!stored) return fallback;
    std::int64_t value = stored->integerReading();
    // Both ends are included and nothing is clamped: with a range of 2 to 5 and a fallback of 4, a
    // stored 9 reads as 4, not 5.
    return value >= minimum && value <= maximum ? value : fallback;
}

void Count::write(platform::Defaults& defaults, std::int64_t value) const { defaults.set(key, value); }

double Amount::read(const platform::Defaults& defaults) const {
    auto stored = defaults.object(key);
    auto number = !stored ? std::nullopt : booleansCount ? stored->numberIncludingBoolean() : stored->number();
    // Must precede the range checks: NaN fails both comparisons and would pass through the clamp
    // unchanged, and an infinity would become an end of the range.
    if (!number || !std::isfinite(*number)) return fallback;
    // A value within the tolerance is returned as stored, so the result can lie slightly outside
    // [minimum, maximum].
    if (*number >= minimum - tolerance && *number <= maximum + tolerance) return *number;
    // For `gap`, 55 reads as 40 and -3 as 0; for `swipeDistance`, 0.5 reads as the fallback 0.12.
    return outOfRange == OutOfRange::fallback ? fallback : std::clamp(*number, minimum, maximum);
}

double Amount::read(platform::Preferences& preferences) const { return read(defaults(preferences, file)); }

void Amount::write(platform::Defaults& defaults, double value) const { defaults.set(key, value); }

void Amount::write(platform::Preferences& preferences, double value) const {
    auto where = defaults(preferences, file);
    write(where, value);
}

std::string_view Choice::read(const platform::Defaults& defaults) const {
    auto stored = defaults.stringValue(key);
    if (stored) {
        for (std::string_view option : options) {
            // Returns the entry's own text rather than a view of `stored`, which ends with this
            // call.
            if (option == *stored) return option;
        }
    }
    return fallback;
}

void Choice::write(platform::Defaults& defaults, std::string_view value) const {
    defaults.set(key, std::string(value));
}

std::vector<std::string> TextList::read(platform::Preferences& preferences) const {
    return defaults(preferences, file).stringArray(key).value_or(std::vector<std::string>{});
}

void TextList::write(platform::Preferences& preferences, const std::vector<std::string>& texts) const {
    defaults(preferences, file).set(key, platform::PreferenceList(texts.begin(), texts.end()));
}

namespace {

Row row(const Switch& entry) {
    return {entry.key, entry.file, Type::boolean, entry.fallback, std::nullopt, entry.field};
}

Row row(const Count& entry) {
    return {entry.key,
            entry.file,
            Type::integer,
            entry.fallback,
            std::pair{static_cast<double>(entry.minimum), static_cast<double>(entry.maximum)},
            entry.field};
}

Row row(const Amount& entry) {
    // The range leaves out the tolerance, so `read` can accept numbers just beyond it.
    return {entry.key, entry.file, Type::number, entry.fallback, std::pair{entry.minimum, entry.maximum}, entry.field};
}

Row row(const Choice& entry) {
    return {entry.key, entry.file, Type::text, std::string(entry.fallback), std::nullopt, entry.field};
}

Row row(const TextList& entry) {
    return {entry.key, entry.file, Type::textList, platform::PreferenceList{}, std::nullopt, std::nullopt};
}

// No fallback, unlike a text list's empty one: the entry itself doesn't define what absence means.
Row row(const Record& entry) { return {entry.key, entry.file, entry.type, std::nullopt, std::nullopt, entry.field}; }

} // namespace

const std::vector<Row>& table() {
    // Built once, on the first call. `row` is overloaded on the entry's kind, so one macro serves
    // every store setting; a feature's entry appears only if it is listed by hand.
    static const std::vector<Row> rows = {
#define CORVANE_SETTINGS_STORE_ROW(name, ...) row(name),
        // The store's settings, one row each of StoreSettings.h.
        CORVANE_STORE_SETTINGS(CORVANE_SETTINGS_STORE_ROW)
#undef CORVANE_SETTINGS_STORE_ROW
        // The settings of one feature each.
        row(autoScrollFast),
        row(autoScrollUp),
        row(useBrowserScrollCompanion),
        row(showPinButton),
        row(trackpadOverlayPosition),
        row(macGesturesBackup),
        row(gap),
        row(dragSnap),
        row(quitAllShowList),
        row(quitAllRemember),
        row(quitAllKeep),
    };
    return rows;
}

} // namespace corvane::settings
