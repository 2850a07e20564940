/*
 * Answers assertion queries from a stored table, and sleep and lock requests from two optional
 * settings, counting what it was asked. Nothing sleeps or locks; only counters change and
 * completions are called.
 */
#include "platform/sim/SimulatedPowerManagement.h"

#include "platform/Scheduler.h"

namespace corvane {

namespace platform::sim {

void SimulatedPowerManagement::assertionsByProcess(AssertionsCompletion done) {
    ++queries_;
    std::optional<PowerAssertionsByProcess> answer;
    // A failing query leaves the answer without a value, which differs from an empty table.
    if (!failing_) answer = assertions_;
    // Tests presence, not value: a delay of 0 still goes through the scheduler.
    if (!answerDelay_) return done(std::move(answer));
    // The answer is the one at the time of asking, as a reply already on its way is.
    scheduler_.after(*answerDelay_, [done = std::move(done), answer = std::move(answer)] { done(answer); });
}

void SimulatedPowerManagement::addAssertion(std::int32_t processIdentifier, PreferenceDictionary assertion) {
    assertions_[processIdentifier].push_back(std::move(assertion));
}

Status SimulatedPowerManagement::requestSleep(SleepCompletion completion) {
    if (!ownSleep_ || ownSleep_->unreachable) return Error{"The system bus cannot be reached."};
    ++sleepRequests_;
    // Runs before this returns. A refused request is still counted and returns Ok, so the refusal
    // reaches the caller through the completion alone.
    if (completion) completion(ownSleep_->refusal);
    return Ok{};
}

Status SimulatedPowerManagement::lockSession(SleepCompletion completion) {
    if (!ownLock_ || ownLock_->unreachable) return Error{"The system bus cannot be reached."};
    ++lockRequests_;
    if (completion) completion(ownLock_->refusal);
    return Ok{};
}

void SimulatedPowerManagement::removeAssertions(std::int32_t processIdentifier) {
    assertions_.erase(processIdentifier);
}

} // namespace platform::sim

} // namespace corvane
