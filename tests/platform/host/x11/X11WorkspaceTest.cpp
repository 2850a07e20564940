// The workspace of an X11 desktop, against Xvfb with a real window manager (openbox, started by
// scripts/with-xvfb) and windows of pretend applications.
#include "TestXWindow.h"

#include "Quillmont/windows/QuitAllWindow.h"
#include "ZadizezIved/Utf8.h"
#include "platform/FilePreferences.h"

#include "platform/LocalChildProcesses.h"
#include "platform/LocalFiles.h"
#include "platform/ManualScheduler.h"
#include "platform/host/x11/X11Workspace.h"
#include "platform/host/x11/XConnection.h"
#include "platform/sim/SimulatedDesktop.h"
#include "platform/sim/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <set>

namespace corvane {

namespace {

using platform::host::X11Workspace;
using platform::host::XConnection;

// What a completion on another thread handed over, waited for with a deadline.
class OpenOutcome {
public:
    // The callback keeps a plain pointer to this object, so the OpenOutcome has to live until the
    // completion has run. A second call would replace the stored outcome. The result is stored and
    // announced under the mutex, because the call may come from another thread.
    X11Workspace::OpenApplicationCompletion completion() {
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
    // Blocks for up to one second and runs neither the X connection nor the scheduler meanwhile. A
    // completion that depends on either has to be awaited with waitFor first. On a timeout the
    // caller gets an error instead of a hang, so the test fails with "no outcome".
    Result<platform::RunningApplication> get() {
        std::unique_lock lock(mutex_);
        done_.wait_for(lock, std::chrono::seconds(1), [this] { return outcome_.has_value(); });
        return outcome_ ? *outcome_ : Result<platform::RunningApplication>(Error{"no outcome"});
    }

private:
    std::mutex mutex_;
    std::condition_variable done_;
    std::optional<Result<platform::RunningApplication>> outcome_;
};

// Each test gets its own connection, temporary folder of desktop entries and workspace. The
// scheduler stands in for the main queue, so work posted there runs when a test pumps it, through
// waitFor, runPending or advance.
class X11WorkspaceTest : public testing::Test {
protected:
    // A skip returns from here with windows and workspace still null; that is harmless because
    // googletest does not run the test body after a skip in SetUp.
    void SetUp() override {
        std::string why;
        connection = XConnection::open(why);
        if (!connection) GTEST_SKIP() << "no X display: " << why;
        if (!connection->windowManagerName()) GTEST_SKIP() << "no EWMH window manager runs on the X display";
        // The StartupWMClass ties the entry to windows of class TestEditor. Name[de] is there to
        // be chosen by the de_DE locale given to the workspace below.
        entry("org.test.Editor.desktop",
              "[Desktop Entry]\nType=Application\nName=Test Editor\nName[de]=Testeditor\nExec=test-editor %U\n"
              "StartupWMClass=TestEditor\n");
        // This entry has no StartupWMClass, and its Name differs from the window's names, so the
        // program name in Exec is what links it to a "testviewer" window. Its subfolder becomes
        // part of the identifier: tools/viewer.desktop is "tools-viewer".
        entry("tools/viewer.desktop", "[Desktop Entry]\nType=Application\nName=Viewer\nExec=/opt/bin/testviewer %F\n");
        windows = std::make_unique<platform::host::X11Windows>(connection);
        // The workspace gets raw pointers to the fixture's members, so these must outlive it. PATH
        // is tested for null first, since building a string from a null pointer is undefined.
        workspace = std::make_unique<X11Workspace>(
            X11Workspace::Options{.connection = connection,
                                  .windows = windows.get(),
                                  .mainQueue = &scheduler,
                                  .files = &files,
                                  .processes = &processes,
                                  .entries = {.folders = {applications}, .locale = "de_DE.UTF-8"},
                                  .executableSearchPath = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin"});
    }

    // The name may contain a subfolder, which is created first because ofstream does not create
    // folders. The stream is a temporary, so the text is flushed and the file closed by the end of
    // the statement.
    void entry(const std::string& name, const std::string& text) {
        std::filesystem::create_directories((applications / name).parent_path());
        std::ofstream(applications / name) << text;
    }

    // Returns once the window manager has taken the window over, and with active set, once it is
    // the active one too. A failure is recorded without stopping the test, so the result can be
    // null and a caller that needs the window should assert it.
    std::unique_ptr<TestXWindow> window(const std::string& instance, const std::string& className, std::int32_t pid,
                                        bool active = false) {
        std::string why;
        auto opened = TestXWindow::open(instance, className, pid, why);
        EXPECT_TRUE(opened) << why;
        if (opened) {
            EXPECT_TRUE(opened->waitUntilManaged(active));
        }
        return opened;
    }

    // Reads the connection's events until the condition holds, 5 s at most.
    template <typename Condition>
    bool waitFor(Condition condition) {
        // The steady clock keeps the deadline unaffected by changes to the system time.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // The condition is tested before the deadline, so one that already holds returns at once,
        // and one met in the last round still counts.
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            connection->waitAndDispatch(0.1);
            // Handling an X event may post work to the main queue. Without this turn the observers
            // would not hear of it and the condition might never come true.
            scheduler.runPending();
        }
        return true;
    }

    // Lists the applications in the workspace's own order and leaves out the test program itself.
    // An application without an identifier shows up as "?" so that a comparison fails visibly.
    std::vector<std::string> identifiers() {
        std::vector<std::string> result;
        for (const auto& app : workspace->runningApplications()) {
            if (app.processIdentifier != ::getpid()) result.push_back(app.bundleIdentifier.value_or("?"));
        }
        return result;
    }

    // Members are destroyed in reverse order: the workspace goes first, then the windows it points
    // to, then processes, files and scheduler, with the connection last. Keep that order when
    // adding a member.
    std::shared_ptr<XConnection> connection;
    platform::sim::TemporaryFolder folder;
    // Initialised from folder, so it must stay declared after it.
    std::filesystem::path applications = folder.path() / "share/applications";
    platform::ManualScheduler scheduler{100};
    platform::LocalFiles files{folder.path()};
    platform::LocalChildProcesses processes;
    std::unique_ptr<platform::host::X11Windows> windows;
    std::unique_ptr<X11Workspace> workspace;
};

} // namespace

TEST_F(X11WorkspaceTest, KnowsApplicationsByTheirDesktopEntriesInTheOrderTheyAppeared) {
    auto editor = window("testeditor", "TestEditor", 900001);
    auto viewer = window("testviewer", "Testviewer", 900002);
    auto other = window("other-tool", "Other-tool", 900003);
    // A second window of process 900001 must neither add an entry nor move the editor from first
    // place: four windows, three applications.
    auto second = window("testeditor", "TestEditor", 900001);

    EXPECT_EQ(identifiers(), (std::vector<std::string>{"org.test.Editor", "tools-viewer", "other-tool"}));
    auto app = workspace->runningApplication(editor->pid());
    ASSERT_TRUE(app);
    EXPECT_EQ(app->name, "Testeditor");
    EXPECT_EQ(app->bundlePath, applications / "org.test.Editor.desktop");
    EXPECT_FALSE(app->isHidden);
    // No desktop entry matches this window, so the application is described by the window's own
    // names.
    EXPECT_EQ(workspace->runningApplication(other->pid())->name, "Other-tool");
    EXPECT_EQ(workspace->applicationPath("tools-viewer"), applications / "tools/viewer.desktop");
    EXPECT_EQ(workspace->bundleIdentifier(applications / "tools/viewer.desktop"), "tools-viewer");

    // A window that closes takes its application along when it was the last one.
    viewer.reset();
    // The closing arrives as an X event, hence the wait. The two that remain keep their order.
    EXPECT_TRUE(waitFor([&] { return identifiers() == std::vector<std::string>{"org.test.Editor", "other-tool"}; }));
}

// An application that quits and starts again often shows its new window under the number its
// old one had (the X server hands a new client the numbers of the one that left): that window
// is the new process's, even when nobody asked in between.
TEST_F(X11WorkspaceTest, ANewWindowUnderAClosedOnesNumberBelongsToItsOwnProcess) {
    auto before = window("testeditor", "TestEditor", 900041);
    ASSERT_TRUE(before);
    // This query also makes the workspace learn the old window and its process, which is the
    // knowledge that must not survive the reuse of the number.
    ASSERT_EQ(identifiers(), std::vector<std::string>{"org.test.Editor"});
    // Number and process are copied now, because the window object is gone after the reset.
    const std::uint32_t number = before->id();
    const std::int32_t oldProcess = before->pid();
    before.reset();
    // The server hands out the lowest free client slot: once it has seen the old client leave
    // (which the relay passes on in its own time), the new one gets its numbers. Nobody asks the
    // workspace meanwhile.
    std::unique_ptr<TestXWindow> after;
    for (int attempt = 0; attempt < 20 && (!after || after->id() != number); ++attempt) {
        // A window that got another number is closed before the next try, so that its client slot
        // does not stay taken.
        after.reset();
        connection->sync();
        after = window("testeditor", "TestEditor", 900042);
        ASSERT_TRUE(after);
    }
    // Without the same number the checks below would prove nothing, so the test stops here.
    ASSERT_EQ(after->id(), number) << "the server gave the new window another number";
    ASSERT_NE(after->pid(), oldProcess);

    EXPECT_FALSE(workspace->runningApplication(oldProcess));
    auto app = workspace->runningApplication(after->pid());
    ASSERT_TRUE(app);
    EXPECT_EQ(app->bundleIdentifier, "org.test.Editor");
    // The window list beneath the workspace must also report the new process for this number.
    auto seen = windows->window(number);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->pid, after->pid());
}

// A class name is whatever bytes its client wrote: the application's identifier made of it is
// valid UTF-8, so that the settings can store it (unticked in the quit-all list).
TEST_F(X11WorkspaceTest, AClassNameThatIsNotUtf8GivesAnIdentifierTheSettingsCanKeep) {
    // The bytes ff and fe occur nowhere in valid UTF-8. The literals are split because a hex
    // escape takes in every hex digit that follows, and the "a" of "app" is one.
    auto odd = window(
        "\xff\xfe"
        "app",
        "\xff\xfe"
        "App",
        900051);
    ASSERT_TRUE(odd);
    auto app = workspace->runningApplication(odd->pid());
    ASSERT_TRUE(app && app->bundleIdentifier);
    // Each of the two bad bytes becomes one replacement character, and the readable rest is kept.
    EXPECT_EQ(*app->bundleIdentifier,
              "\ufffd\ufffd"
              "app");
    EXPECT_TRUE(isValidUtf8(app->name.value_or("")));

    platform::sim::SimulatedDesktop home;
    const auto settings = home.home() / ".config" / "Corvane";
    {
        // The inner scope destroys this object before the settings are opened again, so the
        // identifier read back comes from what was stored and not from memory.
        platform::FilePreferences preferences(home.files(), settings, home.diagnostics());
        QuitAllWindow::setKeptIDs(preferences, {*app->bundleIdentifier});
    }
    platform::FilePreferences reopened(home.files(), settings, home.diagnostics());
    EXPECT_EQ(QuitAllWindow::keptIDs(reopened), std::set<std::string>{*app->bundleIdentifier});
}

TEST_F(X11WorkspaceTest, FollowsTheActiveWindowAndTellsTheObserversOnTheMainQueue) {
    auto editor = window("testeditor", "TestEditor", 900011, true);
    std::vector<std::string> activated;
    // Registered after the editor became active, so that first activation is not expected in the
    // list.
    auto observing = workspace->observeActivation(
        [&](const platform::RunningApplication& app) { activated.push_back(app.bundleIdentifier.value_or("?")); });
    auto other = window("other-tool", "Other-tool", 900012, true);
    EXPECT_TRUE(waitFor([&] { return !activated.empty(); }));
    EXPECT_EQ(activated, std::vector<std::string>{"other-tool"});
    EXPECT_EQ(workspace->frontmostApplication()->processIdentifier, other->pid());

    // Activation through the workspace, as the window manager's pager would ask for it.
    EXPECT_TRUE(workspace->activate(editor->pid(), true));
    // A true result from activate says the request was made; the change itself comes back later as
    // an event, so it has to be awaited.
    EXPECT_TRUE(waitFor([&] { return activated.size() == 2; }));
    EXPECT_EQ(activated.back(), "org.test.Editor");
    EXPECT_EQ(workspace->frontmostApplication()->bundleIdentifier, "org.test.Editor");
    EXPECT_FALSE(workspace->activate(123456789, true));

    observing.cancel();
    other->activate();
    EXPECT_TRUE(waitFor([&] { return workspace->frontmostApplication()->processIdentifier == other->pid(); }));
    // One more round of events and queued work, so that a notice sent despite the cancel would
    // arrive before the count is checked.
    connection->waitAndDispatch(0.1);
    scheduler.runPending();
    EXPECT_EQ(activated.size(), 2u);
}

TEST_F(X11WorkspaceTest, TerminateAsksEachWindowToCloseAndForceTerminateKillsOnlyWhatItMay) {
    auto first = window("testeditor", "TestEditor", 900021);
    auto second = window("testeditor", "TestEditor", 900021);
    // One call by process number reaches both windows. The process numbers are made up, so the
    // request has to travel through the windows.
    EXPECT_TRUE(workspace->terminate(first->pid()));
    EXPECT_TRUE(first->waitForCloseRequest());
    EXPECT_TRUE(second->waitForCloseRequest());
    EXPECT_FALSE(workspace->terminate(123456789));

    // Never a process group, never init, never this program.
    EXPECT_FALSE(workspace->forceTerminate(0));
    // To kill(), 0 means the caller's own process group and -1 every process the caller may
    // signal, so neither can be taken as a process number.
    EXPECT_FALSE(workspace->forceTerminate(-1));
    EXPECT_FALSE(workspace->forceTerminate(1));
    EXPECT_FALSE(workspace->forceTerminate(static_cast<std::int32_t>(::getpid())));
    std::int32_t child = 0;
    std::mutex mutex;
    std::condition_variable ended;
    std::optional<platform::ProcessTermination> termination;
    // The child is started directly and not through the workspace. It sleeps far longer than the
    // wait below, so a timely end can come only from a signal. The callback writes to locals of
    // this test under the mutex.
    auto started = processes.launch({.executable = "/bin/sleep", .arguments = {"30"}},
                                    [&](const platform::ProcessTermination& how) {
                                        std::lock_guard lock(mutex);
                                        termination = how;
                                        ended.notify_all();
                                    });
    ASSERT_TRUE(started.ok());
    child = *started;
    // A process of this user may be killed; run as root, only one the workspace started itself.
    const bool root = ::geteuid() == 0;
    EXPECT_EQ(workspace->forceTerminate(child), !root);
    // As root the workspace refuses, so the test kills the child itself and the checks that follow
    // hold either way.
    if (root) ::kill(child, SIGKILL);
    std::unique_lock lock(mutex);
    ASSERT_TRUE(ended.wait_for(lock, std::chrono::seconds(5), [&] { return termination.has_value(); }));
    EXPECT_EQ(termination->reason, platform::ProcessTermination::Reason::uncaughtSignal);
    // For an uncaught signal the status is the signal's number, and SIGKILL is 9.
    EXPECT_EQ(termination->status, 9);
}

TEST_F(X11WorkspaceTest, OpenApplicationLaunchesTheDesktopEntryAndCompletesWithItsFirstWindow) {
    std::error_code error;
    // The test binary serves as the application too: the entry below starts this same executable
    // with a switch that makes it show a window.
    auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    ASSERT_FALSE(error);
    entry("org.test.Launched.desktop", "[Desktop Entry]\nType=Application\nName=Launched\nExec=\"" + self.string() +
                                           "\" " + TestXWindow::programSwitch("launched", "Launched") +
                                           " %U\nStartupWMClass=Launched\nPath=/\n");
    OpenOutcome outcome;
    workspace->openApplication(applications / "org.test.Launched.desktop", {}, outcome.completion());
    EXPECT_TRUE(waitFor([&] { return outcome.arrived(); }));
    auto opened = outcome.get();
    ASSERT_TRUE(opened.ok()) << opened.error().description;
    EXPECT_EQ(opened->bundleIdentifier, "org.test.Launched");
    EXPECT_EQ(opened->name, "Launched");
    EXPECT_GT(opened->processIdentifier, 0);

    // Opening it again activates the running one.
    OpenOutcome again;
    workspace->openApplication(applications / "org.test.Launched.desktop", {}, again.completion());
    // No events are pumped here, so the outcome has to come within get's one second. The same
    // process number shows that no second copy was started.
    EXPECT_EQ(again.get()->processIdentifier, opened->processIdentifier);

    // Asked to close, the window goes and its program ends.
    EXPECT_TRUE(workspace->terminate(opened->processIdentifier));
    EXPECT_TRUE(waitFor([&] { return !workspace->runningApplication(opened->processIdentifier); }));
}

TEST_F(X11WorkspaceTest, OpenApplicationReportsAProgramThatFailsOrNeverShowsAWindow) {
    entry("failing.desktop", "[Desktop Entry]\nType=Application\nName=Failing\nExec=false\n");
    // The program runs for two real seconds, while the time limit is counted on the manual clock,
    // so the limit is reached before the program ends.
    entry("silent.desktop", "[Desktop Entry]\nType=Application\nName=Silent\nExec=sleep 2\n");
    entry("missing.desktop", "[Desktop Entry]\nType=Application\nName=Missing\nExec=no-such-program-here\n");

    OpenOutcome failing;
    workspace->openApplication(applications / "failing.desktop", {}, failing.completion());
    EXPECT_TRUE(waitFor([&] { return failing.arrived(); }));
    EXPECT_EQ(failing.get().error().description,
              "The application \u201cFailing\u201d quit before it showed a window (exit 1).");

    OpenOutcome silent;
    workspace->openApplication(applications / "silent.desktop", {}, silent.completion());
    // 9.9 seconds is just short of the limit of 10, and the further 0.1 reaches it. Both steps
    // take almost no real time.
    scheduler.advance(9.9);
    EXPECT_FALSE(silent.arrived());
    scheduler.advance(0.1);
    EXPECT_EQ(silent.get().error().description,
              "The application \u201cSilent\u201d showed no window within 10 seconds.");

    OpenOutcome missing;
    workspace->openApplication(applications / "missing.desktop", {}, missing.completion());
    EXPECT_FALSE(missing.get().ok());
    OpenOutcome unknown;
    workspace->openApplication(folder.path() / "nothing.desktop", {}, unknown.completion());
    // There is no entry to take a name from, so the message uses the file's name.
    EXPECT_EQ(unknown.get().error().description, "The application \u201cnothing.desktop\u201d can\u2019t be opened.");
}

TEST(X11WorkspaceSettings, MacSettingsPanesMapToTheTouchpadModuleOrToNothing) {
    auto with = [](std::set<std::string> programs) {
        // Stands in for the search for installed programs. The set is captured by value because
        // the returned function outlives the parameter.
        return [programs](const std::string& name) { return programs.contains(name); };
    };
    const std::string trackpad = "x-apple.systempreferences:com.apple.Trackpad-Settings.extension";
    EXPECT_EQ(X11Workspace::settingsCommand(trackpad, with({"gnome-control-center"})),
              (std::vector<std::string>{"gnome-control-center", "mouse"}));
    // Two of the programs are present, and systemsettings is preferred to xfce4-mouse-settings.
    EXPECT_EQ(X11Workspace::settingsCommand(
                  "x-apple.systempreferences:com.apple.Accessibility-Settings.extension?PointerControl",
                  with({"systemsettings", "xfce4-mouse-settings"})),
              (std::vector<std::string>{"systemsettings", "kcm_touchpad"}));
    EXPECT_EQ(X11Workspace::settingsCommand(trackpad, with({})), std::nullopt);
    // A usable settings program is present, yet the privacy pane has no touchpad counterpart, so
    // the answer is nothing and not some default page.
    EXPECT_EQ(
        X11Workspace::settingsCommand("x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility",
                                      with({"gnome-control-center"})),
        std::nullopt);
}

} // namespace corvane
