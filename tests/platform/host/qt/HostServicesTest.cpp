/*
 * Exercises the Qt-hosted services by running them: a scheduler that hands work to Qt's event
 * loop, the conversion of screen geometry, and the bundle of services built over a home folder.
 * Tests that build a bundle pass a fresh temporary folder as home and a lookup function in place
 * of the process environment, so the test decides which variables the host sees. Settings go in
 * through the bundle's services and are then looked for on disk. Scheduled callbacks run only
 * while a test lets the event loop deliver them.
 */
#include "Quillmont/actions/Store.h"
#include "Quillmont/input/GesturePipeline.h"
#include "Quillmont/model/ConfigurationFile.h"
#include "platform/Defaults.h"
#include "platform/Files.h"
#include "platform/LoginItem.h"
#include "platform/Preferences.h"
#include "platform/ScreenRecordingAccess.h"
#include "platform/host/HostServices.h"
#include "platform/sim/TemporaryFolder.h"
#include "support/QtApplication.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>
#include <vector>

namespace corvane {

namespace {

class HostServicesTest : public testing::Test {
protected:
    void SetUp() override { ensureQtApplication(); }
};

} // namespace

TEST_F(HostServicesTest, ThreadedPostsRunOnTheEventLoopInOrder) {
    platform::host::HostScheduler scheduler;
    std::vector<int> ran;
    std::thread other([&] {
        for (int i = 0; i < 3; ++i) {
            // The counter is captured by value because the closure runs after the loop and its
            // thread have ended. The vector needs no lock: closures are only queued here and touch
            // it later, on the thread that delivers the events.
            scheduler.post([&ran, i] { ran.push_back(i); });
        }
    });
    // Joining before the fourth post fixes the order: 0, 1 and 2 are queued before 3 is added, so
    // the expected sequence does not depend on thread timing.
    other.join();
    scheduler.post([&] { ran.push_back(3); });
    // A scheduler that ran a post from the loop's own thread inline would already have put 3 here.
    EXPECT_TRUE(ran.empty());
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(HostServicesTest, DueWorkRunsUnlessCancelled) {
    platform::host::HostScheduler scheduler;
    int ran = 0;
    scheduler.after(0, [&] { ++ran; });
    // Adding 10 rather than 1 tells the callbacks apart: a total of 1 means only the kept one ran,
    // 11 that cancelling had no effect.
    auto cancelled = scheduler.after(0, [&] { ran += 10; });
    cancelled.cancel();
    // A delay of zero still needs a turn of the loop. The passes are capped at 20 so that work
    // that never comes due fails the check below instead of hanging.
    for (int i = 0; i < 20 && ran == 0; ++i) {
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(ran, 1);
    double first = scheduler.uptime();
    // Equal readings are accepted, since both calls may fall within one clock tick; only a step
    // backwards fails.
    EXPECT_GE(scheduler.uptime(), first);
    EXPECT_GT(first, 0);
}

TEST(QtScreens, ConvertsToBottomLeftOriginOfThePrimaryScreen) {
    QRect primary(0, 0, 1440, 900);
    auto main = platform::host::QtScreens::convert(primary, QRect(0, 25, 1440, 875), primary, "Built-in");
    // Qt measures y downwards from the top, the result upwards from the primary screen's bottom,
    // so y becomes 900 - (y + height). The usable area gives 900 - (25 + 875) = 0, which leaves
    // the 25 rows at the top outside it.
    EXPECT_EQ(main.frame, Rect(0, 0, 1440, 900));
    EXPECT_EQ(main.visibleFrame, Rect(0, 0, 1440, 875));
    auto right = platform::host::QtScreens::convert(QRect(1440, 0, 1920, 1080), QRect(1440, 0, 1920, 1080), primary,
                                                    "DELL");
    // A taller screen aligned at the top reaches below the primary one: 900 - (0 + 1080) = -180.
    EXPECT_EQ(right.frame, Rect(1440, -180, 1920, 1080));
    auto above = platform::host::QtScreens::convert(QRect(0, -1080, 1920, 1080), QRect(0, -1080, 1920, 1080), primary,
                                                    "LG");
    // A screen above ends where the primary begins: 900 - (-1080 + 1080) = 900, the primary's
    // height.
    EXPECT_EQ(above.frame, Rect(0, 900, 1920, 1080));
    // The number follows from the name alone, so it can be worked out again without the screen's
    // geometry.
    EXPECT_EQ(main.displayID, platform::host::QtScreens::displayNumber("Built-in"));
    EXPECT_NE(main.displayID, right.displayID);
}

namespace {

// Reports each variable as unset, so the host falls back to its defaults under the given home
// folder whatever the test machine has set.
const char* noVariables(const char*) { return nullptr; }

} // namespace

TEST_F(HostServicesTest, BundleIsCompleteAndKeepsDefaultsUnderTheHomeFolder) {
    platform::sim::TemporaryFolder home;
    {
        // The inner scope ends this host before the second one is built, so the 0.2 read back at
        // the end must come from the file and not from this host's memory.
        platform::host::HostServices host(home.path(), noVariables);
        auto services = host.services();
        EXPECT_EQ(services.requireFiles().homeDirectory(), home.path());
        services.requirePreferences().standard().set("swipeDistance", 0.2);
        EXPECT_FALSE(services.requireScreens().screens().empty());
        (void)services.requireWorkspace();
        (void)services.requireAccessibility();
        (void)services.requireWindowServer();
        (void)services.requireMultitouch();
        (void)services.requireDiagnostics();
        (void)services.requireEvents();
        // Finger snaps need a sound classifier, which this machine does not have.
        EXPECT_EQ(services.microphone, nullptr);
        // Without a display no other program's window can be pictured: the one permission
        // behind screenshots and live copies is never granted, and asking shows nothing.
        EXPECT_FALSE(services.requireScreenRecordingAccess().preflightAccess());
        EXPECT_FALSE(services.requireScreenRecordingAccess().requestAccess());
        // Child processes are this machine's own.
        EXPECT_NE(&services.requireProcesses(), &host.desktop().processes());
    }
    EXPECT_TRUE(std::filesystem::exists(home.path() / ".config" / "Corvane" / "local.quillmont.Corvane.json"));
    platform::host::HostServices again(home.path(), noVariables);
    EXPECT_EQ(again.services().requirePreferences().standard().doubleValue("swipeDistance"), 0.2);
}

TEST_F(HostServicesTest, TheProgramsFilesFollowTheXdgBaseDirectories) {
    platform::sim::TemporaryFolder home;
    // Held in a named string because the lookup below hands out its c_str(), which has to stay
    // valid while the host may still ask.
    const std::string config = (home.path() / "settings").string();
    platform::host::HostServices host(home.path(), [&config](const char* name) -> const char* {
        // The string_view makes this a comparison of text; comparing the two pointers would
        // compare addresses.
        return std::string_view(name) == "XDG_CONFIG_HOME" ? config.c_str() : nullptr;
    });
    auto services = host.services();
    const auto& files = services.requireFiles();
    EXPECT_EQ(files.folder(platform::Files::Folder::applicationSupport), home.path() / "settings");
    // Logs and caches have variables of their own, which the lookup reports as unset, so they stay
    // under home although the configuration folder has moved.
    EXPECT_EQ(files.folder(platform::Files::Folder::logs), home.path() / ".local/state");
    EXPECT_EQ(files.folder(platform::Files::Folder::caches), home.path() / ".cache");
    services.requirePreferences().standard().set("swipeDistance", 0.3);
    EXPECT_TRUE(std::filesystem::exists(home.path() / "settings" / "Corvane" / "local.quillmont.Corvane.json"));
    EXPECT_FALSE(std::filesystem::exists(home.path() / "Library"));
    // The trackpads, their registry and key posting are the host's, not the simulated desktop's.
    EXPECT_NE(&services.requireMultitouch(), &host.desktop().multitouch());
    EXPECT_NE(&services.requireRegistry(), &host.desktop().registry());
    EXPECT_NE(&services.requireEvents(), &host.desktop().events());
    // The login item is an autostart entry that starts the running program.
    auto& loginItem = services.requireLoginItem();
    EXPECT_NE(&loginItem, &host.desktop().loginItem());
    // Asserted, since the status and the file checked next mean nothing if registering failed. The
    // entry goes to autostart under XDG_CONFIG_HOME, here the settings folder.
    ASSERT_TRUE(loginItem.registerItem());
    EXPECT_EQ(loginItem.status(), platform::LoginItemStatus::enabled);
    EXPECT_TRUE(std::filesystem::exists(home.path() / "settings" / "autostart" / "corvane.desktop"));
    ASSERT_TRUE(loginItem.unregisterItem());
    EXPECT_EQ(loginItem.status(), platform::LoginItemStatus::notRegistered);
}

TEST_F(HostServicesTest, KeysArePostedByTheRouteTheSessionOffersAndNeverByXTestUnannounced) {
    using platform::host::EventPostingRoute;
    struct Session {
        const char* name;
        std::map<std::string, std::string> variables;
        EventPostingRoute route;
    };
    // No compositor answers at this name, and no X server at this display.
    const std::vector<Session> sessions{
        {"a Wayland session whose compositor cannot be reached",
         {{"WAYLAND_DISPLAY", "corvane-no-such-display"}, {"XDG_SESSION_TYPE", "wayland"}},
         EventPostingRoute::none},
        {"the same with XWayland",
         {{"WAYLAND_DISPLAY", "corvane-no-such-display"}, {"DISPLAY", ":4711"}},
         EventPostingRoute::xtestOnXWayland},
        {"an X11 session", {{"DISPLAY", ":4711"}, {"XDG_SESSION_TYPE", "x11"}}, EventPostingRoute::xtest},
    };
    for (const auto& session : sessions) {
        platform::sim::TemporaryFolder home;
        // The returned pointers lead into strings owned by the sessions vector, which outlives
        // each host built in the loop.
        platform::host::HostServices host(home.path(), [&session](const char* name) -> const char* {
            auto found = session.variables.find(name);
            return found == session.variables.end() ? nullptr : found->second.c_str();
        });
        // The route follows from the variables, not from whether a server answers: DISPLAY beside
        // WAYLAND_DISPLAY gives xtestOnXWayland, DISPLAY in an x11 session gives xtest, and an
        // unreachable compositor without DISPLAY gives none. Whether posting works is asked
        // separately below.
        EXPECT_EQ(host.postingRoute(), session.route) << session.name;
        auto& events = host.services().requireEvents();
        EXPECT_NE(&events, &host.desktop().events()) << session.name;
        // Nothing can post here: each action that needs posting is told so.
        EXPECT_FALSE(events.preflightPostEventAccess()) << session.name;
    }
}

TEST_F(HostServicesTest, AFirstLaunchOnThisDesktopWritesTheLinuxAssignments) {
    platform::sim::TemporaryFolder home;
    platform::host::HostServices host(home.path(), noVariables);
    auto services = host.services();
    EXPECT_EQ(services.requireSystemInfo().desktopFamily(), platform::DesktopFamily::linuxDesktop);
    GesturePipeline pipeline;
    Store store(services, pipeline);
    // The home folder holds no configuration yet, so this reload has to write the default text for
    // the desktop family before there is anything to load.
    store.reload();
    EXPECT_EQ(store.configURL(), home.path() / ".config" / "Quillmont" / "config.json");
    auto written = services.requireFiles().read(store.configURL());
    ASSERT_TRUE(written);
    EXPECT_EQ(*written, ConfigurationFile::linuxDefaultText);
    // The parsed actions are checked apart from the text, so default text that is written but not
    // loaded also fails.
    EXPECT_EQ(store.actions().at("3-swipe-left").keys, "opt+left");
    EXPECT_EQ(store.actions().at("4-tap").preset, ActionKind::showHideDesktop);
}

} // namespace corvane
