/*
 * Plays the life of child processes without running any. A launch looks up the script and the
 * installed programs, records an effect either way, and on success stores an entry with its own
 * copy of the script. The end comes from a timer on the main queue or from a direct complete()
 * call; both lead to finish(), which lets an entry end once, stores the outcome and then calls the
 * termination handler on a worker thread. Ended entries stay in the list, so their outcome can
 * still be looked up.
 */
#include "platform/sim/SimulatedChildProcesses.h"

#include "platform/sim/SimulatedDesktop.h"
#include "platform/sim/WorkerThread.h"

namespace corvane {

namespace platform::sim {

SimulatedChildProcesses::SimulatedChildProcesses(SimulatedDesktop& desktop)
    : desktop_(desktop),
      programs_{"/bin/zsh", "/bin/sh", "/usr/bin/pmset", "/usr/bin/killall", "/usr/bin/osascript"},
      self_(std::make_shared<SimulatedChildProcesses*>(this)) {}

SimulatedChildProcesses::~SimulatedChildProcesses() {
    // Pending ends are cancelled here, and self_ expires with the object, so a callback that still
    // fires finds nothing to lock.
    for (auto& entry : entries_) {
        entry.scheduledEnd.cancel();
    }
}

Result<std::int32_t> SimulatedChildProcesses::launch(const ProcessLaunch& launch, TerminationHandler onTermination) {
    Script script;
    // Scripts and programs are both keyed by the normalized path, so "/bin/./zsh" and "/bin/zsh"
    // are the same program. Without a script the defaults apply: exit status 0 after 0 seconds.
    if (auto found = scripts_.find(launch.executable.lexically_normal()); found != scripts_.end()) {
        script = found->second;
    }
    std::optional<std::string> failure;
    // A missing program takes precedence over a scripted launch failure, so its description is the
    // one reported.
    if (!programs_.contains(launch.executable.lexically_normal())) {
        failure = missingProgramDescription(launch.executable);
    } else if (script.launchFailure) {
        failure = script.launchFailure;
    }
    if (failure) {
        desktop_.recordEffect(LaunchedProcessEffect{launch, std::nullopt, failure});
        return Error{*failure};
    }

    std::int32_t processIdentifier = nextProcessIdentifier_++;
    desktop_.recordEffect(LaunchedProcessEffect{launch, processIdentifier, std::nullopt});
    // A deque keeps references to its elements valid when it grows at the end, so an entry stays
    // put while later launches are added.
    Entry& started = entries_.emplace_back();
    started.process.processIdentifier = processIdentifier;
    started.process.launch = launch;
    started.process.launchedAt = desktop_.mainQueue().uptime();
    started.handler = std::move(onTermination);
    // The copy fixes the outcome at launch; a later script() call affects later launches only.
    started.script = script;
    if (script.runsFor) {
        std::weak_ptr<SimulatedChildProcesses*> self = self_;
        // The callback carries the identifier and looks the entry up again when it fires, instead
        // of holding a pointer to it.
        started.scheduledEnd = desktop_.mainQueue().after(*script.runsFor, [self, processIdentifier] {
            if (auto processes = self.lock()) {
                (*processes)->complete(processIdentifier);
            }
        });
    }
    return processIdentifier;
}

void SimulatedChildProcesses::script(const std::filesystem::path& executable, Script script) {
    scripts_.insert_or_assign(executable.lexically_normal(), std::move(script));
}

void SimulatedChildProcesses::installProgram(const std::filesystem::path& executable) {
    programs_.insert(executable.lexically_normal());
}

void SimulatedChildProcesses::removeProgram(const std::filesystem::path& executable) {
    programs_.erase(executable.lexically_normal());
}

std::vector<SimulatedChildProcesses::Process> SimulatedChildProcesses::processes() const {
    std::vector<Process> all;
    for (const auto& entry : entries_) {
        all.push_back(entry.process);
    }
    return all;
}

std::optional<SimulatedChildProcesses::Process> SimulatedChildProcesses::process(std::int32_t processIdentifier) const {
    for (const auto& entry : entries_) {
        if (entry.process.processIdentifier == processIdentifier) {
            return entry.process;
        }
    }
    return std::nullopt;
}

std::size_t SimulatedChildProcesses::runningCount() const {
    std::size_t count = 0;
    for (const auto& entry : entries_) {
        count += entry.process.isRunning() ? 1 : 0;
    }
    return count;
}

SimulatedChildProcesses::Entry* SimulatedChildProcesses::entry(std::int32_t processIdentifier) {
    for (auto& candidate : entries_) {
        if (candidate.process.processIdentifier == processIdentifier) {
            return &candidate;
        }
    }
    return nullptr;
}

bool SimulatedChildProcesses::complete(std::int32_t processIdentifier) {
    Entry* found = entry(processIdentifier);
    if (!found) {
        return false;
    }
    const Script& script = found->script;
    return complete(processIdentifier, script.status, script.standardError, script.reason);
}

bool SimulatedChildProcesses::complete(std::int32_t processIdentifier, int status, std::string standardError,
                                       ProcessTermination::Reason reason) {
    ProcessTermination termination;
    termination.processIdentifier = processIdentifier;
    termination.reason = reason;
    termination.status = status;
    termination.standardError = std::move(standardError);
    if (Entry* found = entry(processIdentifier)) {
        // Standard output comes from the script even when the caller supplies the status and the
        // error text.
        termination.standardOutput = found->script.standardOutput;
    }
    return finish(processIdentifier, std::move(termination));
}

bool SimulatedChildProcesses::finish(std::int32_t processIdentifier, ProcessTermination termination) {
    Entry* found = entry(processIdentifier);
    // An unknown identifier and a process that has already ended both answer false, which keeps
    // the first outcome and prevents a second handler call.
    if (!found || !found->process.isRunning()) {
        return false;
    }
    // When the process is completed by hand before its time is up, the timer is no longer needed.
    found->scheduledEnd.cancel();
    if (!found->process.launch.captureStandardError) {
        termination.standardError.clear();
    }
    if (!found->process.launch.captureStandardOutput) {
        termination.standardOutput.clear();
    }
    // Stored before the handler runs, so a handler that asks about this process already sees it as
    // ended.
    found->process.termination = termination;
    // Taken out first so that it runs exactly once.
    auto handler = std::move(found->handler);
    found->handler = nullptr;
    if (handler) {
        // The lambda borrows the handler and the termination from this frame, so this relies on
        // runOnWorkerThread() not returning before the handler is done.
        runOnWorkerThread([&] { handler(termination); });
    }
    return true;
}

} // namespace platform::sim

} // namespace corvane
