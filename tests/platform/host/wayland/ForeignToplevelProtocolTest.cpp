// The foreign-toplevel route against a compositor of the tests' own, which says exactly what the
// test wants, when it wants (news without "done", odd states, an older protocol, the end of the
// list), and answers minimise requests, which sway leaves unanswered.
#include "DesktopWindowsNews.h"
#include "ForeignToplevelCompositor.h"

#include "platform/host/wayland/ForeignToplevelWindows.h"
#include "platform/host/wayland/WaylandConnection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace corvane {

namespace {

using platform::DesktopWindow;
using platform::DesktopWindows;
using platform::host::ForeignToplevelWindows;
using platform::host::WaylandConnection;
using test::ForeignToplevelCompositor;

// Holds the three layers of a test: the compositor, the connection to its socket, and the route
// that reads the window list from that connection. A test sends news on the compositor's side,
// then has the connection read before it looks at the route.
class ForeignToplevelProtocolTest : public testing::Test {
protected:
    // Starts the compositor offering the list at `version`, and the route on a connection to it.
    void start(std::uint32_t version = 3) {
        if (!std::getenv("XDG_RUNTIME_DIR")) GTEST_SKIP() << "no XDG_RUNTIME_DIR for the compositor's socket";
        compositor = std::make_unique<ForeignToplevelCompositor>(version);
        ASSERT_FALSE(compositor->socketName().empty());
        std::string why;
        connection = WaylandConnection::open(why, compositor->socketName());
        ASSERT_TRUE(connection) << why;
        route = std::make_unique<ForeignToplevelWindows>(connection);
        ASSERT_TRUE(route->available()) << route->unavailableReason();
        // Waits until the compositor has handled what the route sent while it was made, so a test
        // begins with the list already bound.
        ASSERT_TRUE(connection->roundtrip(5));
    }

    void TearDown() override {
        // The order matters: the route uses the connection, and the connection talks to the
        // compositor, so what is used goes after its user. Resetting an empty pointer does
        // nothing, so a call before start() is fine.
        route.reset();
        connection.reset();
        compositor.reset();
    }

    // Reads news from the connection until `done` holds, at most 5 seconds; the result says
    // whether it came to hold.
    bool until(const std::function<bool()>& done) { return test::readNewsUntil(*connection, done, 5); }

    // Everything the compositor sent so far, handled.
    void settle() { ASSERT_TRUE(connection->roundtrip(5)); }

    // Gives a copy of the window as it is listed now. Later news does not change that copy, so the
    // waits ask for it again at each try.
    std::optional<DesktopWindow> listed(const std::string& appId) { return test::windowWithAppId(*route, appId); }

    std::unique_ptr<ForeignToplevelCompositor> compositor;
    std::shared_ptr<WaylandConnection> connection;
    std::unique_ptr<ForeignToplevelWindows> route;
};

// A row of the version test: the version the compositor offers, and whether full screen has to
// work with it.
struct OfferedVersion {
    std::uint32_t offered;
    bool fullScreen;
};

} // namespace

TEST_F(ForeignToplevelProtocolTest, MinimiseRequestsShowInTheStateAndActivatingShowsAMinimisedWindowFirst) {
    start();
    compositor->open("org.example.Editor", "Notes", {ForeignToplevelCompositor::activated});
    ASSERT_TRUE(until([&] { return listed("org.example.Editor").has_value(); }));
    const std::uint32_t id = listed("org.example.Editor")->id;
    EXPECT_EQ(listed("org.example.Editor")->output, "FAKE-1");

    ASSERT_TRUE(route->setMinimized(id, true));
    // setMinimized returning true means no more than that the request was made. The list changes
    // when the compositor sends the window's next state, which is why this waits.
    EXPECT_TRUE(until([&] { return listed("org.example.Editor")->minimized; }));
    ASSERT_TRUE(route->activate(id));
    EXPECT_TRUE(until([&] {
        auto window = listed("org.example.Editor");
        return !window->minimized && window->focused;
    }));
    // The single activate() accounts for two of these three requests, with unset_minimized ahead
    // of activate because the window was minimised. The 1 is the compositor's number for its first
    // window, not the route's id.
    EXPECT_EQ(compositor->requests(), (std::vector<std::string>{"set_minimized 1", "unset_minimized 1", "activate 1"}));
    ASSERT_TRUE(route->setMinimized(id, true));
    ASSERT_TRUE(route->setMinimized(id, false));
    // Three requests were logged before and two have followed, hence 5. Nothing waits between
    // those two, so this also covers requests sent back to back.
    EXPECT_TRUE(until([&] { return compositor->requests().size() == 5; }));
    EXPECT_EQ(compositor->requests().back(), "unset_minimized 1");
    EXPECT_FALSE(listed("org.example.Editor")->minimized);
}

TEST_F(ForeignToplevelProtocolTest, NewsApplyOnlyOnceTheCompositorSaysTheyAreDone) {
    start();
    int heard = 0;
    auto subscription = route->observeChanges([&heard] { ++heard; });
    const int window = compositor->open("org.example.Editor", "Notes");
    ASSERT_TRUE(until([&] { return listed("org.example.Editor").has_value(); }));
    // The title, app id, output and states that open() sends end in one "done", so they count as
    // one change.
    EXPECT_EQ(heard, 1);

    compositor->sendTitle(window, "Notes — changed", false);
    compositor->sendStates(window, {ForeignToplevelCompositor::maximized}, false);
    // Without this roundtrip the old title could simply mean that the news had not arrived yet.
    // After it the news has been read, so the checks below show that the route holds it back.
    settle();
    EXPECT_EQ(listed("org.example.Editor")->title, "Notes");
    EXPECT_FALSE(listed("org.example.Editor")->maximized);
    EXPECT_EQ(heard, 1);
    compositor->sendDone(window);
    EXPECT_TRUE(until([&] { return listed("org.example.Editor")->title == "Notes — changed"; }));
    EXPECT_TRUE(listed("org.example.Editor")->maximized);
    // Title and state were sent apart but take effect together at the one "done", so the count
    // goes from 1 to 2 and not to 3.
    EXPECT_EQ(heard, 2);
}

