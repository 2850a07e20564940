#pragma once

#include "platform/PowerManagement.h"

namespace corvane {

namespace platform {
class Scheduler;
}

namespace platform::sim {

// The power manager of the simulated desktop: the assertions the test gives it, or a failing
// query, answered at once or, as a power manager over a bus does, from the main queue.
class SimulatedPowerManagement final : public PowerManagement {
public:
    explicit SimulatedPowerManagement(Scheduler& scheduler) : scheduler_(scheduler) {}

    void assertionsByProcess(AssertionsCompletion done) override;
    // Answers queries `delay` seconds later on the main queue (none: at once, before returning).
    void answerAfter(std::optional<double> delay) { answerDelay_ = delay; }

    void addAssertion(std::int32_t processIdentifier, PreferenceDictionary assertion);
    void removeAssertions(std::int32_t processIdentifier);
    void failQuery(bool fail) { failing_ = fail; }
    int queryCount() const { return queries_; }

    // Sleep as a Linux power manager does it, itself: requests are counted and answered at once
    // (on the caller's thread) with the refusal given, if any; `unreachable` makes the request
    // fail to be sent at all.
    struct OwnSleep {
        std::optional<std::string> refusal = std::nullopt;
        bool unreachable = false;
    };
    void sleepItself(std::optional<OwnSleep> how) { ownSleep_ = std::move(how); }
    int sleepRequests() const { return sleepRequests_; }
    bool sleepsThroughPowerManager() const override { return ownSleep_.has_value(); }
    Status requestSleep(SleepCompletion completion) override;
    // Locking the screen as logind does it, the same way.
    void lockItself(std::optional<OwnSleep> how) { ownLock_ = std::move(how); }
    int lockRequests() const { return lockRequests_; }
    bool locksThroughSessionManager() const override { return ownLock_.has_value(); }
    Status lockSession(SleepCompletion completion) override;

private:
    Scheduler& scheduler_;
    std::optional<double> answerDelay_;
    std::optional<OwnSleep> ownSleep_;
    int sleepRequests_ = 0;
    std::optional<OwnSleep> ownLock_;
    int lockRequests_ = 0;
    PowerAssertionsByProcess assertions_;
    bool failing_ = false;
    int queries_ = 0;
};

} // namespace platform::sim

} // namespace corvane
