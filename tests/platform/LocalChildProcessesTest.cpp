/*
 * Runs real programs through LocalChildProcesses and checks what the termination handler is given:
 * the exit status or signal and the captured output. The handler runs on another thread, so a
 * TerminationWaiter passes its result to the test under a mutex. Most tests launch a short shell
 * script, wait for its end within a bound and then compare. Programs that cannot be started have
 * to fail at the launch itself, which is why those launches pass no handler.
 */
#include "platform/LocalChildProcesses.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace corvane {

using platform::LocalChildProcesses;
using platform::ProcessLaunch;
using platform::ProcessTermination;

namespace {

// Receives one termination and lets the test wait for it, bounded, without sleeping.
class TerminationWaiter {
public:
    // The handler holds a pointer to this waiter, so the waiter has to live until the handler has
    // run. It notifies while still holding the mutex: wait() cannot return, and the waiter cannot
    // be destroyed, before the notification is done.
    LocalChildProcesses::TerminationHandler handler() {
        return [this](const ProcessTermination& termination) {
            std::lock_guard guard(mutex_);
            termination_ = termination;
            handlerThread_ = std::this_thread::get_id();
            changed_.notify_all();
        };
    }

    std::optional<ProcessTermination> wait() {
        std::unique_lock lock(mutex_);
        // The predicate also covers a child that ended before this call, whose notification nobody
        // was waiting for. After 20 seconds without a termination the result is empty, so a test
        // fails instead of hanging.
        changed_.wait_for(lock, std::chrono::seconds(20), [this] { return termination_.has_value(); });
        return termination_;
    }

