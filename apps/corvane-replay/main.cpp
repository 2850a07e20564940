#include "Quillmont/replay/Recording.h"
#include "Quillmont/replay/ReplaySession.h"
#include "apps/corvane-replay/TouchpadRecordings.h"
#include "platform/LocalFiles.h"

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace corvane {

namespace {

constexpr std::string_view usage =
    "usage: corvane-replay [--config FILE] [--explain] RECORDING\n"
    "       corvane-replay --help | --version\n";

// Signals that stop a run between two lines, so that it removes its temporary home on the way.
constexpr int stoppingSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM};
// Signals the supervisor hands on to the run: each that would end the tool.
constexpr int handedOnSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM};

// Why writing the output first failed (an errno), or 0.
int writeError = 0;

// The signal that asked the run to end, or 0.
volatile std::sig_atomic_t interruption = 0;
// The run's process, for the supervisor's handler.
volatile std::sig_atomic_t runProcess = 0;

extern "C" void onSignal(int signal) { interruption = signal; }
extern "C" void handOn(int signal) {
    if (runProcess > 0) ::kill(runProcess, signal);
}

// Sets the handler for the signals, except those the process was started to ignore (a
// background job's SIGINT, nohup's SIGHUP), which stay ignored.
template <std::size_t N>
void handle(const int (&signals)[N], void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    for (int signal : signals) {
        struct sigaction previous {};
        ::sigaction(signal, nullptr, &previous);
        if (previous.sa_handler != SIG_IGN) ::sigaction(signal, &action, nullptr);
    }
}

// A recording file read through the files port, read twice: once to check it, once to run it.
class FileSource final : public Recording::Source {
public:
    explicit FileSource(std::unique_ptr<platform::Files::Reader> reader) : reader_(std::move(reader)) {}
    Result<std::size_t> read(char* buffer, std::size_t size) override { return reader_->read(buffer, size); }
    Status rewind() override { return reader_->rewind(); }

private:
    std::unique_ptr<platform::Files::Reader> reader_;
};

int fail(const std::string& message) {
    std::cerr << "corvane-replay: " << message << '\n';
    return 1;
}

struct Arguments {
    std::optional<std::string> configPath;
    bool explain = false;
    std::string recordingPath;
};

// The folder the run's temporary home goes in, in the system's temporary folder (named as the
// standard library finds it); none, with the one line to say, when it cannot be made there.
std::optional<std::filesystem::path> makeRunFolder(std::string& error) {
    std::string variable = "TMPDIR";
    std::string base = "/tmp";
    for (const char* name : {"TMPDIR", "TMP", "TEMP", "TEMPDIR"}) {
        if (const char* value = std::getenv(name); value && *value) {
            variable = name;
            base = value;
            break;
        }
    }
    std::string pattern = (std::filesystem::path(base) / "corvane-replay-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        error = "cannot make a temporary folder in " + base + " (" + variable + "): " + std::strerror(errno);
        return std::nullopt;
    }
    return std::filesystem::path(pattern);
}

// Runs the recording on a fresh simulated desktop whose home lies in the run folder.
int run(const Arguments& arguments) {
    platform::LocalFiles files(platform::LocalFiles::userHome());
    auto reader = files.openForReading(arguments.recordingPath);
    if (!reader) return fail("cannot read " + arguments.recordingPath + ": " + reader.error().description);
    FileSource recording(std::move(*reader));

    ReplaySession::Options options;
    if (arguments.configPath) {
        auto text = files.read(*arguments.configPath);
        if (!text) return fail("cannot read " + *arguments.configPath + ": " + text.error().description);
        options.configuration = std::move(*text);
    }
    // Printed lines are not kept: memory stays flat however long the recording.
    options.keepLog = false;
    options.interrupted = [] { return interruption != 0; };
    options.explain = arguments.explain;

    // Each line is written as soon as it ends, like the program's own standard output.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // A touchpad's kernel events play as the contact frames they make.
    auto touchpad = touchpadRecording(recording, [](std::string_view line) { std::puts(std::string(line).c_str()); });
    if (!touchpad) return fail(arguments.recordingPath + ": " + touchpad.error().description);
    Recording::Source& played = *touchpad ? **touchpad : recording;
    int status = 0;
    {
        auto session = ReplaySession::create(played, options, [](std::string_view line) {
            bool written = std::fwrite(line.data(), 1, line.size(), stdout) == line.size() &&
                           std::fputc('\n', stdout) != EOF;
            if (!written && writeError == 0) writeError = errno;
        });
        if (!session) return fail(arguments.recordingPath + ": " + session.error().description);
        if (auto ran = (*session)->run(); !ran) {
            status = fail(arguments.recordingPath + ": " + ran.error().description);
        }
    }
    // The session and its temporary home are gone; now the signal may end the process.
    if (interruption != 0) {
        std::fflush(stdout);
        std::signal(interruption, SIG_DFL);
        std::raise(interruption);
    }
    if (std::fflush(stdout) != 0 && writeError == 0) writeError = errno;
    if (writeError != 0 || std::ferror(stdout)) {
        if (status != 0) return status;
        return fail(std::string("cannot write the output: ") + std::strerror(writeError != 0 ? writeError : EIO));
    }
    return status;
}

