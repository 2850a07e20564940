#pragma once

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace corvane {

// A program the Wayland tests start inside the compositor's session: a test client, or corvane
// itself. Run as root, scripts/with-wayland names the session's user in CORVANE_SESSION_UID (the
// compositor refuses root), and the program runs as that user. Its standard output is read line
// by line, waiting on it with a deadline as the X11 tests wait on the server; closing its standard
// input ends a test client, and it is stopped (SIGTERM, then SIGKILL) and reaped when this goes.
class SessionProgram {
public:
    // Starts `arguments` with these extra environment variables ("NAME=value"); none when it
    // cannot be started.
    static std::unique_ptr<SessionProgram> start(const std::vector<std::string>& arguments,
                                                 const std::vector<std::string>& environment = {}) {
        int input[2];
        int output[2];
        if (pipe2(input, O_CLOEXEC) != 0) return nullptr;
        if (pipe2(output, O_CLOEXEC) != 0) {
            close(input[0]);
            close(input[1]);
            return nullptr;
        }
        std::vector<char*> argv;
        for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        const std::optional<uid_t> user = sessionUser();
        // Made before the fork: the child only writes it when it cannot become the program.
        const std::string failed = "cannot start " + arguments.front() + " as the session's user\n";
        const pid_t pid = fork();
        if (pid == 0) {
            dup2(input[0], STDIN_FILENO);
            dup2(output[1], STDOUT_FILENO);
            for (const auto& variable : environment) putenv(const_cast<char*>(variable.c_str()));
            if (!user || (setgroups(0, nullptr) == 0 && setgid(*user) == 0 && setuid(*user) == 0)) {
                execv(argv[0], argv.data());
            }
            if (write(STDOUT_FILENO, failed.data(), failed.size()) < 0) _exit(126);
            _exit(127);
        }
        close(input[0]);
        close(output[1]);
        if (pid < 0) {
            close(input[1]);
            close(output[0]);
            return nullptr;
        }
        return std::unique_ptr<SessionProgram>(new SessionProgram(pid, input[1], output[0]));
    }

    // The user the session's programs run as when this process is root; none otherwise.
    static std::optional<uid_t> sessionUser() {
        const char* named = std::getenv("CORVANE_SESSION_UID");
        if (getuid() != 0 || !named || !*named) return std::nullopt;
        return static_cast<uid_t>(std::strtoul(named, nullptr, 10));
    }

    ~SessionProgram() {
        endInput();
        if (output_ >= 0) close(output_);
        stop();
    }

    // Its process id while it runs; 0 once it ended.
    pid_t pid() const { return pid_; }

    // Closes its standard input (a test client then ends).
    void endInput() {
        if (input_ >= 0) close(input_);
        input_ = -1;
    }

    // Stops it and waits for its end; its exit status (or 128 + the signal).
    int stop() {
        if (pid_ <= 0) return status_;
        kill(pid_, SIGTERM);
        if (!waitForEnd(5)) {
            kill(pid_, SIGKILL);
            int status = 0;
            if (waitpid(pid_, &status, 0) == pid_) record(status);
        }
        return status_;
    }

    // Waits at most `seconds` for it to end by itself (on its process descriptor, no polling);
    // whether it did.
    bool waitForEnd(double seconds) {
        if (pid_ <= 0) return true;
        const int process = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
        if (process >= 0) {
            pollfd descriptor{.fd = process, .events = POLLIN, .revents = 0};
            poll(&descriptor, 1, static_cast<int>(seconds * 1000));
            close(process);
        }
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) != pid_) return false;
        record(status);
        return true;
    }

    int status() const { return status_; }

    // The next line it writes, waiting at most `seconds`; none when none came (or it ended).
    std::optional<std::string> nextLine(double seconds = 10) {
        const auto deadline = clock::now() + std::chrono::duration<double>(seconds);
        while (true) {
            if (auto end = buffer_.find('\n'); end != std::string::npos) {
                std::string line = buffer_.substr(0, end);
                buffer_.erase(0, end + 1);
                printed_.push_back(line);
                return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now());
            if (left.count() <= 0 || output_ < 0) return std::nullopt;
            pollfd descriptor{.fd = output_, .events = POLLIN, .revents = 0};
            if (poll(&descriptor, 1, static_cast<int>(left.count())) <= 0) continue;
            char chunk[4096];
            const ssize_t got = read(output_, chunk, sizeof chunk);
            if (got <= 0) {
                close(output_);
                output_ = -1;
                continue;
            }
            buffer_.append(chunk, static_cast<std::size_t>(got));
        }
    }

    // Whether it wrote a line equal to `wanted`, among those read so far or those it writes
    // within `seconds`.
    bool waitForLine(const std::string& wanted, double seconds = 10) {
        for (const auto& line : printed_) {
            if (line == wanted) return true;
        }
        const auto deadline = clock::now() + std::chrono::duration<double>(seconds);
        while (true) {
            const double left = std::chrono::duration<double>(deadline - clock::now()).count();
            if (left <= 0) return false;
            auto line = nextLine(left);
            if (!line) return false;
            if (*line == wanted) return true;
        }
    }

    // Every line read so far.
    const std::vector<std::string>& printed() const { return printed_; }

private:
    using clock = std::chrono::steady_clock;

    SessionProgram(pid_t pid, int input, int output) : pid_(pid), input_(input), output_(output) {}

    void record(int status) {
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        pid_ = 0;
    }

    pid_t pid_;
    int input_;
    int output_;
    int status_ = -1;
    std::string buffer_;
    std::vector<std::string> printed_;
};

} // namespace corvane
