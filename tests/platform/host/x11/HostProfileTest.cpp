// The whole road on an X11 desktop: the window a user focuses decides the profile, and the
// touchpad's next gesture runs that profile's shortcut, typed into the focused window.
#include "HostSwipeSession.h"
#include "TestXWindow.h"

#include "platform/LocalChildProcesses.h"
#include "platform/LocalFiles.h"
#include "platform/ManualScheduler.h"
#include "platform/host/linux/X11Screens.h"
#include "platform/host/linux/X11WindowServer.h"
#include "platform/host/linux/X11Windows.h"
#include "platform/host/linux/X11Workspace.h"
#include "platform/host/linux/XConnection.h"
#include "platform/sim/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace corvane {

TEST(HostProfile, FocusingAWindowOfAnApplicationWithAProfileMakesTheNextGestureUseIt) {
    std::string why;
    auto connection = platform::host::XConnection::open(why);
    if (!connection) GTEST_SKIP() << "no X display: " << why;
    if (!connection->windowManagerName()) GTEST_SKIP() << "no EWMH window manager runs on the X display";

    platform::sim::TemporaryFolder folder;
    std::filesystem::create_directories(folder.path() / "applications");
    std::ofstream(folder.path() / "applications/org.test.Writer.desktop")
        << "[Desktop Entry]\nType=Application\nName=Writer\nExec=test-writer\nStartupWMClass=TestWriter\n";
    auto writer = TestXWindow::open("testwriter", "TestWriter", 900101, why);
    ASSERT_TRUE(writer) << why;
    writer->activate();
    ASSERT_TRUE(writer->waitUntilManaged(true));

    platform::ManualScheduler workspaceQueue(100);
    platform::LocalFiles files(folder.path());
    platform::LocalChildProcesses processes;
    platform::host::X11Windows windows(connection);
    platform::host::X11Workspace workspace({.connection = connection,
                                            .windows = &windows,
                                            .mainQueue = &workspaceQueue,
                                            .files = &files,
                                            .processes = &processes,
                                            .entries = {.folders = {folder.path() / "applications"}}});
    platform::host::X11Screens screens({.connection = connection, .windows = &windows});
    platform::host::X11WindowServer windowServer(windows, screens, [&](std::uint32_t window) {
        return workspace.applicationName(window);
    });
    ASSERT_EQ(workspace.frontmostApplication()->bundleIdentifier, "org.test.Writer");

    HostSwipeSession host({.configuration = R"({"3-swipe-left": {"keys": "ctrl+shift+t"},
                                                "app-profile:org.test.Writer": {},
                                                "app-gesture:org.test.Writer:3-swipe-left": {"keys": "ctrl+shift+e"}})",
                           .workspace = &workspace,
                           .windowServer = &windowServer});
    ASSERT_TRUE(host.ok());
    host.swipe();

    EXPECT_EQ(host.count("gesture: 3-swipe-left"), 1);
    auto keys = writer->takeKeys(6);
    EXPECT_NE(std::find(keys.begin(), keys.end(), "press E Control+Shift"), keys.end())
        << ::testing::PrintToString(keys);
    EXPECT_EQ(std::find(keys.begin(), keys.end(), "press T Control+Shift"), keys.end())
        << ::testing::PrintToString(keys);
}

} // namespace corvane
