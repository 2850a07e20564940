#pragma once

#include "ZadizezIved/Result.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace corvane {

namespace platform {

// What to start: an executable by its path, with its arguments passed as they are (no shell
// of ours comes in between: a shell command is the executable shell() with "-c" and the text). The child inherits the
// program's environment, working directory and standard streams, except standard error when it is captured.
struct ProcessLaunch {
    std::filesystem::path executable;
    std::vector<std::string> arguments;
    // Standard error goes to a new pipe, read to its end and handed to the termination handler.
    bool captureStandardError = false;
    // The same for standard output.
    bool captureStandardOutput = false;
    // Standard error goes to the null device (unless it is captured).
    bool discardStandardError = false;
    // The folder it starts in, instead of the program's own.
    std::optional<std::filesystem::path> workingDirectory = std::nullopt;
    // It starts a session of its own, as a program started from the desktop's menu does: a
    // Ctrl+C or hang-up meant for this program does not reach it.
    bool newSession = false;

    friend bool operator==(const ProcessLaunch&, const ProcessLaunch&) = default;
};

// How a child process ended.
struct ProcessTermination {
    enum class Reason { exit, uncaughtSignal };

    std::int32_t processIdentifier = 0;
    Reason reason = Reason::exit;
    // The exit status, or the number of the signal that ended it.
    int status = 0;
    // Everything it wrote to standard error, when captured; raw bytes.
    std::string standardError;
    // Everything it wrote to standard output, when captured; raw bytes.
    std::string standardOutput;

    friend bool operator==(const ProcessTermination&, const ProcessTermination&) = default;
};

// Starting child processes. launch() is called on the main thread; every child is reaped when
// it ends (none is left a zombie), whether or not anyone waits for it.
class ChildProcesses {
public:
    // Called once, on a thread of the system's choosing (never the main thread), after the
    // child has ended and been reaped.
    using TerminationHandler = std::function<void(const ProcessTermination& termination)>;

    virtual ~ChildProcesses() = default;

    // The shell that runs the program's shell commands, with "-c" and the command text:
    // "/bin/zsh" unless the system has another.
    virtual std::filesystem::path shell() const { return "/bin/zsh"; }

    // Starts the child and returns its process identifier, or the reason it could not start
    // (a missing program among them). The handler may be empty.
    virtual Result<std::int32_t> launch(const ProcessLaunch& launch, TerminationHandler onTermination) = 0;

    // The description of a launch that failed because nothing exists at the path.
    static std::string missingProgramDescription(const std::filesystem::path& executable);
    // The description of a launch that failed for another reason (the system's text for it).
    static std::string launchFailureDescription(const std::filesystem::path& executable, const std::string& reason);
};

} // namespace platform

} // namespace corvane
