/*
 * Binds a domain name to a Preferences store and converts what is stored there into the type a
 * caller asks for. Reads go through object() and keep no copy here, so each one asks the store
 * again; writes pass straight to it.
 */
#include "platform/Defaults.h"

#include "platform/Preferences.h"

#include <nlohmann/json.hpp>

namespace corvane {

namespace platform {

Defaults::Defaults(Preferences& preferences, std::string domain)
    : preferences_(&preferences), domain_(std::move(domain)) {}

std::optional<PreferenceValue> Defaults::object(std::string_view key) const {
    return preferences_->value(domain_, key);
}

// A stored false and an absent key look alike here; object() tells them apart.
bool Defaults::boolValue(std::string_view key) const {
    auto stored = object(key);
    return stored && stored->boolReading();
}

std::int64_t Defaults::integerValue(std::string_view key) const {
    auto stored = object(key);
    return stored ? stored->integerReading() : 0;
}

double Defaults::doubleValue(std::string_view key) const {
    auto stored = object(key);
    return stored ? stored->doubleReading() : 0;
}

std::optional<std::string> Defaults::stringValue(std::string_view key) const {
    auto stored = object(key);
    if (!stored) {
        return std::nullopt;
    }
    // Text is returned before the JSON step below, which would put it in quotes.
    if (auto text = stored->text()) {
        return *text;
    }
    if (stored->integer() || stored->real()) {
        // The JSON form of a number is its plain text: the integer 3 gives "3".
        return stored->toJson().dump();
    }
    return std::nullopt;
}

std::optional<PreferenceData> Defaults::dataValue(std::string_view key) const {
    auto stored = object(key);
    if (stored && stored->data()) {
        return *stored->data();
    }
    return std::nullopt;
}

std::optional<std::vector<std::string>> Defaults::stringArray(std::string_view key) const {
    auto stored = object(key);
    if (!stored || !stored->list()) {
        return std::nullopt;
    }
    std::vector<std::string> texts;
    for (const auto& item : *stored->list()) {
        // One item of another kind rejects the whole list, while an empty list gives an empty
        // vector, not none.
        if (!item.text()) {
            return std::nullopt;
        }
        texts.push_back(*item.text());
    }
    return texts;
}

std::optional<PreferenceDictionary> Defaults::dictionary(std::string_view key) const {
    auto stored = object(key);
    if (stored && stored->dictionary()) {
        return *stored->dictionary();
    }
    return std::nullopt;
}

void Defaults::set(std::string_view key, PreferenceValue value) {
    preferences_->setValue(domain_, key, std::move(value));
}

// Storing no value is how the store is told to drop a key.
void Defaults::remove(std::string_view key) { preferences_->setValue(domain_, key, std::nullopt); }

bool Defaults::synchronize() { return preferences_->synchronize(domain_); }

} // namespace platform

} // namespace corvane
