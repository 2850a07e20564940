/*
 * Starts child processes with posix_spawn and reports their end through a handler. launch()
 * prepares the arguments, pipes and attributes, spawns the child and returns its process
 * identifier at once; a detached thread then reads the captured output to its end, reaps the child
 * and calls the handler. The write ends must be closed in this process before the reading starts,
 * and the reading must finish before the wait. Failures before or during the spawn come back as
 * errors, and the handler is not called for them.
 */
#include "platform/LocalChildProcesses.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <system_error>
#include <thread>

// Passed to posix_spawn, so the child inherits this process's environment.
extern char** environ;

namespace corvane {

namespace platform {

namespace {

// Owns the spawn attributes and file actions for one launch.
class SpawnSetup {
public:
    SpawnSetup() {
        posix_spawn_file_actions_init(&actions_);
        posix_spawnattr_init(&attributes_);
        // The child starts with no blocked signals and the default action for SIGPIPE, whatever
        // the calling thread had.
        sigset_t none;
        // An empty mask, so that a signal the calling thread blocks is not blocked in the child as
        // well.
        sigemptyset(&none);
        posix_spawnattr_setsigmask(&attributes_, &none);
        sigset_t defaults;
        sigemptyset(&defaults);
        // An ignored signal stays ignored across exec. Without this reset, a child of a process
        // that ignores SIGPIPE would get write errors where it expects to be ended.
        sigaddset(&defaults, SIGPIPE);
        posix_spawnattr_setsigdefault(&attributes_, &defaults);
        // The mask and the default set above take effect only with these flags; launch() must add
        // to them, not replace them.
        posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions_);
        posix_spawnattr_destroy(&attributes_);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    posix_spawn_file_actions_t* actions() { return &actions_; }
    posix_spawnattr_t* attributes() { return &attributes_; }

private:
    posix_spawn_file_actions_t actions_;
    posix_spawnattr_t attributes_;
};

// Sets the caller's variable to -1, so closing the same descriptor again does nothing and cannot
// hit a number that has since been reused.
void closeDescriptor(int& descriptor) {
    if (descriptor >= 0) {
        ::close(descriptor);
        descriptor = -1;
    }
}

// Reads both pipes (either may be -1) to their ends at the same time, so that a child that fills
// one while nobody reads it cannot stall.
void readBoth(int& output, std::string& outputText, int& error, std::string& errorText) {
    char buffer[4096];
    for (;;) {
        // Built anew on each pass from the descriptors still open. With only the error pipe left,
        // it is entry 0 and count is 1; with neither left, the loop ends.
        pollfd descriptors[2];
        int count = 0;
        if (output >= 0) descriptors[count++] = {output, POLLIN, 0};
        if (error >= 0) descriptors[count++] = {error, POLLIN, 0};
        if (count == 0) return;
        if (::poll(descriptors, static_cast<nfds_t>(count), -1) < 0) {
            if (errno == EINTR) continue;
            closeDescriptor(output);
            closeDescriptor(error);
            return;
        }
        for (int i = 0; i < count; ++i) {
            // Any event leads to a read, not only POLLIN: a hang-up may arrive alone, and the read
            // then returns 0 and closes the pipe.
            if (descriptors[i].revents == 0) continue;
            bool isOutput = descriptors[i].fd == output;
            int& descriptor = isOutput ? output : error;
            ssize_t read = ::read(descriptor, buffer, sizeof buffer);
            // Data is appended, and a read interrupted by a signal is tried again on the next
            // pass. End of file or another error closes this pipe only, so the other is still read
            // to its end. The end comes when every holder of the write end has closed it,
            // including processes the child itself started.
            if (read > 0) {
                (isOutput ? outputText : errorText).append(buffer, static_cast<std::size_t>(read));
            } else if (read == 0 || errno != EINTR) {
                closeDescriptor(descriptor);
            }
        }
    }
}

ProcessTermination reap(pid_t pid) {
    ProcessTermination termination;
    termination.processIdentifier = pid;
    int status = 0;
    pid_t reaped;
    do {
        // Blocks until the child ends; a signal that interrupts the wait only starts it again.
        reaped = ::waitpid(pid, &status, 0);
    } while (reaped == -1 && errno == EINTR);
    if (reaped == -1) {
        // Someone else reaped it (children ignored process-wide); its status is lost.
        termination.status = -1;
    } else if (WIFSIGNALED(status)) {
        // The status is the signal's number here and the exit code otherwise: a child ended by
        // SIGKILL reports 9 with this reason, one that calls exit(3) reports 3.
        termination.reason = ProcessTermination::Reason::uncaughtSignal;
        termination.status = WTERMSIG(status);
    } else {
        termination.status = WEXITSTATUS(status);
    }
    return termination;
}

} // namespace

Result<std::int32_t> LocalChildProcesses::launch(const ProcessLaunch& launch, TerminationHandler onTermination) {
    // The first argument is the executable's own path, as programs expect. These strings own the
    // text that argv points into, so the vector must not change once the pointers are taken and
    // must live until the spawn returns.
    std::vector<std::string> arguments;
    arguments.reserve(launch.arguments.size() + 1);
    arguments.push_back(launch.executable.string());
    arguments.insert(arguments.end(), launch.arguments.begin(), launch.arguments.end());
    std::vector<char*> argv;
    for (auto& argument : arguments) {
        argv.push_back(argument.data());
    }
    // posix_spawn finds the end of the list by this null pointer.
    argv.push_back(nullptr);

    SpawnSetup setup;
    int errorPipe[2] = {-1, -1};
    int outputPipe[2] = {-1, -1};
    // Can run at any point: descriptors not yet opened or already closed are -1 and are skipped.
    auto closeAll = [&] {
        for (int* descriptor : {&errorPipe[0], &errorPipe[1], &outputPipe[0], &outputPipe[1]}) {
            closeDescriptor(*descriptor);
        }
    };
    // Close-on-exec keeps the pipes' ends out of every other child; the child's own copies on
    // descriptors 1 and 2 are made by dup2, which clears the flag.
    if (launch.captureStandardError) {
        // Capturing takes precedence over discarding; with neither asked for, the child shares
        // this process's standard error.
        if (::pipe2(errorPipe, O_CLOEXEC) != 0) {
            return Error{launchFailureDescription(launch.executable, std::generic_category().message(errno))};
        }
        posix_spawn_file_actions_adddup2(setup.actions(), errorPipe[1], STDERR_FILENO);
    } else if (launch.discardStandardError) {
        posix_spawn_file_actions_addopen(setup.actions(), STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
    if (launch.captureStandardOutput) {
        if (::pipe2(outputPipe, O_CLOEXEC) != 0) {
            // Saved first, since closing the error pipe may overwrite errno.
            int failure = errno;
            closeAll();
            return Error{launchFailureDescription(launch.executable, std::generic_category().message(failure))};
        }
        posix_spawn_file_actions_adddup2(setup.actions(), outputPipe[1], STDOUT_FILENO);
    }

    // Applies in the child alone; this process keeps its own working directory.
    if (launch.workingDirectory) {
        posix_spawn_file_actions_addchdir_np(setup.actions(), launch.workingDirectory->c_str());
    }
    if (launch.newSession) {
        short flags = 0;
        // The present flags are read and extended, which keeps the signal settings from SpawnSetup
        // in force.
        posix_spawnattr_getflags(setup.attributes(), &flags);
        posix_spawnattr_setflags(setup.attributes(), static_cast<short>(flags | POSIX_SPAWN_SETSID));
    }

    pid_t pid = 0;
    // The error number is the return value, not errno, so the messages below are made from result.
    int result = ::posix_spawn(&pid, launch.executable.c_str(), setup.actions(), setup.attributes(), argv.data(),
                               environ);
    // While this process held a write end, readBoth() would never see the end of that pipe, even
    // after the child had gone.
    closeDescriptor(errorPipe[1]);
    closeDescriptor(outputPipe[1]);
    if (result != 0) {
        closeAll();
        if (result == ENOENT) {
            return Error{missingProgramDescription(launch.executable)};
        }
        return Error{launchFailureDescription(launch.executable, std::generic_category().message(result))};
    }

    // The thread takes over the read ends and the handler. The handler runs on this thread, not
    // the caller's, and may run before launch() has returned the identifier. The lambda is mutable
    // because readBoth() closes its captured descriptors.
    std::thread([pid, errorOutput = errorPipe[0], standardOutput = outputPipe[0],
                 handler = std::move(onTermination)]() mutable {
        std::string outputText;
        std::string errorText;
        // Reading comes before reaping: a child blocked on a full pipe would never exit, and the
        // wait would never end. Without captured pipes both descriptors are -1 and this returns at
        // once.
        readBoth(standardOutput, outputText, errorOutput, errorText);
        ProcessTermination termination = reap(pid);
        termination.standardError = std::move(errorText);
        termination.standardOutput = std::move(outputText);
        if (handler) {
            handler(termination);
        }
    }).detach();
    return static_cast<std::int32_t>(pid);
}

} // namespace platform

namespace platform {

std::filesystem::path LocalChildProcesses::chooseShell(const std::filesystem::path& preferred,
                                                       const std::filesystem::path& fallback) {
    // The directory test is needed because access() with X_OK also succeeds for a directory that
    // may be searched. The fallback is returned without being checked.
    return ::access(preferred.c_str(), X_OK) == 0 && !std::filesystem::is_directory(preferred) ? preferred : fallback;
}

std::filesystem::path LocalChildProcesses::shell() const { return chooseShell("/bin/zsh", "/bin/sh"); }

} // namespace platform

} // namespace corvane
