/*
 * Exercises the simulated desktop's workspace: opening applications, URLs and paths, quitting
 * applications, and finding this program and the desktop's ports. Requests change the simulated
 * state at once, so tests read the frontmost application or a return value straight after a call.
 * Completions of openApplication() arrive only once the desktop's scheduler runs pending work, so
 * outcomes are checked after runPending(). The desktop also logs requests as effects, refused ones
 * included, and several tests count them.
 */
#include "platform/Services.h"
#include "platform/sim/SimulatedDesktop.h"

#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace corvane {

using platform::OpenConfiguration;
using platform::RunningApplication;
using platform::sim::SimulatedDesktop;
using platform::sim::SimulatedWorkspace;

namespace {

// Gathers what openApplication() reports. Safari is installed but not started here, so a test
// begins with no frontmost application. Outcomes are kept in arrival order, which the tests match
// by index to the order of their calls.
class SimulatedWorkspaceThreaded : public testing::Test {
protected:
    SimulatedDesktop desktop;
    // Refers into desktop, so it must stay declared after it: members are initialised in
    // declaration order.
    SimulatedWorkspace& workspace = desktop.workspace();
    // Guards outcomes and completedOnTestThread inside the completion, which is expected to run on
    // a thread other than the test's.
    std::mutex mutex;
    std::vector<Result<RunningApplication>> outcomes;
    // Once true it stays true, so a single completion on the test's thread is enough to show up.
    bool completedOnTestThread = false;

    SimulatedWorkspaceThreaded() { desktop.installApplication("/Applications/Safari.app", "com.apple.Safari"); }

    platform::Workspace::OpenApplicationCompletion completion() {
        // Taken when the completion is made, on the test's thread; inside the lambda the same call
        // would name whichever thread runs it.
        auto test = std::this_thread::get_id();
        return [this, test](Result<RunningApplication> outcome) {
            std::lock_guard guard(mutex);
            completedOnTestThread = completedOnTestThread || std::this_thread::get_id() == test;
            outcomes.push_back(std::move(outcome));
        };
    }
};

} // namespace

TEST_F(SimulatedWorkspaceThreaded, OpeningAnInstalledApplicationLaunchesItAndActivatesIt) {
    workspace.openApplication("/Applications/Safari.app", OpenConfiguration{}, completion());
    auto frontmost = workspace.frontmostApplication();
    // Stops the test here if nothing is frontmost, since the lines below dereference the optional.
    ASSERT_TRUE(frontmost);
    EXPECT_EQ(frontmost->bundleIdentifier, "com.apple.Safari");
    EXPECT_EQ(frontmost->name, "Safari");
    EXPECT_TRUE(outcomes.empty()) << "the completion comes after the main queue turns";

    desktop.scheduler().runPending();
    ASSERT_EQ(outcomes.size(), 1u);
    ASSERT_TRUE(outcomes[0].ok());
    EXPECT_EQ(outcomes[0]->processIdentifier, frontmost->processIdentifier);
    EXPECT_FALSE(completedOnTestThread);

    // Opened again it is the same application; a new instance is another process.
    workspace.openApplication("/Applications/Safari.app", OpenConfiguration{}, completion());
    // This one asks for a new instance without activation, unlike the default configuration above.
    workspace.openApplication("/Applications/Safari.app", OpenConfiguration{false, true, {"--private"}}, completion());
    desktop.scheduler().runPending();
    ASSERT_EQ(outcomes.size(), 3u);
    EXPECT_EQ(outcomes[1]->processIdentifier, frontmost->processIdentifier);
    EXPECT_NE(outcomes[2]->processIdentifier, frontmost->processIdentifier);
    EXPECT_EQ(workspace.frontmostApplication()->processIdentifier, frontmost->processIdentifier)
        << "an application opened without activating stays behind";
    // Three opens leave two processes: the first and second share one, the third has its own.
    EXPECT_EQ(workspace.applicationsWithBundleIdentifier("com.apple.Safari").size(), 2u);
}

TEST_F(SimulatedWorkspaceThreaded, OpeningFailsForUnknownBundlesAndInjectedFailures) {
    workspace.openApplication("/Applications/Missing.app", OpenConfiguration{}, completion());
    // The failure is set for an installed bundle and before the open, so the second outcome comes
    // from the injected message and not from a missing file.
    workspace.failOpening("/Applications/Safari.app", "The application \u201cSafari\u201d is damaged.");
    workspace.openApplication("/Applications/Safari.app", OpenConfiguration{}, completion());
    desktop.scheduler().runPending();

    ASSERT_EQ(outcomes.size(), 2u);
    ASSERT_FALSE(outcomes[0].ok());
    EXPECT_EQ(outcomes[0].error().description,
              "The file \u201cMissing.app\u201d couldn\u2019t be opened because there is no such file.");
    ASSERT_FALSE(outcomes[1].ok());
    EXPECT_EQ(outcomes[1].error().description, "The application \u201cSafari\u201d is damaged.");
    EXPECT_FALSE(workspace.frontmostApplication());
    // Both attempts are logged although neither launched anything.
    EXPECT_EQ(desktop.effects().of<platform::sim::OpenedApplicationEffect>().size(), 2u);
}

