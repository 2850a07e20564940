/*
 * Checks a workspace that keeps the application list and the frontmost application it has read, so
 * that repeated questions do not reach the workspace behind it. Calls go from ListingWorkspace
 * through CountingWorkspace, which counts those that get through, to the simulated desktop. What
 * is kept is read anew once the window server tells of a change or this program asks for an
 * activation. Without change notifications nothing is kept.
 */
#include "platform/ListingWorkspace.h"
#include "platform/sim/SimulatedDesktop.h"
#include "support/CountingWorkspace.h"
#include "support/TellingWindowServer.h"

#include <gtest/gtest.h>

namespace corvane {

namespace {

// Notes (in front) and Safari, each with a window; the window server tells of changes.
struct ListingScene {
    ListingScene() {
        desktop.makeFrontmost(notes);
        desktop.scheduler().runPending();
    }

    // Declared first because the members below wrap its workspace and window server. Both
    // applications are added before the constructor's body runs, so it can already bring Notes to
    // the front.
    platform::sim::SimulatedDesktop desktop;
    CountingWorkspace counted{desktop.workspace()};
    TellingWindowServer server{desktop.windowServer()};
    platform::ListingWorkspace workspace{counted, server};
    platform::sim::SimulatedApplication& safari = desktop.addApplication({"com.apple.Safari", "Safari"});
    platform::sim::SimulatedApplication& notes = desktop.addApplication({"com.apple.Notes", "Notes"});
};

} // namespace

TEST(ListingWorkspaceTest, ListsOnceUntilTheWindowServerTellsOfAChange) {
    ListingScene scene;
    ASSERT_TRUE(scene.workspace.keepsListings());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(scene.workspace.runningApplications().size(), scene.desktop.workspace().runningApplications().size());
        EXPECT_EQ(scene.workspace.frontmostApplication()->bundleIdentifier, "com.apple.Notes");
        EXPECT_EQ(scene.workspace.runningApplication(scene.safari.processIdentifier())->bundleIdentifier,
                  "com.apple.Safari");
    }
    // Three rounds cost one listing and one frontmost read. The lookups by process identifier are
    // answered from the kept list, so none gets through.
    EXPECT_EQ(scene.counted.listings(), 1);
    EXPECT_EQ(scene.counted.frontmostReads(), 1);
    EXPECT_EQ(scene.counted.lookups(), 0);

    // Safari comes forward and Notes quits; told, the next calls see it.
    scene.desktop.makeFrontmost(scene.safari);
    scene.notes.terminate();
    // The desktop has already changed, but nobody has told the workspace, so it still gives the
    // kept answer.
    EXPECT_EQ(scene.workspace.frontmostApplication()->bundleIdentifier, "com.apple.Notes");
    scene.server.tell();
    EXPECT_EQ(scene.workspace.frontmostApplication()->bundleIdentifier, "com.apple.Safari");
    EXPECT_FALSE(scene.workspace.runningApplication(scene.notes.processIdentifier()));
    EXPECT_EQ(scene.counted.listings(), 2);
    EXPECT_EQ(scene.counted.frontmostReads(), 2);
}

TEST(ListingWorkspaceTest, ARequestOfThisProgramListsAgain) {
    ListingScene scene;
    EXPECT_EQ(scene.workspace.frontmostApplication()->bundleIdentifier, "com.apple.Notes");
    EXPECT_TRUE(scene.workspace.activate(scene.safari.processIdentifier(), true));
    // No tell() comes before this: the activation request alone has to make the kept frontmost
    // application stale.
    EXPECT_EQ(scene.workspace.frontmostApplication()->bundleIdentifier, "com.apple.Safari");
    EXPECT_EQ(scene.counted.frontmostReads(), 2);
}

TEST(ListingWorkspaceTest, WithoutChangeNotificationsEveryCallGoesThrough) {
    platform::sim::SimulatedDesktop desktop;
    CountingWorkspace counted{desktop.workspace()};
    platform::ListingWorkspace workspace{counted, desktop.windowServer()};
    EXPECT_FALSE(workspace.keepsListings());
    (void)workspace.runningApplications();
    (void)workspace.runningApplications();
    (void)workspace.frontmostApplication();
    (void)workspace.runningApplication(1);
    EXPECT_EQ(counted.listings(), 2);
    EXPECT_EQ(counted.frontmostReads(), 1);
    EXPECT_EQ(counted.lookups(), 1);
}

} // namespace corvane