// Ends this process as the run ended: with its exit status, or by the same signal.
int endAs(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (!WIFSIGNALED(status)) return 1;
    int signal = WTERMSIG(status);
    std::signal(signal, SIG_DFL);
    sigset_t unblocked;
    sigemptyset(&unblocked);
    sigaddset(&unblocked, signal);
    ::sigprocmask(SIG_UNBLOCK, &unblocked, nullptr);
    std::raise(signal);
    return 128 + signal;
}

} // namespace

} // namespace corvane

// Runs a recorded session through the whole program on a fresh simulated desktop and prints
// what the program did: its own diagnostic lines and one "effect: " line per effect on the
// desktop, in the order they happened.
//
// The run happens in a child process, and this one removes the run's temporary home once the
// child has ended, however it ended: finished, stopped by a signal, aborted or killed.
int main(int argc, char* argv[]) {
    using namespace corvane;
    Arguments arguments;
    bool haveRecording = false;
    for (int index = 1; index < argc; ++index) {
        std::string_view argument = argv[index];
        if (argument == "--help" || argument == "-h") {
            std::cout << usage;
            return 0;
        }
        if (argument == "--version") {
            std::cout << "corvane-replay " CORVANE_VERSION "\n";
            return 0;
        }
        if (argument == "--config" && index + 1 < argc && !arguments.configPath) {
            arguments.configPath = argv[++index];
        } else if (argument == "--explain" && !arguments.explain) {
            arguments.explain = true;
        } else if (!haveRecording && !(argument.size() > 1 && argument.front() == '-')) {
            arguments.recordingPath = std::string(argument);
            haveRecording = true;
        } else {
            std::cerr << usage;
            return 2;
        }
    }
    if (!haveRecording) {
        std::cerr << usage;
        return 2;
    }

    std::string error;
    auto folder = makeRunFolder(error);
    if (!folder) return fail(error);

    // Blocked until each side has its handlers.
    sigset_t handedOn, previousMask;
    sigemptyset(&handedOn);
    for (int signal : handedOnSignals) sigaddset(&handedOn, signal);
    ::sigprocmask(SIG_BLOCK, &handedOn, &previousMask);
    const pid_t supervisor = ::getpid();
    const pid_t child = ::fork();
    if (child < 0) {
        std::filesystem::remove(*folder);
        return fail(std::string("cannot start the run: ") + std::strerror(errno));
    }
    if (child == 0) {
        // The run ends, and cleans up, with the supervisor.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        handle(stoppingSignals, onSignal);
        if (::getppid() != supervisor) interruption = SIGTERM;
        ::sigprocmask(SIG_SETMASK, &previousMask, nullptr);
        ::setenv("TMPDIR", folder->c_str(), 1);
        int status = run(arguments);
        std::error_code ignored;
        std::filesystem::remove(*folder, ignored);
        return status;
    }
    runProcess = child;
    handle(handedOnSignals, handOn);
    ::sigprocmask(SIG_SETMASK, &previousMask, nullptr);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    std::error_code ignored;
    std::filesystem::remove_all(*folder, ignored);
    return endAs(status);
}
