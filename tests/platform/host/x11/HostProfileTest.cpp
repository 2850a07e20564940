// The whole road on an X11 desktop: the window a user focuses decides the profile, and the
// touchpad's next gesture runs that profile's shortcut, typed into the focused window.
#include "HostSwipeSession.h"
#include "TestXWindow.h"

#include "Quillmont/model/ConfigurationFile.h"
#include "platform/LocalChildProcesses.h"
#include "platform/LocalFiles.h"
#include "platform/ManualScheduler.h"
#include "platform/host/x11/X11Screens.h"
#include "platform/host/x11/X11WindowServer.h"
#include "platform/host/x11/X11Windows.h"
#include "platform/host/x11/X11Workspace.h"
#include "platform/host/x11/XConnection.h"
#include "platform/sim/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace corvane {

namespace {

// An X11 desktop with one application in front, "org.test.Writer" (its desktop entry and a focused
// window of its own), seen through the host's workspace and window server.
class WriterInFront {
public:
    // False, with why, when the display or its window manager is missing (the test skips).
    bool open(std::string& why) {
        connection_ = platform::host::XConnection::open(why);
        if (!connection_) return false;
        if (!connection_->windowManagerName()) {
            why = "no EWMH window manager runs on the X display";
            return false;
        }
        std::filesystem::create_directories(folder_.path() / "applications");
        std::ofstream(folder_.path() / "applications/org.test.Writer.desktop")
            << "[Desktop Entry]\nType=Application\nName=Writer\nExec=test-writer\nStartupWMClass=TestWriter\n";
        return true;
    }

    // Opens and focuses the writer's window, then the host services that see it.
    void start() {
        std::string why;
        writer_ = TestXWindow::open("testwriter", "TestWriter", 900101, why);
        ASSERT_TRUE(writer_) << why;
        writer_->activate();
        ASSERT_TRUE(writer_->waitUntilManaged(true));

        files_.emplace(folder_.path());
        windows_.emplace(connection_);
        workspace_.emplace(
            platform::host::X11Workspace::Options{.connection = connection_,
                                                  .windows = &*windows_,
                                                  .mainQueue = &workspaceQueue_,
                                                  .files = &*files_,
                                                  .processes = &processes_,
                                                  .entries = {.folders = {folder_.path() / "applications"}}});
        screens_.emplace(platform::host::X11Screens::Options{.connection = connection_, .windows = &*windows_});
        windowServer_.emplace(*windows_, *screens_,
                              [this](std::uint32_t window) { return workspace_->applicationName(window); });
        ASSERT_EQ(workspace_->frontmostApplication()->bundleIdentifier, "org.test.Writer");
    }

    // A swipe session on this desktop with the configuration given.
    HostSwipeSession::Options session(std::string configuration) {
        return {.configuration = std::move(configuration), .workspace = &*workspace_, .windowServer = &*windowServer_};
    }

    TestXWindow& writer() { return *writer_; }

private:
    std::shared_ptr<platform::host::XConnection> connection_;
    platform::sim::TemporaryFolder folder_;
    std::unique_ptr<TestXWindow> writer_;
    platform::ManualScheduler workspaceQueue_{100};
    std::optional<platform::LocalFiles> files_;
    platform::LocalChildProcesses processes_;
    // The workspace reads the windows' list: it goes first.
    std::optional<platform::host::X11Windows> windows_;
    std::optional<platform::host::X11Workspace> workspace_;
    std::optional<platform::host::X11Screens> screens_;
    std::optional<platform::host::X11WindowServer> windowServer_;
};

} // namespace

TEST(HostProfile, FocusingAWindowOfAnApplicationWithAProfileMakesTheNextGestureUseIt) {
    WriterInFront desktop;
    std::string why;
    if (!desktop.open(why)) GTEST_SKIP() << why;
    ASSERT_NO_FATAL_FAILURE(desktop.start());

    HostSwipeSession host(desktop.session(R"({"3-swipe-left": {"keys": "ctrl+shift+t"},
                                             "app-profile:org.test.Writer": {},
                                             "app-gesture:org.test.Writer:3-swipe-left": {"keys": "ctrl+shift+e"}})"));
    ASSERT_TRUE(host.ok());
    host.swipe();

    EXPECT_EQ(host.count("gesture: 3-swipe-left"), 1);
    auto keys = desktop.writer().takeKeys(6);
    EXPECT_NE(std::find(keys.begin(), keys.end(), "press E Control+Shift"), keys.end())
        << ::testing::PrintToString(keys);
    EXPECT_EQ(std::find(keys.begin(), keys.end(), "press T Control+Shift"), keys.end())
        << ::testing::PrintToString(keys);
}

// A fresh home on a Linux desktop: the first launch's Back swipe goes to the browser or file
// manager in front, which has no profile.
TEST(HostProfile, TheFirstLaunchsBackSwipeReachesTheApplicationInFront) {
    WriterInFront desktop;
    std::string why;
    if (!desktop.open(why)) GTEST_SKIP() << why;
    ASSERT_NO_FATAL_FAILURE(desktop.start());

    HostSwipeSession host(desktop.session(std::string(ConfigurationFile::linuxDefaultText)));
    ASSERT_TRUE(host.ok());
    host.swipe();

    EXPECT_EQ(host.count("gesture: 3-swipe-left"), 1);
    auto keys = desktop.writer().takeKeys(4);
    EXPECT_NE(std::find(keys.begin(), keys.end(), "press Left Alt"), keys.end()) << ::testing::PrintToString(keys);
}

} // namespace corvane
