#pragma once

#include "platform/PowerManagement.h"

namespace corvane {

namespace platform::sim {

// The power manager of the simulated desktop: the assertions the test gives it, or a failing
// query.
class SimulatedPowerManagement final : public PowerManagement {
public:
    std::optional<PowerAssertionsByProcess> assertionsByProcess() override;

    void addAssertion(std::int32_t processIdentifier, PreferenceDictionary assertion);
    void removeAssertions(std::int32_t processIdentifier);
    void failQuery(bool fail) { failing_ = fail; }
    int queryCount() const { return queries_; }

private:
    PowerAssertionsByProcess assertions_;
    bool failing_ = false;
    int queries_ = 0;
};

} // namespace platform::sim

} // namespace corvane
