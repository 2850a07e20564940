#pragma once

#include "platform/PowerManagement.h"

#include <cstdint>
#include <string>
#include <vector>

namespace corvane {

namespace platform::host {

// Power on Linux through systemd-logind on the system bus (Qt DBus): what blocks sleep are
// logind's sleep inhibitors in "block" mode, each named by who holds it; sleep is logind's
// Suspend. Without the system bus or logind, nothing can be listed and sleep cannot be
// requested. Main thread.
class LogindPowerManagement final : public PowerManagement {
public:
    // One inhibitor as logind lists it.
    struct Inhibitor {
        std::string what; // ":"-separated: "sleep", "shutdown", "idle", "handle-lid-switch", …
        std::string who;
        std::string why;
        std::string mode; // "block" or "delay"
        std::uint32_t uid = 0;
        std::uint32_t pid = 0;
    };

    std::optional<PowerAssertionsByProcess> assertionsByProcess() override;
    bool sleepsThroughPowerManager() const override { return true; }
    Status requestSleep(SleepCompletion completion) override;

    // The inhibitors that keep the system from sleeping, as power assertions of their processes
    // ("PreventSystemSleep" at level 1, named by who holds them).
    static PowerAssertionsByProcess sleepAssertions(const std::vector<Inhibitor>& inhibitors);
};

} // namespace platform::host

} // namespace corvane