TEST(SimulatedWorkspace, URLsOpenTheApplicationOfTheirScheme) {
    SimulatedDesktop desktop;
    SimulatedWorkspace& workspace = desktop.workspace();
    const std::string pane = "x-apple.systempreferences:com.apple.Accessibility-Settings.extension?PointerControl";
    EXPECT_FALSE(workspace.openURL(pane)) << "System Settings is not installed yet";

    desktop.installApplication("/System/Applications/System Settings.app", "com.apple.systempreferences");
    EXPECT_TRUE(workspace.openURL(pane));
    EXPECT_EQ(workspace.frontmostApplication()->bundleIdentifier, "com.apple.systempreferences");
    EXPECT_FALSE(workspace.openURL("unknown-scheme:thing"));
    workspace.refuseURLScheme("x-apple.systempreferences");
    EXPECT_FALSE(workspace.openURL(pane));
    // One effect for each openURL() call: before installation, opened, unknown scheme and refused
    // scheme. Only the second returned true, so the log counts attempts, not successes.
    EXPECT_EQ(desktop.effects().of<platform::sim::OpenedURLEffect>().size(), 4u);
}

TEST(SimulatedWorkspace, OpeningPathsLaunchesBundlesAndAcceptsExistingFolders) {
    SimulatedDesktop desktop;
    SimulatedWorkspace& workspace = desktop.workspace();
    desktop.installApplication("/System/Applications/Siri.app", "com.apple.Siri");

    EXPECT_TRUE(workspace.open("/System/Applications/Siri.app"));
    EXPECT_EQ(workspace.frontmostApplication()->bundleIdentifier, "com.apple.Siri");
    // The home folder is no application bundle; that it exists is enough for open() to succeed,
    // while the absent path below fails.
    EXPECT_TRUE(workspace.open(desktop.home()));
    EXPECT_FALSE(workspace.open(desktop.home() / "nothing here"));
}

TEST(SimulatedWorkspace, QuitRequestsEndApplicationsUnlessRefused) {
    SimulatedDesktop desktop;
    SimulatedWorkspace& workspace = desktop.workspace();
    // The reference is used again after the application has quit, so the desktop must keep the
    // object alive when it ends.
    auto& notes = desktop.addApplication(SimulatedDesktop::ApplicationSpec("com.apple.Notes", "Notes"));
    auto& pages = desktop.addApplication(SimulatedDesktop::ApplicationSpec("com.apple.Pages", "Pages"));
    // Has to come before the terminate() call for Pages, which would otherwise end it.
    workspace.refuseTermination(pages.processIdentifier());

    EXPECT_TRUE(workspace.terminate(notes.processIdentifier()));
    EXPECT_FALSE(notes.isRunning());
    EXPECT_FALSE(workspace.terminate(notes.processIdentifier())) << "it no longer runs";
    EXPECT_FALSE(workspace.terminate(pages.processIdentifier()));
    EXPECT_TRUE(pages.isRunning());

    auto requests = desktop.effects().of<platform::sim::TerminationRequestEffect>();
    // The three requests in order are Notes while running, Notes after it ended, and Pages. The
    // log thus holds even a request for a process that no longer runs.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_TRUE(requests[0].accepted);
    EXPECT_FALSE(requests[2].accepted);
    EXPECT_EQ(requests[2].bundleIdentifier, "com.apple.Pages");
}

TEST(SimulatedWorkspace, KnowsThisProgramAsARunningApplication) {
    SimulatedDesktop desktop;
    auto self = desktop.workspace().currentApplication();
    ASSERT_TRUE(self);
    EXPECT_EQ(self->processIdentifier, desktop.thisApplication().processIdentifier());
    EXPECT_EQ(self->bundleIdentifier, desktop.thisApplication().bundleIdentifier());
}

TEST(SimulatedDesktopServices, TheBundleCarriesEveryPortOfTheDesktop) {
    SimulatedDesktop desktop;
    platform::Services services = desktop.services();
    // Addresses are compared, so each service must be the desktop's own object; an equal copy
    // would fail.
    EXPECT_EQ(&services.requireEvents(), &desktop.events());
    EXPECT_EQ(&services.requireInputMonitoring(), &desktop.inputMonitoring());
    EXPECT_EQ(&services.requireDock(), &desktop.dock());
    EXPECT_EQ(&services.requirePower(), &desktop.power());
    EXPECT_EQ(&services.requireHaptics(), &desktop.haptics());
    EXPECT_EQ(&services.requireProcesses(), &desktop.processes());
    EXPECT_EQ(&services.requireRegistry(), &desktop.registry());
    EXPECT_EQ(&services.requireSystemInfo(), &desktop.systemInfo());
    EXPECT_EQ(&services.requireMicrophone(), &desktop.microphone());
    EXPECT_EQ(&services.requireWorkspace(), &desktop.workspace());
}

} // namespace corvane
