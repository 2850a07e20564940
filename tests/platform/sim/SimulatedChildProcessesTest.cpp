/*
 * Runs child processes that exist only in the simulated desktop and checks how they start, end and
 * report. A launch answers at once with a process identifier or an error. The end comes later,
 * when the desktop's scheduler runs or the test completes the process itself, and reaches the
 * termination handler. Because that handler may run on another thread, the fixture gathers the
 * results under a mutex. Scripts, set by program path before the launch, decide exit status,
 * running time or refusal.
 */
#include "platform/sim/SimulatedDesktop.h"

#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace corvane {

using platform::ProcessLaunch;
using platform::ProcessTermination;
using platform::sim::LaunchedProcessEffect;
using platform::sim::SimulatedChildProcesses;
using platform::sim::SimulatedDesktop;

namespace {

class SimulatedChildProcessesThreaded : public testing::Test {
protected:
    SimulatedDesktop desktop;
    SimulatedChildProcesses& processes = desktop.processes();
    // Held by the handler and by endedCount, since the handler does not run on the test's thread.
    std::mutex mutex;
    std::vector<ProcessTermination> ended;
    bool endedOnTestThread = false;

    platform::ChildProcesses::TerminationHandler handler() {
        // Taken here, while the test is making the handler; inside the lambda it would name the
        // thread that delivers the result.
        auto test = std::this_thread::get_id();
        return [this, test](const ProcessTermination& termination) {
            std::lock_guard guard(mutex);
            // Stays true once any handler has run on the test's thread, whatever later ones do.
            endedOnTestThread = endedOnTestThread || std::this_thread::get_id() == test;
            ended.push_back(termination);
        };
    }

    std::size_t endedCount() {
        std::lock_guard guard(mutex);
        return ended.size();
    }
};

// The last value asks for standard error to be captured; the scripted test launches the same
// command with false to show the difference.
const ProcessLaunch sleepNow{"/usr/bin/pmset", {"sleepnow"}, true};

} // namespace

TEST_F(SimulatedChildProcessesThreaded, AnUnscriptedProcessSucceedsAtTheNextTurnOfTheMainQueue) {
    auto started = processes.launch({"/bin/zsh", {"-c", "open -a Notes"}, false}, handler());
    ASSERT_TRUE(started.ok());
    EXPECT_EQ(processes.runningCount(), 1u);
    EXPECT_EQ(endedCount(), 0u);

    // The process counts as running until the main queue gets its turn. The handler has finished
    // by the time this returns, though it ran on another thread.
    desktop.scheduler().runPending();
    ASSERT_EQ(endedCount(), 1u);
    EXPECT_EQ(ended[0].processIdentifier, *started);
    EXPECT_EQ(ended[0].reason, ProcessTermination::Reason::exit);
    EXPECT_EQ(ended[0].status, 0);
    EXPECT_FALSE(endedOnTestThread);
    EXPECT_EQ(processes.process(*started)->termination, ended[0]);

    auto launched = desktop.effects().of<LaunchedProcessEffect>();
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_EQ(launched[0].launch.arguments, (std::vector<std::string>{"-c", "open -a Notes"}));
    EXPECT_EQ(launched[0].processIdentifier, *started);
}

TEST_F(SimulatedChildProcessesThreaded, AScriptedProcessEndsAfterItsTimeOnTheManualClock) {
    // Two seconds on the manual clock: at 1.9 nothing has ended, and the further 0.1 ends both
    // processes, in the order they were launched.
    processes.script("/usr/bin/pmset", SimulatedChildProcesses::Script().exits(1, "pmset: not permitted\n").runs(2.0));
    auto captured = processes.launch(sleepNow, handler());
    auto uncaptured = processes.launch({"/usr/bin/pmset", {"sleepnow"}, false}, handler());
    ASSERT_TRUE(captured.ok() && uncaptured.ok());

    desktop.scheduler().advance(1.9);
    EXPECT_EQ(endedCount(), 0u);
    desktop.scheduler().advance(0.1);
    ASSERT_EQ(endedCount(), 2u);
    EXPECT_EQ(ended[0].status, 1);
    EXPECT_EQ(ended[0].standardError, "pmset: not permitted\n");
    EXPECT_EQ(ended[1].standardError, "") << "standard error not captured is not handed over";
}

TEST_F(SimulatedChildProcessesThreaded, AProcessWithoutATimeRunsUntilTheTestEndsIt) {
    // No running time means that the clock never ends it, not even after an hour.
    processes.script("/bin/zsh", SimulatedChildProcesses::Script().runs(std::nullopt));
    auto started = processes.launch({"/bin/zsh", {"-c", "caffeinate"}, false}, handler());
    ASSERT_TRUE(started.ok());
    desktop.scheduler().advance(3600);
    EXPECT_TRUE(processes.process(*started)->isRunning());

    // Ends the process directly; the handler has been called without the scheduler running again.
    EXPECT_TRUE(processes.complete(*started, 9, "", ProcessTermination::Reason::uncaughtSignal));
    EXPECT_FALSE(processes.complete(*started)) << "a process ends once";
    ASSERT_EQ(endedCount(), 1u);
    EXPECT_EQ(ended[0].reason, ProcessTermination::Reason::uncaughtSignal);
    EXPECT_EQ(ended[0].status, 9);
    EXPECT_EQ(processes.runningCount(), 0u);
}

TEST_F(SimulatedChildProcessesThreaded, MissingProgramsAndScriptedFailuresDoNotStart) {
    processes.removeProgram("/usr/bin/pmset");
    auto missing = processes.launch(sleepNow, handler());
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().description, "The file \u201cpmset\u201d doesn\u2019t exist.");

    processes.script("/bin/zsh",
                     SimulatedChildProcesses::Script().failsToLaunch("The operation couldn\u2019t be completed."));
    auto refused = processes.launch({"/bin/zsh", {"-c", "true"}, false}, handler());
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().description, "The operation couldn\u2019t be completed.");

    // Gives a late handler the chance to show up: a launch that fails reports through its result
    // only.
    desktop.scheduler().advance(1);
    EXPECT_EQ(endedCount(), 0u);
    EXPECT_TRUE(processes.processes().empty());
    auto launched = desktop.effects().of<LaunchedProcessEffect>();
    // Failed launches are logged as well, with the failure text in place of a process identifier.
    ASSERT_EQ(launched.size(), 2u);
    EXPECT_EQ(launched[0].failure, missing.error().description);
    EXPECT_FALSE(launched[0].processIdentifier);
}

} // namespace corvane
