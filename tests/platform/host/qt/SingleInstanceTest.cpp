#include "platform/host/SingleInstance.h"
#include "platform/sim/TemporaryFolder.h"
#include "support/QtApplication.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTest>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <csignal>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace corvane {

namespace fs = std::filesystem;
using platform::host::SingleInstance;

namespace {

class SingleInstanceTest : public testing::Test {
protected:
    void SetUp() override { ensureQtApplication(); }

    // Hands the command line over and waits on the event loop for the answer.
    static Status handOver(SingleInstance& instance, const std::vector<std::string>& arguments) {
        QEventLoop loop;
        Status handed = Error{"no answer"};
        instance.handOver(arguments, [&](Status status) {
            handed = std::move(status);
            loop.quit();
        });
        loop.exec();
        return handed;
    }

    // Claims `instance` as the first one; each later start's command line goes to `heard`.
    void claimFirst(SingleInstance& instance) {
        instance.onStartedAgain([this](const std::vector<std::string>& arguments) { heard.push_back(arguments); });
        ASSERT_EQ(instance.claim().value(), SingleInstance::Claim::first);
    }

    platform::sim::TemporaryFolder runtime;
    const fs::path home = "/home/ada";
    std::vector<std::vector<std::string>> heard;
};

// A connection to the instance's socket that the test holds and feeds by hand; -1 when none
// could be made.
int rawConnection(const fs::path& socket) {
    int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (descriptor < 0) return -1;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socket.c_str(), sizeof address.sun_path - 1);
    if (::connect(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}

// Whether the other end has closed the connection (all it sent is read and dropped).
bool closedByPeer(int descriptor) {
    char bytes[64];
    for (;;) {
        ssize_t got = ::recv(descriptor, bytes, sizeof bytes, MSG_DONTWAIT);
        if (got == 0) return true;
        if (got < 0) return errno != EAGAIN && errno != EWOULDBLOCK;
    }
}

std::size_t openDescriptorCount() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++count;
    return count;
}

// The number the next descriptor would get: a soft limit of it leaves none free.
rlim_t lowestFreeDescriptor() {
    int probe = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ::close(probe);
    return static_cast<rlim_t>(probe);
}

// Sets this process's soft descriptor limit for the test's length.
class ScopedDescriptorLimit {
public:
    explicit ScopedDescriptorLimit(rlim_t soft) {
        ::getrlimit(RLIMIT_NOFILE, &previous_);
        rlimit lowered = previous_;
        lowered.rlim_cur = std::min(soft, previous_.rlim_max);
        ::setrlimit(RLIMIT_NOFILE, &lowered);
    }
    ~ScopedDescriptorLimit() { ::setrlimit(RLIMIT_NOFILE, &previous_); }
    ScopedDescriptorLimit(const ScopedDescriptorLimit&) = delete;
    ScopedDescriptorLimit& operator=(const ScopedDescriptorLimit&) = delete;

private:
    rlimit previous_{};
};

} // namespace

