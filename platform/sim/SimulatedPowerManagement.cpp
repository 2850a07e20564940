#include "platform/sim/SimulatedPowerManagement.h"

namespace corvane {

namespace platform::sim {

std::optional<PowerAssertionsByProcess> SimulatedPowerManagement::assertionsByProcess() {
    ++queries_;
    if (failing_) {
        return std::nullopt;
    }
    return assertions_;
}

void SimulatedPowerManagement::addAssertion(std::int32_t processIdentifier, PreferenceDictionary assertion) {
    assertions_[processIdentifier].push_back(std::move(assertion));
}

Status SimulatedPowerManagement::requestSleep(SleepCompletion completion) {
    if (!ownSleep_ || ownSleep_->unreachable) return Error{"The system bus cannot be reached."};
    ++sleepRequests_;
    if (completion) completion(ownSleep_->refusal);
    return Ok{};
}

void SimulatedPowerManagement::removeAssertions(std::int32_t processIdentifier) {
    assertions_.erase(processIdentifier);
}

} // namespace platform::sim

} // namespace corvane