    std::thread::id handlerThread() {
        std::lock_guard guard(mutex_);
        return handlerThread_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<ProcessTermination> termination_;
    std::thread::id handlerThread_;
};

bool alreadyReaped(std::int32_t processIdentifier) {
    // waitpid answers -1 with ECHILD when the process is no longer a child waiting to be
    // collected. Clearing errno first keeps a value from an earlier call out of the comparison.
    errno = 0;
    return ::waitpid(processIdentifier, nullptr, WNOHANG) == -1 && errno == ECHILD;
}

ProcessLaunch shell(std::string script, std::vector<std::string> extra = {}, bool capture = true) {
    ProcessLaunch launch{"/bin/sh", {"-c", std::move(script)}, capture};
    // With "sh -c script", the first argument after the script becomes $0 and the second $1. A
    // caller that wants to pass text as $1 therefore gives a name before it, as in {"sh", text}.
    launch.arguments.insert(launch.arguments.end(), extra.begin(), extra.end());
    return launch;
}

} // namespace

TEST(LocalChildProcessesThreaded, ReportsTheExitStatusOffTheMainThreadAfterReapingTheChild) {
    struct Case {
        const char* program;
        int status;
    };
    for (const Case& expected : {Case{"/bin/true", 0}, Case{"/bin/false", 1}}) {
        SCOPED_TRACE(expected.program);
        LocalChildProcesses processes;
        TerminationWaiter waiter;
        auto started = processes.launch(ProcessLaunch{expected.program, {}, false}, waiter.handler());
        ASSERT_TRUE(started.ok()) << started.error().description;

        auto termination = waiter.wait();
        ASSERT_TRUE(termination) << "no termination within the bound";
        EXPECT_EQ(termination->processIdentifier, *started);
        EXPECT_EQ(termination->reason, ProcessTermination::Reason::exit);
        EXPECT_EQ(termination->status, expected.status);
        EXPECT_NE(waiter.handlerThread(), std::this_thread::get_id());
        // The handler runs after the child was reaped: no zombie is left for anyone to collect.
        EXPECT_TRUE(alreadyReaped(*started));
    }
}

TEST(LocalChildProcessesThreaded, PassesArgumentsAsTheyAreAndCapturesStandardError) {
    LocalChildProcesses processes;
    TerminationWaiter waiter;
    // Were the argument to pass through a shell of ours, the substitution and the separator
    // would run instead of arriving as text.
    std::string text = "a b; echo injected $(echo x) *";
    auto started = processes.launch(shell(R"(printf %s "$1" >&2; exit 3)", {"sh", text}), waiter.handler());
    ASSERT_TRUE(started.ok()) << started.error().description;

    auto termination = waiter.wait();
    ASSERT_TRUE(termination);
    EXPECT_EQ(termination->status, 3);
    EXPECT_EQ(termination->standardError, text);
}

TEST(LocalChildProcessesThreaded, DrainsLargeErrorOutputWhileTheChildRuns) {
    // More than a pipe holds: a child that cannot write it all would never end.
    LocalChildProcesses processes;
    TerminationWaiter waiter;
    // 300000 bytes are well over the 65536 that a Linux pipe holds by default, so the child can
    // only finish if its error output is read before it ends.
    auto started = processes.launch(shell("head -c 300000 /dev/zero >&2"), waiter.handler());
    ASSERT_TRUE(started.ok());

    auto termination = waiter.wait();
    ASSERT_TRUE(termination);
    EXPECT_EQ(termination->status, 0);
    EXPECT_EQ(termination->standardError.size(), 300000u);
}

TEST(LocalChildProcessesThreaded, ReportsTheSignalThatEndedTheChild) {
    LocalChildProcesses processes;
    TerminationWaiter waiter;
    // $$ is the shell's own process identifier, so the shell ends itself by the signal. The status
    // is then the signal's number, not an exit code.
    auto started = processes.launch(shell("kill -TERM $$", {}, false), waiter.handler());
    ASSERT_TRUE(started.ok());

    auto termination = waiter.wait();
    ASSERT_TRUE(termination);
    EXPECT_EQ(termination->reason, ProcessTermination::Reason::uncaughtSignal);
    EXPECT_EQ(termination->status, SIGTERM);
    EXPECT_TRUE(termination->standardError.empty());
}

TEST(LocalChildProcessesThreaded, AMissingProgramFailsToLaunchWithAReadableDescription) {
    LocalChildProcesses processes;
    auto started = processes.launch(ProcessLaunch{"/nonexistent/bin/pmset", {"sleepnow"}, true}, nullptr);
    ASSERT_FALSE(started.ok());
    EXPECT_EQ(started.error().description, "The file \u201cpmset\u201d doesn\u2019t exist.");

    // A folder exists but cannot be executed. The text after the colon is left out of the
    // comparison: rfind with position 0 only tests how the description begins.
    auto directory = processes.launch(ProcessLaunch{"/tmp", {}, false}, nullptr);
    ASSERT_FALSE(directory.ok());
    EXPECT_EQ(directory.error().description.rfind("The file \u201ctmp\u201d couldn\u2019t be launched: ", 0), 0u)
        << directory.error().description;
}

TEST(LocalChildProcessesThreaded, CapturesStandardOutputAndErrorTogetherWithoutStalling) {
    LocalChildProcesses processes;
    TerminationWaiter waiter;
    // More than a pipe holds on both streams, the error stream first.
    ProcessLaunch launch = shell("head -c 200000 /dev/zero | tr '\\0' e >&2; printf 'tab one\\037tab two'");
    // A reader that emptied standard output to its end before turning to the error stream would
    // wait for ever here, as the child would be stuck writing its errors and never reach the
    // printf.
    launch.captureStandardOutput = true;
    auto started = processes.launch(launch, waiter.handler());
    ASSERT_TRUE(started.ok()) << started.error().description;
    auto termination = waiter.wait();
    ASSERT_TRUE(termination) << "no termination within the bound";
    // The octal \037 in the script is the same byte as \x1f here.
    EXPECT_EQ(termination->standardOutput, "tab one\x1ftab two");
    EXPECT_EQ(termination->standardError.size(), 200000u);
}

TEST(LocalChildProcessesThreaded, DiscardedStandardErrorIsNotHandedOver) {
    LocalChildProcesses processes;
    TerminationWaiter waiter;
    ProcessLaunch launch = shell("echo lost >&2; echo kept", {}, false);
    launch.captureStandardOutput = true;
    // The script writes to both streams, so the empty error text below comes from discarding it
    // and not from a silent child.
    launch.discardStandardError = true;
    auto started = processes.launch(launch, waiter.handler());
    ASSERT_TRUE(started.ok()) << started.error().description;
    auto termination = waiter.wait();
    ASSERT_TRUE(termination) << "no termination within the bound";
    EXPECT_EQ(termination->standardOutput, "kept\n");
    EXPECT_EQ(termination->standardError, "");
}
} // namespace corvane
