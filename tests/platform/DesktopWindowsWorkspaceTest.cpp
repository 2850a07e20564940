// The running applications as a desktop's own window list tells them (a fake route, a manual
// main queue, desktop entries in a temporary folder).
#include "support/FakeDesktopWindows.h"

#include "platform/DesktopWindowsWorkspace.h"
#include "platform/LocalChildProcesses.h"
#include "platform/LocalFiles.h"
#include "platform/ManualScheduler.h"
#include "platform/sim/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>

namespace corvane {

namespace {

using platform::DesktopWindow;
using platform::DesktopWindowsWorkspace;

// Starts children for real and remembers their processes; ends them with the test, once their
// ends have been handled (the handlers post to the test's main queue).
class RememberingProcesses final : public platform::ChildProcesses {
public:
    Result<std::int32_t> launch(const platform::ProcessLaunch& launch, TerminationHandler onTermination) override {
        auto started = inner.launch(launch, [this, onTermination](const platform::ProcessTermination& ended) {
            if (onTermination) onTermination(ended);
            std::lock_guard lock(mutex_);
            ++ended_;
            done_.notify_all();
        });
        if (started) launched.push_back(*started);
        return started;
    }
    void endAll() {
        for (std::int32_t pid : launched) ::kill(pid, SIGKILL);
        std::unique_lock lock(mutex_);
        done_.wait_for(lock, std::chrono::seconds(5), [this] { return ended_ == launched.size(); });
    }
    platform::LocalChildProcesses inner;
    std::vector<std::int32_t> launched;

private:
    std::mutex mutex_;
    std::condition_variable done_;
    std::size_t ended_ = 0;
};

// The outcome a completion hands over from the workspace's own thread.
class LaunchOutcome {
public:
    platform::Workspace::OpenApplicationCompletion completion() {
        return [this](Result<platform::RunningApplication> outcome) {
            std::lock_guard lock(mutex_);
            outcome_.emplace(std::move(outcome));
            done_.notify_all();
        };
    }
    bool arrived() {
        std::lock_guard lock(mutex_);
        return outcome_.has_value();
    }
    std::optional<Result<platform::RunningApplication>> get() {
        std::unique_lock lock(mutex_);
        done_.wait_for(lock, std::chrono::seconds(2), [this] { return outcome_.has_value(); });
        return outcome_;
    }

private:
    std::mutex mutex_;
    std::condition_variable done_;
    std::optional<Result<platform::RunningApplication>> outcome_;
};

DesktopWindow appWindow(std::uint32_t id, std::string appId, std::int32_t pid, bool focused = false) {
    DesktopWindow window;
    window.id = id;
    window.appId = std::move(appId);
    window.title = "Window " + std::to_string(id);
    window.pid = pid;
    window.processConfirmed = true;
    window.frame = Rect(10.0 * id, 20, 400, 300);
    window.focused = focused;
    return window;
}

class DesktopWindowsWorkspaceTest : public testing::Test {
protected:
    void SetUp() override {
        entry("org.gnome.TextEditor.desktop",
              "[Desktop Entry]\nType=Application\nName=Text Editor\nExec=gnome-text-editor %U\n");
        // Claims the text editor's app_id as its window class: the entry the app_id names wins.
        entry("other-editor.desktop",
              "[Desktop Entry]\nType=Application\nName=Other Editor\nExec=other-editor\n"
              "StartupWMClass=org.gnome.TextEditor\n");
        entry("org.test.Editor.desktop",
              "[Desktop Entry]\nType=Application\nName=Test Editor\nExec=test-editor %U\nStartupWMClass=TestEditor\n");
        entry("org.kde.konsole.desktop", "[Desktop Entry]\nType=Application\nName=Konsole\nExec=konsole\n");
        entry("tools/viewer.desktop", "[Desktop Entry]\nType=Application\nName=Viewer\nExec=/opt/bin/testviewer %F\n");
        entry("org.test.Sleeper.desktop", "[Desktop Entry]\nType=Application\nName=Sleeper\nExec=sleep 30\n");
        workspace = std::make_unique<DesktopWindowsWorkspace>(
            DesktopWindowsWorkspace::Options{.windows = &desktop,
                                             .applications = {.mainQueue = &scheduler,
                                                              .files = &files,
                                                              .processes = &processes,
                                                              .entries = {.folders = {applications}, .locale = ""},
                                                              .executableSearchPath = "/usr/bin:/bin",
                                                              .launchTimeout = 10}});
    }
    void TearDown() override { processes.endAll(); }

    void entry(const std::string& name, const std::string& text) {
        std::filesystem::create_directories((applications / name).parent_path());
        std::ofstream(applications / name) << text;
    }

    std::vector<std::string> identifiers() {
        std::vector<std::string> result;
        for (const auto& app : workspace->runningApplications()) result.push_back(app.bundleIdentifier.value_or("?"));
        return result;
    }

