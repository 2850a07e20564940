#include "Quillmont/replay/Recording.h"
#include "Quillmont/replay/ReplaySession.h"
#include "apps/corvane-replay/TouchpadRecordings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

namespace corvane {

namespace {

constexpr std::string_view usage = "usage: corvane-replay [--config FILE] RECORDING\n";
// Larger configuration files are refused, as the program refuses them.
constexpr off_t maximumConfigurationSize = 64 * 1024 * 1024;

// Why writing the output first failed (an errno), or 0.
int writeError = 0;

// The signal that asked the run to end, or 0.
volatile std::sig_atomic_t interruption = 0;

extern "C" void onSignal(int signal) { interruption = signal; }

// A recording file, read twice: once to check it, once to run it.
class FileSource final : public Recording::Source {
public:
    explicit FileSource(int fd) : fd_(fd) {}
    ~FileSource() override { ::close(fd_); }
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    Result<std::size_t> read(char* buffer, std::size_t size) override {
        for (;;) {
            ssize_t got = ::read(fd_, buffer, size);
            if (got >= 0) return static_cast<std::size_t>(got);
            if (errno != EINTR) return Error{std::string("cannot read: ") + std::strerror(errno)};
        }
    }
    Status rewind() override {
        if (::lseek(fd_, 0, SEEK_SET) != 0) return Error{std::string("cannot read again: ") + std::strerror(errno)};
        return Ok{};
    }

private:
    int fd_;
};

// Opens a regular file for reading; none with the reason in `error`. A folder, a pipe or a
// device is refused: a recording is read twice, and neither may block.
std::optional<int> openFile(const std::string& path, std::string& error) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = std::strerror(errno);
        return std::nullopt;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        error = S_ISDIR(info.st_mode) ? "is a folder" : "is not a regular file";
        ::close(fd);
        return std::nullopt;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

std::optional<std::string> readConfiguration(const std::string& path, std::string& error) {
    auto fd = openFile(path, error);
    if (!fd) return std::nullopt;
    FileSource file(*fd);
    std::string text;
    char buffer[65536];
    for (;;) {
        auto got = file.read(buffer, sizeof buffer);
        if (!got) {
            error = got.error().description;
            return std::nullopt;
        }
        if (*got == 0) return text;
        text.append(buffer, *got);
        if (static_cast<off_t>(text.size()) > maximumConfigurationSize) {
            error = "larger than 64 MiB";
            return std::nullopt;
        }
    }
}

int fail(const std::string& message) {
    std::cerr << "corvane-replay: " << message << '\n';
    return 1;
}

} // namespace

} // namespace corvane

// Runs a recorded session through the whole program on a fresh simulated desktop and prints
// what the program did: its own diagnostic lines and one "effect: " line per effect on the
// desktop, in the order they happened.
int main(int argc, char* argv[]) {
    using namespace corvane;
    std::optional<std::string> configPath;
    std::optional<std::string> recordingPath;
    for (int index = 1; index < argc; ++index) {
        std::string_view argument = argv[index];
        if (argument == "--help" || argument == "-h") {
            std::cout << usage;
            return 0;
        }
        if (argument == "--config" && index + 1 < argc && !configPath) {
            configPath = argv[++index];
        } else if (!recordingPath && !(argument.size() > 1 && argument.front() == '-')) {
            recordingPath = std::string(argument);
        } else {
            std::cerr << usage;
            return 2;
        }
    }
    if (!recordingPath) {
        std::cerr << usage;
        return 2;
    }

    std::string error;
    auto fd = openFile(*recordingPath, error);
    if (!fd) return fail("cannot read " + *recordingPath + ": " + error);
    FileSource recording(*fd);

    ReplaySession::Options options;
    if (configPath) {
        options.configuration = readConfiguration(*configPath, error);
        if (!options.configuration) return fail("cannot read " + *configPath + ": " + error);
    }
    // Printed lines are not kept: memory stays flat however long the recording.
    options.keepLog = false;
    // Ctrl+C and kill end the run between two lines, so that the temporary home goes with it.
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
    options.interrupted = [] { return interruption != 0; };

    // Each line is written as soon as it ends, like the program's own standard output.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // A touchpad's kernel events play as the contact frames they make.
    auto touchpad = touchpadRecording(recording, [](std::string_view line) { std::puts(std::string(line).c_str()); });
    if (!touchpad) return fail(*recordingPath + ": " + touchpad.error().description);
    Recording::Source& played = *touchpad ? **touchpad : recording;
    int status = 0;
    {
        auto session = ReplaySession::create(played, options, [](std::string_view line) {
            bool written = std::fwrite(line.data(), 1, line.size(), stdout) == line.size() &&
                           std::fputc('\n', stdout) != EOF;
            if (!written && writeError == 0) writeError = errno;
        });
        if (!session) return fail(*recordingPath + ": " + session.error().description);
        if (auto ran = (*session)->run(); !ran) status = fail(*recordingPath + ": " + ran.error().description);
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