TEST_F(ForeignToplevelProtocolTest, StatesOfLaterVersionsAndStrayBytesAreIgnored) {
    start();
    const int window = compositor->open("org.example.Editor", "Notes");
    ASSERT_TRUE(until([&] { return listed("org.example.Editor").has_value(); }));
    // Full screen, a state no version has, and two bytes that make no whole value.
    std::string bytes;
    for (std::uint32_t state : {3u, 77u}) bytes.append(reinterpret_cast<const char*>(&state), sizeof state);
    bytes += "\x02\x00";
    compositor->sendStateBytes(window, bytes, true);
    // Full screen comes from the 3 in the same array. Once it shows, the whole array has been
    // handled, so the states found unset below were really not taken from it.
    ASSERT_TRUE(until([&] { return listed("org.example.Editor")->fullScreen; }));
    const auto shown = *listed("org.example.Editor");
    EXPECT_FALSE(shown.focused);
    EXPECT_FALSE(shown.minimized);
    EXPECT_FALSE(shown.maximized);
    EXPECT_TRUE(connection->isConnected());
}

TEST_F(ForeignToplevelProtocolTest, TheListIsBoundAtTheHighestVersionBothKnowAndFullScreenNeedsTheSecond) {
    for (const OfferedVersion& offered : {OfferedVersion{1, false}, OfferedVersion{2, true}, OfferedVersion{3, true}}) {
        // The loop runs three compositors in one test, so the one of the pass before has to go
        // first. In the first pass there is nothing to drop.
        TearDown();
        start(offered.offered);
        EXPECT_EQ(compositor->boundVersion(), offered.offered);
        EXPECT_EQ((route->abilities() & DesktopWindows::Ability::fullScreen) != 0, offered.fullScreen)
            << offered.offered;
        compositor->open("org.example.Editor", "Notes");
        ASSERT_TRUE(until([&] { return listed("org.example.Editor").has_value(); }));
        // With version 1 the route has to refuse by itself and return false; with 2 and 3 it
        // returns true.
        EXPECT_EQ(route->setFullScreen(listed("org.example.Editor")->id, true), offered.fullScreen) << offered.offered;
        // A request the bound version does not have is a protocol error, which ends the
        // connection. The roundtrip brings such an error in before the check below.
        settle();
        // The connection still stands: no request of a later version went out.
        EXPECT_TRUE(connection->isConnected()) << offered.offered;
    }
}

TEST_F(ForeignToplevelProtocolTest, WhenTheCompositorEndsTheListTheRouteSaysWhyAndListsNothing) {
    start();
    compositor->open("org.example.Editor", "Notes");
    ASSERT_TRUE(until([&] { return listed("org.example.Editor").has_value(); }));
    // Taken while the window is still listed, so that the refusal of activate() below is due to
    // the ended list and not to a number that never existed.
    const std::uint32_t id = listed("org.example.Editor")->id;
    int heard = 0;
    auto subscription = route->observeChanges([&heard] { ++heard; });
    compositor->finish();
    EXPECT_TRUE(until([&] { return !route->available(); }));
    EXPECT_FALSE(route->unavailableReason().empty());
    EXPECT_TRUE(route->windows().empty());
    // The subscription began after the window had appeared, so the end of the list is the one
    // change it hears, even though a window goes with it.
    EXPECT_EQ(heard, 1);
    EXPECT_FALSE(route->activate(id));
    EXPECT_TRUE(connection->isConnected());
}

TEST_F(ForeignToplevelProtocolTest, AClosedWindowLeavesTheListAndARouteWithoutItsCompositorListsNothing) {
    start();
    int heard = 0;
    auto subscription = route->observeChanges([&heard] { ++heard; });
    const int first = compositor->open("org.example.First", "First");
    ASSERT_TRUE(until([&] { return listed("org.example.First").has_value(); }));
    compositor->sendClosed(first);
    ASSERT_TRUE(until([&] { return route->windows().empty(); }));
    // One change for the window that came and one for its going.
    EXPECT_EQ(heard, 2);
    // Windows that name no application are each an application of their own.
    compositor->open("", "One");
    compositor->open("", "Two");
    ASSERT_TRUE(until([&] { return route->windows().size() == 2; }));
    const auto unnamed = route->windows();
    EXPECT_NE(unnamed[0].pid, unnamed[1].pid);
    // The smaller of the two is checked, which covers both.
    EXPECT_GE(std::min(unnamed[0].pid, unnamed[1].pid), DesktopWindow::standInProcesses);
    EXPECT_EQ(route->windows()[0].pid, unnamed[0].pid) << "a window keeps its stand-in";
    // A route without its compositor lists nothing and says so.
    ForeignToplevelWindows unreachable(nullptr);
    // Made on a null connection, this route has nothing to ask and must give its answers by
    // itself, without failing on the missing connection.
    EXPECT_FALSE(unreachable.available());
    EXPECT_FALSE(unreachable.unavailableReason().empty());
    EXPECT_TRUE(unreachable.windows().empty());
    EXPECT_FALSE(unreachable.close(1));
}

} // namespace corvane
