#pragma once

#include "ZadizezIved/Result.h"
#include "platform/PreferenceValue.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace corvane {

namespace platform {

// The power assertions of every process: process identifier to the list of its assertions,
// each a dictionary as the power manager reports it ("AssertType", "AssertLevel",
// "AssertName", "Process Name", …).
using PowerAssertionsByProcess = std::map<std::int32_t, std::vector<PreferenceDictionary>>;

// The power manager. Main thread.
class PowerManagement {
public:
    virtual ~PowerManagement() = default;

    // The assertions, or none when the query fails, gets no answer in time or its answer does
    // not have that shape. The power manager may take its time (it is asked over a bus):
    // `done` is called once on the main thread, from the main queue or before this returns.
    using AssertionsCompletion = std::function<void(std::optional<PowerAssertionsByProcess>)>;
    virtual void assertionsByProcess(AssertionsCompletion done) = 0;

    // How a sleep request ended, on a thread of the system's choosing: none when the system
    // accepted it, else the reason it gave for refusing (or why it got no answer).
    using SleepCompletion = std::function<void(std::optional<std::string> refusal)>;
    // Whether the power manager itself puts the system to sleep (requestSleep); otherwise the
    // program runs the system's tool for it ("/usr/bin/pmset sleepnow").
    virtual bool sleepsThroughPowerManager() const { return false; }
    // Asks the system to sleep now; an error when the request could not be made at all.
    virtual Status requestSleep(SleepCompletion) { return Error{"This system sleeps through its own tool."}; }

    // Whether the session manager itself locks the screen (lockSession); otherwise the system's
    // lock shortcut does it.
    virtual bool locksThroughSessionManager() const { return false; }
    // Asks the session manager to lock this session's screen now; the completion says, on a thread
    // of the system's choosing, whether it refused (as for sleep). An error when the request could
    // not be made at all.
    virtual Status lockSession(SleepCompletion) { return Error{"This system locks the screen by its shortcut."}; }
};

} // namespace platform

} // namespace corvane