TEST_F(SingleInstanceTest, ASecondStartOnTheSameHomeIsRefusedAndHandsItsCommandLineOver) {
    SingleInstance first(runtime.path(), home);
    std::vector<std::vector<std::string>> heard;
    first.onStartedAgain([&](const std::vector<std::string>& arguments) { heard.push_back(arguments); });
    ASSERT_EQ(first.claim().value(), SingleInstance::Claim::first);
    struct stat info {};
    ASSERT_EQ(::stat(first.socketPath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 077, 0u) << "only the user may connect";

    SingleInstance second(runtime.path(), home);
    ASSERT_EQ(second.claim().value(), SingleInstance::Claim::running);
    EXPECT_TRUE(handOver(second, {"corvane", "--settings"}).ok());
    SingleInstance third(runtime.path(), "/home/ada/");
    ASSERT_EQ(third.claim().value(), SingleInstance::Claim::running);
    EXPECT_TRUE(handOver(third, {"corvane"}).ok());
    EXPECT_EQ(heard, (std::vector<std::vector<std::string>>{{"corvane", "--settings"}, {"corvane"}}));

    // Another home has an instance of its own.
    SingleInstance elsewhere(runtime.path(), "/home/bob");
    EXPECT_EQ(elsewhere.claim().value(), SingleInstance::Claim::first);
}

TEST_F(SingleInstanceTest, TheLockOfAKilledInstanceIsTakenOver) {
    pid_t killed = ::fork();
    ASSERT_GE(killed, 0);
    if (killed == 0) {
        SingleInstance instance(runtime.path(), home);
        auto claimed = instance.claim();
        if (!claimed || *claimed != SingleInstance::Claim::first) ::_exit(1);
        ::raise(SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(killed, &status, 0), killed);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the instance did not start: " << status;

    SingleInstance next(runtime.path(), home);
    // What the killed one left behind.
    ASSERT_TRUE(fs::exists(next.lockPath()));
    ASSERT_TRUE(fs::exists(next.socketPath()));
    std::vector<std::vector<std::string>> heard;
    next.onStartedAgain([&](const std::vector<std::string>& arguments) { heard.push_back(arguments); });
    ASSERT_EQ(next.claim().value(), SingleInstance::Claim::first);

    SingleInstance later(runtime.path(), home);
    ASSERT_EQ(later.claim().value(), SingleInstance::Claim::running);
    EXPECT_TRUE(handOver(later, {"corvane", "--settings"}).ok());
    EXPECT_EQ(heard, (std::vector<std::vector<std::string>>{{"corvane", "--settings"}}));
}

TEST_F(SingleInstanceTest, TheLockAndSocketGoWithTheInstance) {
    fs::path lock, socket;
    {
        SingleInstance instance(runtime.path(), home);
        ASSERT_EQ(instance.claim().value(), SingleInstance::Claim::first);
        lock = instance.lockPath();
        socket = instance.socketPath();
    }
    EXPECT_FALSE(fs::exists(lock));
    EXPECT_FALSE(fs::exists(socket));
    SingleInstance again(runtime.path(), home);
    EXPECT_EQ(again.claim().value(), SingleInstance::Claim::first);
}

// Idle connections used to be held for good, one descriptor each, until accepting failed and the
// socket went away: later starts could then hand nothing over.
TEST_F(SingleInstanceTest, ManyIdleConnectionsDoNotStopASecondStartFromHandingItsCommandLineOver) {
    SingleInstance first(runtime.path(), home);
    claimFirst(first);
    // The second start has found the instance running before the connections pile up.
    SingleInstance second(runtime.path(), home);
    ASSERT_EQ(second.claim().value(), SingleInstance::Claim::running);

    // Room for the idle connections' own ends and for what the instance may hold, not for the
    // instance holding every one of them.
    constexpr int idleCount = 80;
    ScopedDescriptorLimit limit(openDescriptorCount() + idleCount + SingleInstance::connectionLimit + 8);
    std::vector<int> idle;
    for (int i = 0; i < idleCount; ++i) {
        int descriptor = rawConnection(first.socketPath());
        if (descriptor >= 0) idle.push_back(descriptor);
        // The instance takes them as they come, as it would from a process that keeps opening.
        QCoreApplication::processEvents();
    }

    EXPECT_TRUE(handOver(second, {"corvane", "--settings"}).ok());
    EXPECT_EQ(heard, (std::vector<std::vector<std::string>>{{"corvane", "--settings"}}));
    EXPECT_LE(first.connectionCount(), SingleInstance::connectionLimit);
    for (int descriptor : idle) ::close(descriptor);
}

// Out of descriptors, the socket waits instead of going away, and takes connections again once
// there are some.
TEST_F(SingleInstanceTest, ASocketOutOfDescriptorsListensOnOnceThereAreSome) {
    SingleInstance first(runtime.path(), home);
    claimFirst(first);
    // The undefined-behaviour sanitizer checks a type the first time it meets it, through a
    // pipe: the types the instance uses meet it while descriptors are left.
    {
        SingleInstance warming(runtime.path(), home);
        ASSERT_EQ(warming.claim().value(), SingleInstance::Claim::running);
        ASSERT_TRUE(handOver(warming, {"corvane"}).ok());
        QSocketNotifier notifier(STDIN_FILENO, QSocketNotifier::Read);
        notifier.setEnabled(false);
        heard.clear();
    }
    int waiting = rawConnection(first.socketPath());
    ASSERT_GE(waiting, 0);
    const std::string message = "[\"corvane\",\"--hotkey\",\"Left Half\"]\n";
    ASSERT_EQ(::write(waiting, message.data(), message.size()), static_cast<ssize_t>(message.size()));
    {
        // Not one descriptor left: the instance cannot take the connection yet.
        ScopedDescriptorLimit none(lowestFreeDescriptor());
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(first.connectionCount(), 0u);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !heard.empty(); }, 3000));
    EXPECT_EQ(heard, (std::vector<std::vector<std::string>>{{"corvane", "--hotkey", "Left Half"}}));
    EXPECT_TRUE(fs::exists(first.socketPath()));
    ::close(waiting);

    SingleInstance second(runtime.path(), home);
    ASSERT_EQ(second.claim().value(), SingleInstance::Claim::running);
    EXPECT_TRUE(handOver(second, {"corvane"}).ok());
}

