#include "platform/LocalChildProcesses.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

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
        sigemptyset(&none);
        posix_spawnattr_setsigmask(&attributes_, &none);
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        posix_spawnattr_setsigdefault(&attributes_, &defaults);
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

void closeDescriptor(int& descriptor) {
    if (descriptor >= 0) {
        ::close(descriptor);
        descriptor = -1;
    }
}

std::string readToEnd(int descriptor) {
    std::string text;
    char buffer[4096];
    for (;;) {
        ssize_t count = ::read(descriptor, buffer, sizeof buffer);
        if (count > 0) {
            text.append(buffer, static_cast<std::size_t>(count));
        } else if (count == 0 || errno != EINTR) {
            return text;
        }
    }
}

ProcessTermination reap(pid_t pid) {
    ProcessTermination termination;
    termination.processIdentifier = pid;
    int status = 0;
    pid_t reaped;
    do {
        reaped = ::waitpid(pid, &status, 0);
    } while (reaped == -1 && errno == EINTR);
    if (reaped == -1) {
        // Someone else reaped it (children ignored process-wide); its status is lost.
        termination.status = -1;
    } else if (WIFSIGNALED(status)) {
        termination.reason = ProcessTermination::Reason::uncaughtSignal;
        termination.status = WTERMSIG(status);
    } else {
        termination.status = WEXITSTATUS(status);
    }
    return termination;
}

} // namespace

Result<std::int32_t> LocalChildProcesses::launch(const ProcessLaunch& launch, TerminationHandler onTermination) {
    std::vector<std::string> arguments;
    arguments.reserve(launch.arguments.size() + 1);
    arguments.push_back(launch.executable.string());
    arguments.insert(arguments.end(), launch.arguments.begin(), launch.arguments.end());
    std::vector<char*> argv;
    for (auto& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);

    SpawnSetup setup;
    int errorPipe[2] = {-1, -1};
    if (launch.captureStandardError) {
        // Close-on-exec keeps both ends out of every other child; the child's own copy on
        // descriptor 2 is made by dup2, which clears the flag.
        if (::pipe2(errorPipe, O_CLOEXEC) != 0) {
            return Error{launchFailureDescription(launch.executable, std::generic_category().message(errno))};
        }
        posix_spawn_file_actions_adddup2(setup.actions(), errorPipe[1], STDERR_FILENO);
    }

    pid_t pid = 0;
    int result = ::posix_spawn(&pid, launch.executable.c_str(), setup.actions(), setup.attributes(), argv.data(),
                               environ);
    closeDescriptor(errorPipe[1]);
    if (result != 0) {
        closeDescriptor(errorPipe[0]);
        if (result == ENOENT) {
            return Error{missingProgramDescription(launch.executable)};
        }
        return Error{launchFailureDescription(launch.executable, std::generic_category().message(result))};
    }

    std::thread([pid, errorOutput = errorPipe[0], handler = std::move(onTermination)]() mutable {
        std::string standardError;
        if (errorOutput >= 0) {
            standardError = readToEnd(errorOutput);
            closeDescriptor(errorOutput);
        }
        ProcessTermination termination = reap(pid);
        termination.standardError = std::move(standardError);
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
    return ::access(preferred.c_str(), X_OK) == 0 && !std::filesystem::is_directory(preferred) ? preferred : fallback;
}

std::filesystem::path LocalChildProcesses::shell() const { return chooseShell("/bin/zsh", "/bin/sh"); }

} // namespace platform

} // namespace corvane
