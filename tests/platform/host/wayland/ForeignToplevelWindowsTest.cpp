// The window list of the wlroots compositor the tests run in (scripts/with-wayland), through its
// foreign-toplevel protocol: two windows of the tests' own client as the route sees and changes them.
#include "DesktopWindowsNews.h"
#include "SessionProgram.h"

#include "ZadizezIved/Utf8.h"
#include "platform/host/wayland/ForeignToplevelWindows.h"
#include "platform/host/wayland/VirtualInputEvents.h"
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
using platform::host::VirtualInputEvents;
using platform::host::WaylandConnection;

// How often a client wrote a line.
std::size_t timesWritten(const SessionProgram& program, const std::string& wanted) {
    return static_cast<std::size_t>(std::count(program.printed().begin(), program.printed().end(), wanted));
}

class ForeignToplevelWindowsTest : public testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("WAYLAND_DISPLAY")) GTEST_SKIP() << "no Wayland display (run under scripts/with-wayland)";
        std::string why;
        connection = WaylandConnection::open(why);
        ASSERT_TRUE(connection) << why;
        if (!connection->offered(ForeignToplevelWindows::interfaceName))
            GTEST_SKIP() << "the compositor lists no windows to other programs";
        // A keyboard on the seat, as a desktop has one: the clients then hear when they get the focus.
        if (connection->offered(VirtualInputEvents::keyboardInterface)) {
            seatKeyboard = std::make_unique<VirtualInputEvents>(connection, [](std::string_view) {});
            ASSERT_TRUE(seatKeyboard->available());
        }
        route = std::make_unique<ForeignToplevelWindows>(connection);
        ASSERT_TRUE(route->available()) << route->unavailableReason();
    }

    void TearDown() override {
        // The clients go before the route that lists them.
        clients.clear();
        route.reset();
        seatKeyboard.reset();
    }

    // Starts a client with a window of that app id and title, and waits until the route lists it.
    std::optional<DesktopWindow> open(const std::string& appId, const std::string& title) {
        clients.push_back(
            SessionProgram::start({CORVANE_WAYLAND_TEST_CLIENT, "--windowed", "--app-id", appId, "--title", title}));
        if (!clients.back() || !clients.back()->waitForLine("ready")) return std::nullopt;
        std::optional<DesktopWindow> found;
        waitUntil([&] {
            found = window(appId);
            return found.has_value();
        });
        return found;
    }

    std::optional<DesktopWindow> window(const std::string& appId) { return test::windowWithAppId(*route, appId); }

    std::vector<std::string> appIds() {
        std::vector<std::string> ids;
        for (const auto& window : route->windows()) ids.push_back(window.appId);
        return ids;
    }

    bool waitUntil(const std::function<bool()>& done) { return test::readNewsUntil(*connection, done, 10); }

    std::shared_ptr<WaylandConnection> connection;
    std::unique_ptr<VirtualInputEvents> seatKeyboard;
    std::unique_ptr<ForeignToplevelWindows> route;
    std::vector<std::unique_ptr<SessionProgram>> clients;
};

} // namespace

TEST_F(ForeignToplevelWindowsTest, TwoWindowsAppearWithTheirAppIdsAndTitlesAndNoPositions) {
    auto one = open("corvane.test.one", "First window");
    ASSERT_TRUE(one);
    auto two = open("corvane.test.two", "Second window");
    ASSERT_TRUE(two);
    EXPECT_EQ(one->title, "First window");
    EXPECT_EQ(two->title, "Second window");
    EXPECT_NE(one->id, 0u);
    EXPECT_NE(two->id, 0u);
    EXPECT_NE(one->id, two->id);
    EXPECT_NE(one->pid, two->pid);
    for (const auto& window : {*one, *two}) {
        EXPECT_FALSE(window.frame) << window.appId;
        // The protocol names no processes: each application has a stand-in no process has.
        EXPECT_GE(window.pid, DesktopWindow::standInProcesses) << window.appId;
        EXPECT_FALSE(window.processConfirmed) << window.appId;
    }
    // The headless compositor's one output, by the name it gives it, once it says where each is.
    EXPECT_TRUE(waitUntil([&] {
        return window("corvane.test.one")->output == "HEADLESS-1" && window("corvane.test.two")->output == "HEADLESS-1";
    })) << window("corvane.test.one")->output
        << ", " << window("corvane.test.two")->output;
    EXPECT_EQ(route->abilities(), DesktopWindows::Ability::minimize | DesktopWindows::Ability::fullScreen |
                                      DesktopWindows::Ability::activate | DesktopWindows::Ability::close);
    EXPECT_TRUE(route->outputs().empty());

    // A route made later knows the windows already there as soon as it is made.
    ForeignToplevelWindows later(connection);
    std::vector<std::string> known;
    for (const auto& window : later.windows()) known.push_back(window.appId);
    EXPECT_EQ(known, (std::vector<std::string>{"corvane.test.two", "corvane.test.one"}));
}