    platform::sim::TemporaryFolder folder;
    std::filesystem::path applications = folder.path() / "share/applications";
    platform::ManualScheduler scheduler{100};
    platform::LocalFiles files{folder.path()};
    RememberingProcesses processes;
    FakeDesktopWindows desktop;
    std::unique_ptr<DesktopWindowsWorkspace> workspace;
};

} // namespace

TEST_F(DesktopWindowsWorkspaceTest, AppIdsNameDesktopEntriesAsWindowClassesDoOnX11) {
    struct Case {
        std::string appId;
        std::string instance;
        std::string identifier;
        std::string name;
    };
    const std::vector<Case> cases{
        // The entry the app_id names, though another entry claims the same class.
        {"org.gnome.TextEditor", "", "org.gnome.TextEditor", "Text Editor"},
        // StartupWMClass, by class or by instance (an X11 window of i3 or XWayland).
        {"TestEditor", "", "org.test.Editor", "Test Editor"},
        {"Something", "TestEditor", "org.test.Editor", "Test Editor"},
        // An entry whose ID ends with the class.
        {"konsole", "", "org.kde.konsole", "Konsole"},
        // An entry that runs the program of the same name.
        {"testviewer", "", "tools-viewer", "Viewer"},
        // No entry: the class itself.
        {"unknown.App", "", "unknown.App", "unknown.App"},
    };
    // Processes that do not run here, so that no program's file decides.
    const std::int32_t firstPid = 4190000;
    std::uint32_t id = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.appId);
        desktop.list = {appWindow(id, c.appId, firstPid + static_cast<std::int32_t>(id))};
        desktop.list.front().instance = c.instance;
        auto app = workspace->runningApplication(firstPid + static_cast<std::int32_t>(id));
        ASSERT_TRUE(app);
        EXPECT_EQ(app->bundleIdentifier, c.identifier);
        EXPECT_EQ(app->name, c.name);
        ++id;
    }
}

TEST_F(DesktopWindowsWorkspaceTest, ApplicationsAreTheProcessesOfNormalWindowsInTheOrderTheyAppeared) {
    desktop.list = {appWindow(1, "TestEditor", 101)};
    EXPECT_EQ(identifiers(), std::vector<std::string>{"org.test.Editor"});
    // The list runs front to back: the newer window in front does not reorder the applications.
    desktop.list.insert(desktop.list.begin(), appWindow(2, "org.gnome.TextEditor", 102));
    auto second = appWindow(3, "TestEditor", 101);
    second.minimized = true;
    desktop.list.insert(desktop.list.begin(), second);
    // Neither a window whose process the desktop does not name, nor a panel, is an application.
    desktop.list.push_back(appWindow(4, "konsole", 0));
    auto panel = appWindow(5, "konsole", 105);
    panel.normal = false;
    desktop.list.push_back(panel);
    EXPECT_EQ(identifiers(), (std::vector<std::string>{"org.test.Editor", "org.gnome.TextEditor"}));
    auto editor = workspace->runningApplication(101);
    ASSERT_TRUE(editor);
    EXPECT_FALSE(editor->isHidden);
    EXPECT_EQ(editor->bundlePath, applications / "org.test.Editor.desktop");
    // Hidden while every window is minimised.
    desktop.find(1)->minimized = true;
    EXPECT_TRUE(workspace->runningApplication(101)->isHidden);
    EXPECT_FALSE(workspace->runningApplication(105));
}

TEST_F(DesktopWindowsWorkspaceTest, TheFocusedWindowsApplicationIsFrontmostAndItsChangesReachTheObserversLater) {
    desktop.list = {appWindow(1, "TestEditor", 101, true), appWindow(2, "org.gnome.TextEditor", 102)};
    auto front = workspace->frontmostApplication();
    ASSERT_TRUE(front);
    EXPECT_EQ(front->processIdentifier, 101);

    std::vector<std::string> heard;
    auto subscription = workspace->observeActivation(
        [&](const platform::RunningApplication& app) { heard.push_back(app.bundleIdentifier.value_or("?")); });
    desktop.change(1, [](DesktopWindow& window) { window.focused = false; });
    desktop.change(2, [](DesktopWindow& window) { window.focused = true; });
    // The route's news are looked at after its own handling, never from within.
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(desktop.reentrantCalls, 0);
    scheduler.runPending();
    EXPECT_EQ(heard, std::vector<std::string>{"org.gnome.TextEditor"});
    // News that leave the same application in front tell nobody.
    desktop.change(2, [](DesktopWindow& window) { window.title = "Renamed"; });
    scheduler.runPending();
    EXPECT_EQ(heard.size(), 1u);
    desktop.change(2, [](DesktopWindow& window) { window.focused = false; });
    desktop.change(1, [](DesktopWindow& window) { window.focused = true; });
    scheduler.runPending();
    EXPECT_EQ(heard, (std::vector<std::string>{"org.gnome.TextEditor", "org.test.Editor"}));
    subscription.cancel();
    workspace.reset();
    EXPECT_EQ(desktop.observers(), 0u);
}