TEST_F(SingleInstanceTest, AConnectionThatDoesNotSendItsCommandLineIsDroppedAfterItsSecond) {
    SingleInstance first(runtime.path(), home);
    claimFirst(first);
    // Nothing, and a command line that never ends.
    for (std::string sent : {std::string(), std::string("[\"corvane\", \"--sett")}) {
        SCOPED_TRACE(sent);
        int descriptor = rawConnection(first.socketPath());
        ASSERT_GE(descriptor, 0);
        ASSERT_EQ(::write(descriptor, sent.data(), sent.size()), static_cast<ssize_t>(sent.size()));
        QElapsedTimer clock;
        clock.start();
        EXPECT_TRUE(QTest::qWaitFor([&] { return closedByPeer(descriptor); }, 3 * SingleInstance::idleMilliseconds));
        EXPECT_GE(clock.elapsed(), SingleInstance::idleMilliseconds * 9 / 10);
        EXPECT_EQ(first.connectionCount(), 0u);
        ::close(descriptor);
    }
    EXPECT_TRUE(heard.empty());
}

TEST_F(SingleInstanceTest, TheRuntimeFolderFallsBackToAPrivateFolderOfTheUser) {
    platform::sim::TemporaryFolder temporary;
    std::map<std::string, std::string> environment;
    auto lookup = [&](const char* name) -> const char* {
        auto found = environment.find(name);
        return found == environment.end() ? nullptr : found->second.c_str();
    };
    environment["XDG_RUNTIME_DIR"] = runtime.path().string();
    EXPECT_EQ(SingleInstance::runtimeFolder(lookup).value(), runtime.path());

    // Unset, relative or missing: a folder of the user's own below the temporary folder.
    const fs::path fallback = temporary.path() / ("corvane-runtime-" + std::to_string(::getuid()));
    environment["TMPDIR"] = temporary.path().string();
    for (const char* unusable : {"", "run/user", "/nonexistent/run"}) {
        environment["XDG_RUNTIME_DIR"] = unusable;
        EXPECT_EQ(SingleInstance::runtimeFolder(lookup).value(), fallback) << unusable;
    }
    struct stat info {};
    ASSERT_EQ(::lstat(fallback.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // One that others may enter, or a link, is not the user's private folder.
    ::chmod(fallback.c_str(), 0755);
    EXPECT_FALSE(SingleInstance::runtimeFolder(lookup).ok());
    fs::remove(fallback);
    fs::create_directory(temporary.path() / "elsewhere");
    fs::create_directory_symlink(temporary.path() / "elsewhere", fallback);
    EXPECT_FALSE(SingleInstance::runtimeFolder(lookup).ok());
}

} // namespace corvane
