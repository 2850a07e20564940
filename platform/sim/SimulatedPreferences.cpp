/*
 * Keeps preference domains as in-memory dictionaries, where a write is visible to the next read at
 * once. Synchronising moves no data; it is counted and reports whether the domain was marked as
 * failing.
 */
#include "platform/sim/SimulatedPreferences.h"

namespace corvane {

namespace platform::sim {

std::optional<PreferenceValue> SimulatedPreferences::value(std::string_view domain, std::string_view key) {
    auto found = domains_.find(domain);
    if (found == domains_.end()) {
        return std::nullopt;
    }
    auto entry = found->second.find(std::string(key));
    if (entry == found->second.end()) {
        return std::nullopt;
    }
    return entry->second;
}

void SimulatedPreferences::setValue(std::string_view domain, std::string_view key,
                                    std::optional<PreferenceValue> value) {
    // Creates the domain if needed, so removing a key from an unknown domain leaves an empty one,
    // which reads the same as an absent one.
    auto& entries = domains_[std::string(domain)];
    if (value) {
        entries.insert_or_assign(std::string(key), std::move(*value));
    } else {
        entries.erase(std::string(key));
    }
}

bool SimulatedPreferences::synchronize(std::string_view domain) {
    // Counted before the result is decided, so failing attempts are included.
    ++synchronizations_[std::string(domain)];
    return !failingSynchronize_.count(domain);
}

PreferenceDictionary SimulatedPreferences::contents(std::string_view domain) const {
    auto found = domains_.find(domain);
    return found == domains_.end() ? PreferenceDictionary{} : found->second;
}

int SimulatedPreferences::synchronizeCount(std::string_view domain) const {
    auto found = synchronizations_.find(domain);
    return found == synchronizations_.end() ? 0 : found->second;
}

bool SimulatedPreferences::canOpenSuite(std::string_view name) { return !refusedSuites_.count(name); }

} // namespace platform::sim

} // namespace corvane