TEST_F(DesktopWindowsWorkspaceTest, ActivateUnhideAndTerminateAskTheDesktopForTheApplicationsWindows) {
    auto hidden = appWindow(3, "TestEditor", 101);
    hidden.minimized = true;
    desktop.list = {appWindow(2, "org.gnome.TextEditor", 102, true), appWindow(1, "TestEditor", 101), hidden,
                    appWindow(4, "konsole", 0)};
    // The application's front window.
    EXPECT_TRUE(workspace->activate(101, true));
    EXPECT_EQ(desktop.requests, std::vector<std::string>{"activate 1"});
    desktop.requests.clear();
    // Only its minimised windows.
    EXPECT_TRUE(workspace->unhide(101));
    EXPECT_EQ(desktop.requests, std::vector<std::string>{"setMinimized 3 false"});
    desktop.requests.clear();
    EXPECT_TRUE(workspace->terminate(101));
    EXPECT_EQ(desktop.requests, (std::vector<std::string>{"close 1", "close 3"}));
    desktop.requests.clear();
    // Nothing to ask for an application that does not run.
    EXPECT_FALSE(workspace->activate(999, true));
    EXPECT_FALSE(workspace->terminate(999));
    EXPECT_FALSE(workspace->unhide(102));
    EXPECT_TRUE(desktop.requests.empty());
}

TEST_F(DesktopWindowsWorkspaceTest, ForceTerminateKillsOnlyAProcessTheDesktopVouchesFor) {
    LaunchOutcome outcome;
    workspace->openApplication(applications / "org.test.Sleeper.desktop", {}, outcome.completion());
    ASSERT_EQ(processes.launched.size(), 1u);
    const std::int32_t sleeper = processes.launched.front();
    desktop.list = {appWindow(1, "sleep", sleeper)};
    desktop.list.front().processConfirmed = false;
    desktop.tell();
    scheduler.runPending();
    auto opened = outcome.get();
    ASSERT_TRUE(opened && opened->ok());
    EXPECT_EQ(opened->value().processIdentifier, sleeper);

    // Never init, never this program, never a process the desktop names without vouching for it
    // or does not name at all.
    EXPECT_FALSE(workspace->forceTerminate(1));
    EXPECT_FALSE(workspace->forceTerminate(::getpid()));
    EXPECT_FALSE(workspace->forceTerminate(sleeper));
    EXPECT_EQ(::kill(sleeper, 0), 0);
    desktop.list.push_back(appWindow(2, "sleep", sleeper));
    EXPECT_FALSE(workspace->forceTerminate(sleeper));
    desktop.list.clear();
    EXPECT_FALSE(workspace->forceTerminate(sleeper));
    if (::geteuid() == 0) {
        // Run as root, only what this program started.
        desktop.list = {appWindow(3, "parent", ::getppid())};
        EXPECT_FALSE(workspace->forceTerminate(::getppid()));
    }
    desktop.list = {appWindow(1, "sleep", sleeper)};
    EXPECT_TRUE(workspace->forceTerminate(sleeper));
}

TEST_F(DesktopWindowsWorkspaceTest, OpeningALaunchedApplicationCompletesWithItsFirstWindowOrFailsAfterTheTimeout) {
    LaunchOutcome shown;
    workspace->openApplication(applications / "org.test.Sleeper.desktop", {}, shown.completion());
    ASSERT_EQ(processes.launched.size(), 1u);
    // A window of another application is not the launch's.
    desktop.list = {appWindow(1, "TestEditor", 101)};
    desktop.tell();
    scheduler.runPending();
    desktop.list.push_back(appWindow(2, "org.test.Sleeper", processes.launched.front() + 100000));
    desktop.tell();
    scheduler.runPending();
    auto first = shown.get();
    ASSERT_TRUE(first && first->ok());
    EXPECT_EQ(first->value().bundleIdentifier, "org.test.Sleeper");

    // Another instance that never shows a window fails after the timeout.
    LaunchOutcome never;
    workspace->openApplication(applications / "org.test.Sleeper.desktop",
                               {.activates = true, .createsNewApplicationInstance = true, .arguments = {}},
                               never.completion());
    ASSERT_EQ(processes.launched.size(), 2u);
    scheduler.advance(9.9);
    EXPECT_FALSE(never.arrived());
    scheduler.advance(0.2);
    auto failed = never.get();
    ASSERT_TRUE(failed);
    ASSERT_FALSE(failed->ok());
    EXPECT_EQ(failed->error().description, "The application \u201cSleeper\u201d showed no window within 10 seconds.");
}

} // namespace corvane
