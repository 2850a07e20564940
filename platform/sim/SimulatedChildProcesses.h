#pragma once

#include "platform/ChildProcesses.h"
#include "platform/Scheduler.h"

#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace corvane {

namespace platform::sim {

class SimulatedDesktop;

// Child processes on the simulated desktop. Nothing runs: each launch is recorded (and logged
// as an effect) and ends as the test scripted it for its executable, either after a delay on
// the main queue's clock or when the test completes it. The termination handler hears the end on a
// worker thread, as the host's waiter thread calls it. Only installed programs can start; the
// programs the program itself runs ("/bin/zsh", "/usr/bin/pmset", "/usr/bin/killall",
// "/usr/bin/osascript", "/bin/sh") are installed from the start.
class SimulatedChildProcesses final : public ChildProcesses {
public:
    // What launching an executable does; fill it field by field or with the chained setters.
    struct Script {
        Script& failsToLaunch(std::string description) {
            launchFailure = std::move(description);
            return *this;
        }
        Script& exits(int exitStatus, std::string errorOutput = {}) {
            reason = ProcessTermination::Reason::exit;
            status = exitStatus;
            standardError = std::move(errorOutput);
            return *this;
        }
        // What it writes to standard output (handed over only when captured).
        Script& writes(std::string output) {
            standardOutput = std::move(output);
            return *this;
        }
        Script& endsBySignal(int signal) {
            reason = ProcessTermination::Reason::uncaughtSignal;
            status = signal;
            return *this;
        }
        // None: it runs until the test completes it.
        Script& runs(std::optional<double> seconds) {
            runsFor = seconds;
            return *this;
        }

        // The launch fails with this description instead of starting.
        std::optional<std::string> launchFailure;
        ProcessTermination::Reason reason = ProcessTermination::Reason::exit;
        int status = 0;
        // What it writes to standard error (handed over only when captured).
        std::string standardError;
        std::string standardOutput;
        // How long it runs on the manual clock; none: until the test completes it.
        std::optional<double> runsFor = 0.0;
    };

    // One launched process.
    struct Process {
        std::int32_t processIdentifier = 0;
        ProcessLaunch launch;
        double launchedAt = 0;
        // Set once it has ended.
        std::optional<ProcessTermination> termination;

        bool isRunning() const { return !termination; }
    };

    explicit SimulatedChildProcesses(SimulatedDesktop& desktop);
    ~SimulatedChildProcesses() override;
    SimulatedChildProcesses(const SimulatedChildProcesses&) = delete;
    SimulatedChildProcesses& operator=(const SimulatedChildProcesses&) = delete;

    Result<std::int32_t> launch(const ProcessLaunch& launch, TerminationHandler onTermination) override;

    // What launching the executable does from now on (replacing its earlier script).
    void script(const std::filesystem::path& executable, Script script);
    void installProgram(const std::filesystem::path& executable);
    void removeProgram(const std::filesystem::path& executable);

    // Every process that started, in launch order (failed launches are not processes).
    std::vector<Process> processes() const;
    std::optional<Process> process(std::int32_t processIdentifier) const;
    std::size_t runningCount() const;

    // Ends a running process now as its script says, or with the given outcome. False when no
    // such process runs.
    bool complete(std::int32_t processIdentifier);
    bool complete(std::int32_t processIdentifier, int status, std::string standardError = {},
                  ProcessTermination::Reason reason = ProcessTermination::Reason::exit);

private:
    struct Entry {
        Process process;
        TerminationHandler handler;
        WorkItem scheduledEnd;
        Script script;
    };

    Entry* entry(std::int32_t processIdentifier);
    bool finish(std::int32_t processIdentifier, ProcessTermination termination);

    SimulatedDesktop& desktop_;
    std::deque<Entry> entries_;
    std::map<std::filesystem::path, Script> scripts_;
    std::set<std::filesystem::path> programs_;
    std::int32_t nextProcessIdentifier_ = 30000;
    // Scheduled ends hold this weakly: they do nothing once the processes are gone.
    std::shared_ptr<SimulatedChildProcesses*> self_;
};

} // namespace platform::sim

} // namespace corvane
