#include "platform/host/SingleInstance.h"
#include "platform/sim/TemporaryFolder.h"
#include "support/QtApplication.h"

#include <QEventLoop>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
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

    platform::sim::TemporaryFolder runtime;
    const fs::path home = "/home/ada";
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