TEST_F(ForeignToplevelWindowsTest, TitlesAreMadeValidTextOfBoundedLength) {
    struct Case {
        std::string title;
        std::string listed;
    };
    std::string longTitle;
    for (int index = 0; index < 1000; ++index) longTitle += "\u00e9";
    const std::vector<Case> cases{
        {"Bad \xff byte", "Bad \uFFFD byte"},
        // Two-byte characters, cut between two of them at the bound.
        {longTitle, longTitle.substr(0, 1024)},
    };
    int index = 0;
    for (const auto& tried : cases) {
        const std::string appId = "corvane.test.text" + std::to_string(index++);
        auto window = open(appId, tried.title);
        ASSERT_TRUE(window) << appId;
        // Compared by size first: a failure would print thousands of characters.
        EXPECT_EQ(window->title.size(), tried.listed.size()) << appId;
        EXPECT_TRUE(window->title == tried.listed) << appId;
        EXPECT_TRUE(isValidUtf8(window->title)) << appId;
    }
}

TEST_F(ForeignToplevelWindowsTest, TheActivatedWindowComesFirstThenTheOthersByTheirLastActivation) {
    if (!seatKeyboard) GTEST_SKIP() << "the compositor offers no virtual keyboard to give the seat a keyboard";
    ASSERT_TRUE(open("corvane.test.one", "One"));
    auto two = open("corvane.test.two", "Two");
    ASSERT_TRUE(two);
    ASSERT_TRUE(open("corvane.test.three", "Three"));
    // Each new window took the focus in turn.
    ASSERT_TRUE(waitUntil([&] { return window("corvane.test.three")->focused; }));
    EXPECT_EQ(appIds(), (std::vector<std::string>{"corvane.test.three", "corvane.test.two", "corvane.test.one"}));
    EXPECT_FALSE(window("corvane.test.two")->focused);
    EXPECT_FALSE(window("corvane.test.one")->focused);

    int heard = 0;
    auto subscription = route->observeChanges([&heard] { ++heard; });
    SessionProgram& first = *clients.front();
    const auto entered = timesWritten(first, "keyboard enter");
    ASSERT_TRUE(route->activate(window("corvane.test.one")->id));
    EXPECT_TRUE(waitUntil([&] { return window("corvane.test.one")->focused; }));
    EXPECT_GT(heard, 0);
    EXPECT_EQ(appIds(), (std::vector<std::string>{"corvane.test.one", "corvane.test.three", "corvane.test.two"}));
    EXPECT_FALSE(window("corvane.test.three")->focused);
    // The client itself has the keyboard now.
    while (timesWritten(first, "keyboard enter") == entered && first.nextLine(10)) {
    }
    EXPECT_GT(timesWritten(first, "keyboard enter"), entered) << testing::PrintToString(first.printed());

    // A subscription that ended hears nothing more.
    subscription.cancel();
    const int before = heard;
    ASSERT_TRUE(route->raise(two->id));
    EXPECT_TRUE(waitUntil([&] { return window("corvane.test.two")->focused; }));
    EXPECT_EQ(heard, before);
    EXPECT_EQ(appIds(), (std::vector<std::string>{"corvane.test.two", "corvane.test.one", "corvane.test.three"}));
}

TEST_F(ForeignToplevelWindowsTest, FullScreenRequestsShowInTheState) {
    auto one = open("corvane.test.one", "One");
    ASSERT_TRUE(one);
    ASSERT_FALSE(one->fullScreen);
    ASSERT_TRUE(route->setFullScreen(one->id, true));
    EXPECT_TRUE(waitUntil([&] { return window("corvane.test.one")->fullScreen; }));
    ASSERT_TRUE(route->setFullScreen(one->id, false));
    EXPECT_TRUE(waitUntil([&] { return !window("corvane.test.one")->fullScreen; }));
}

TEST_F(ForeignToplevelWindowsTest, CloseEndsTheClientAndTheClosedWindowLeavesTheListForGood) {
    auto one = open("corvane.test.one", "One");
    ASSERT_TRUE(one);
    auto two = open("corvane.test.two", "Two");
    ASSERT_TRUE(two);
    ASSERT_TRUE(route->close(one->id));
    SessionProgram& first = *clients.front();
    EXPECT_TRUE(first.waitForLine("closed")) << testing::PrintToString(first.printed());
    EXPECT_TRUE(first.waitForEnd(10));
    EXPECT_TRUE(waitUntil([&] { return !window("corvane.test.one"); }));
    EXPECT_EQ(appIds(), (std::vector<std::string>{"corvane.test.two"}));
    // Requests for it are refused from then on.
    EXPECT_FALSE(route->activate(one->id));
    EXPECT_FALSE(route->close(one->id));

    // A window of the same application that comes later is another window, with a new number.
    auto again = open("corvane.test.one", "One again");
    ASSERT_TRUE(again);
    EXPECT_NE(again->id, one->id);
    EXPECT_NE(again->id, two->id);
    // Still the same application.
    EXPECT_EQ(again->pid, one->pid);
}

TEST_F(ForeignToplevelWindowsTest, MinimiseRequestsGoOutForKnownWindowsOnly) {
    auto one = open("corvane.test.one", "One");
    ASSERT_TRUE(one);
    EXPECT_TRUE(route->setMinimized(one->id, true));
    EXPECT_TRUE(route->setMinimized(one->id, false));
    EXPECT_FALSE(route->setMinimized(one->id + 1000, true));
    EXPECT_FALSE(route->setFrame(one->id, Rect(0, 0, 100, 100)));
    // The connection still stands: the compositor took the requests.
    EXPECT_TRUE(connection->roundtrip(5));
}

} // namespace corvane
