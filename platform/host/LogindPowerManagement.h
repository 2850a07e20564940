#pragma once

#include "platform/PowerManagement.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace corvane {

namespace platform::host {

class AsyncBus;

// Power on Linux through systemd-logind on the system bus: what blocks sleep are logind's sleep
// inhibitors in "block" mode, each named by who holds it; sleep is logind's Suspend, and locking
// the screen its LockSession of the user's own session (logind asks the screen locker). Every call
// is asynchronous and answered within `callTimeout` (a bus that accepts the connection and then
// says nothing holds nothing up); without the system bus or logind, nothing can be listed and
// sleep is refused. Main thread.
class LogindPowerManagement final : public PowerManagement {
public:
    // `busAddress`: none for the system bus; tests give a bus of their own.
    explicit LogindPowerManagement(std::optional<std::string> busAddress = std::nullopt);
    ~LogindPowerManagement() override;
    LogindPowerManagement(const LogindPowerManagement&) = delete;
    LogindPowerManagement& operator=(const LogindPowerManagement&) = delete;

    // logind answers at once; a bus that hangs must not hold the program up for long.
    static constexpr double callTimeout = 2.0;

    // One inhibitor as logind lists it.
    struct Inhibitor {
        std::string what; // ":"-separated: "sleep", "shutdown", "idle", "handle-lid-switch", …
        std::string who;
        std::string why;
        std::string mode; // "block" or "delay"
        std::uint32_t uid = 0;
        std::uint32_t pid = 0;
    };

    void assertionsByProcess(AssertionsCompletion done) override;
    bool sleepsThroughPowerManager() const override { return true; }
    Status requestSleep(SleepCompletion completion) override;
    bool locksThroughSessionManager() const override { return true; }
    Status lockSession(SleepCompletion completion) override;

    // The inhibitors that keep the system from sleeping, as power assertions of their processes
    // ("PreventSystemSleep" at level 1, named by who holds them).
    static PowerAssertionsByProcess sleepAssertions(const std::vector<Inhibitor>& inhibitors);

private:
    std::unique_ptr<AsyncBus> bus_;
};

} // namespace platform::host

} // namespace corvane
