#pragma once

#include "platform/Preferences.h"

#include <map>
#include <set>
#include <string>

namespace corvane {

namespace platform::sim {

// The simulated desktop's preference domains, in memory. Tests read and write any domain
// directly (a write stands for a change made by the system or the user elsewhere), refuse
// suites, make synchronising fail and count synchronisations.
class SimulatedPreferences final : public Preferences {
public:
    std::optional<PreferenceValue> value(std::string_view domain, std::string_view key) override;
    void setValue(std::string_view domain, std::string_view key, std::optional<PreferenceValue> value) override;
    bool synchronize(std::string_view domain) override;

    // Everything stored in a domain (empty when nothing is).
    PreferenceDictionary contents(std::string_view domain) const;

    void refuseSuite(std::string name) { refusedSuites_.insert(std::move(name)); }
    void failSynchronize(std::string domain) { failingSynchronize_.insert(std::move(domain)); }
    void clearSynchronizeFailures() { failingSynchronize_.clear(); }
    int synchronizeCount(std::string_view domain) const;

protected:
    bool canOpenSuite(std::string_view name) override;

private:
    std::map<std::string, PreferenceDictionary, std::less<>> domains_;
    std::set<std::string, std::less<>> refusedSuites_;
    std::set<std::string, std::less<>> failingSynchronize_;
    std::map<std::string, int, std::less<>> synchronizations_;
};

} // namespace platform::sim

} // namespace corvane
