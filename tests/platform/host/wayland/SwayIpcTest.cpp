// Other programs' windows and hot keys on sway through its IPC: the tests' own Wayland clients in
// the compositor scripts/with-wayland started, seen and moved through I3Windows, and keys typed
// through the virtual keyboard caught by I3HotKeys.
#include "SessionProgram.h"

#include "Quillmont/actions/KeyPoster.h"
#include "ZadizezIved/KeyCombo.h"
#include "platform/ManualScheduler.h"
#include "platform/host/i3/I3Connection.h"
#include "platform/host/i3/I3HotKeys.h"
#include "platform/host/i3/I3Windows.h"
#include "platform/host/wayland/VirtualInputEvents.h"
#include "platform/host/wayland/WaylandConnection.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace corvane {

namespace {

using platform::DesktopWindow;
using platform::HotKeyService;
using platform::host::I3Connection;
using platform::host::I3HotKeys;
using platform::host::I3Windows;
using Said = std::vector<std::string>;

// The check here is non-fatal, so on failure the reason is reported and a null pointer goes back.
// Both fixtures assert the result again before they use it.
std::shared_ptr<I3Connection> swayConnection() {
    std::string why;
    auto connection = I3Connection::open(why, I3Connection::socketFromEnvironment(std::getenv));
    EXPECT_TRUE(connection) << why;
    return connection;
}

// Members are destroyed in reverse order, so the subscription ends before the window list it came
// from, and the list before the connection it was built on.
class SwayIpc : public testing::Test {
protected:
    void SetUp() override {
        // The skip returns from SetUp, and gtest then leaves the test body out, so the members
        // below may stay null in that case.
        if (!std::getenv("SWAYSOCK")) GTEST_SKIP() << "not a sway session (run under scripts/with-wayland)";
        connection = swayConnection();
        ASSERT_TRUE(connection);
        windows = std::make_unique<I3Windows>(connection, [this](std::string_view line) { said.emplace_back(line); });
        // The count starts before the first load has finished, so it has no fixed value once SetUp
        // ends. Tests compare it with a value they took themselves.
        changes = windows->observeChanges([this] { ++changeCount; });
        // The list fills in from sway's answers after construction. Without this wait a test could
        // look up windows in a list that is still empty.
        ASSERT_TRUE(pump([this] { return windows->loaded(); }));
        EXPECT_EQ(windows->name(), "sway");
    }

    // Runs the connection until the condition holds or the limit of 5 is reached, and hands back
    // the outcome. A request to sway shows in the list some time after the call, so tests wait
    // here instead of checking straight away.
    bool pump(const std::function<bool()>& done) { return connection->waitUntil(done, 5); }

    // Starts a windowed client with this app id and waits until the list shows it.
    std::unique_ptr<SessionProgram> startClient(const std::string& appId) {
        auto client = SessionProgram::start({CORVANE_WAYLAND_TEST_CLIENT, "--windowed", "--app-id", appId});
        EXPECT_TRUE(client);
        // EXPECT_TRUE records the failure but carries on, so this return keeps the lines below
        // from using a null client.
        if (!client) return nullptr;
        EXPECT_TRUE(client->waitForLine("ready")) << testing::PrintToString(client->printed());
        // The client's "ready" tells of its own side of the connection. The list hears of the
        // window from sway over another socket, so it needs a wait of its own.
        EXPECT_TRUE(pump([&] { return window(appId).has_value(); })) << appId;
        return client;
    }

    // Returns a copy of the first entry with this app id, or nothing. The copy does not follow
    // later changes, so tests call this again inside their wait conditions, and they give their
    // clients different app ids to keep the match unambiguous.
    std::optional<DesktopWindow> window(const std::string& appId) {
        for (const auto& window : windows->windows()) {
            if (window.appId == appId) return window;
        }
        return std::nullopt;
    }

    std::shared_ptr<I3Connection> connection;
    std::unique_ptr<I3Windows> windows;
    platform::Subscription changes;
    int changeCount = 0;
    Said said;
};

} // namespace

TEST_F(SwayIpc, TheListShowsEachClientWithItsAppIdAndProcessAndFollowsTheFocus) {
    auto first = startClient("org.corvane.First");
    auto second = startClient("org.corvane.Second");
    ASSERT_TRUE(first && second);
    // Snapshots from before the focus moves: `one` and `two` keep these values for the rest of the
    // test, while later checks look the windows up afresh.
    const auto one = *window("org.corvane.First");
    const auto two = *window("org.corvane.Second");
    EXPECT_EQ(one.pid, first->pid());
    EXPECT_EQ(two.pid, second->pid());
    EXPECT_TRUE(one.processConfirmed);
    EXPECT_EQ(one.output, "HEADLESS-1");
    EXPECT_TRUE(one.tiled);
    // The two share the screen side by side, each with its title bar (which sway reports apart
    // from the container's rectangle) on top.
    EXPECT_EQ(one.frame, std::optional<Rect>(Rect(0, 0, 640, 800)));
    // The second frame starts where the first ends: 0 + 640 = 640. Together they cover 1280 by
    // 800.
    EXPECT_EQ(two.frame, std::optional<Rect>(Rect(640, 0, 640, 800)));
    // The newest window has the focus and comes first.
    EXPECT_TRUE(two.focused);
    EXPECT_EQ(windows->windows().front().appId, "org.corvane.Second");
    EXPECT_EQ(windows->outputs().size(), 1u);

    // Taken just before the request, so the check at the end proves that the focus change itself
    // was announced, not the arrival of the two windows.
    const int before = changeCount;
    EXPECT_TRUE(windows->activate(one.id));
    EXPECT_TRUE(pump([&] { return window("org.corvane.First")->focused; }));
    EXPECT_FALSE(window("org.corvane.Second")->focused);
    EXPECT_EQ(windows->windows().front().appId, "org.corvane.First");
    EXPECT_GT(changeCount, before);
    EXPECT_TRUE(said.empty()) << testing::PrintToString(said);
}

TEST_F(SwayIpc, ATiledWindowFloatsAtExactlyTheFrameAskedWithItsTitleBar) {
    auto client = startClient("org.corvane.Framed");
    auto other = startClient("org.corvane.Beside");
    ASSERT_TRUE(client && other);
    const auto framed = *window("org.corvane.Framed");
    // The first request has to start from a tiled window, because the test is about setFrame
    // making it float as well as placing it.
    ASSERT_TRUE(framed.tiled);
    const Rect asked{100, 80, 500, 400};
    EXPECT_TRUE(windows->setFrame(framed.id, asked));
    // The comparison is exact on position and size, so a frame that left out the title bar's
    // height would never match and the wait would run out.
    EXPECT_TRUE(pump([&] { return window("org.corvane.Framed")->frame == std::optional<Rect>(asked); }))
        << testing::PrintToString(window("org.corvane.Framed")->frame.value_or(Rect{}));
    EXPECT_FALSE(window("org.corvane.Framed")->tiled);
    // And again, now that it floats.
    const Rect again{300, 200, 420, 310};
    EXPECT_TRUE(windows->setFrame(framed.id, again));
    EXPECT_TRUE(pump([&] { return window("org.corvane.Framed")->frame == std::optional<Rect>(again); }))
        << testing::PrintToString(window("org.corvane.Framed")->frame.value_or(Rect{}));
    EXPECT_TRUE(said.empty()) << testing::PrintToString(said);
}

TEST_F(SwayIpc, AMinimisedWindowWaitsInTheScratchpadAndComesBackTiled) {
    auto client = startClient("org.corvane.Minimised");
    auto other = startClient("org.corvane.Stays");
    ASSERT_TRUE(client && other);
    const auto minimised = *window("org.corvane.Minimised");
    EXPECT_TRUE(windows->setMinimized(minimised.id, true));
    EXPECT_TRUE(pump([&] { return window("org.corvane.Minimised")->minimized; }));
    // While it waits in the scratchpad the window is shown on no output, which the list reports as
    // an empty name.
    EXPECT_TRUE(window("org.corvane.Minimised")->output.empty());
    EXPECT_TRUE(windows->setMinimized(minimised.id, false));
    // Both conditions are read from one snapshot, so the wait passes only when the window is back
    // and tiled at the same time.
    EXPECT_TRUE(pump([&] {
        const auto back = window("org.corvane.Minimised");
        return !back->minimized && back->tiled;
    }));
    EXPECT_EQ(window("org.corvane.Minimised")->output, "HEADLESS-1");
    EXPECT_TRUE(said.empty()) << testing::PrintToString(said);
}

TEST_F(SwayIpc, ClosingAsksTheClientToClose) {
    auto client = startClient("org.corvane.Closed");
    ASSERT_TRUE(client);
    EXPECT_TRUE(windows->close(window("org.corvane.Closed")->id));
    // The client's own line shows that the close request reached it. The wait after it covers the
    // other half, the entry leaving the list.
    EXPECT_TRUE(client->waitForLine("closed")) << testing::PrintToString(client->printed());
    EXPECT_TRUE(pump([&] { return !window("org.corvane.Closed"); }));
}

TEST_F(SwayIpc, ARequestTheCompositorRefusesIsSaidOnce) {
    auto client = startClient("org.corvane.Refused");
    ASSERT_TRUE(client);
    const auto id = window("org.corvane.Refused")->id;
    // The client closes, and the route does not know yet: sway finds no such container.
    client.reset();
    // Both calls return true although sway will refuse them: the result does not carry sway's
    // answer, which arrives later as a line in `said`.
    EXPECT_TRUE(windows->setFullScreen(id, true));
    EXPECT_TRUE(windows->setFullScreen(id, false));
    // Waiting for the window to leave the list as well gives the second refusal time to come in
    // before the lines are counted.
    EXPECT_TRUE(pump([&] { return !said.empty() && !window("org.corvane.Refused"); }));
    // Two requests were refused and one line is expected, so a repeated refusal must not be
    // reported again.
    ASSERT_EQ(said.size(), 1u) << testing::PrintToString(said);
    EXPECT_TRUE(said[0].starts_with("sway: a window's full screen was refused: ")) << said[0];
}

namespace {

// Hot keys typed through the virtual keyboard into a focused client of our own.
class SwayHotKeys : public testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("SWAYSOCK")) GTEST_SKIP() << "not a sway session (run under scripts/with-wayland)";
        std::string why;
        wayland = platform::host::WaylandConnection::open(why);
        ASSERT_TRUE(wayland) << why;
        connection = swayConnection();
        ASSERT_TRUE(connection);
        hotKeys = std::make_unique<I3HotKeys>(connection, [this](std::string_view line) { said.emplace_back(line); });
        // The hot keys ask sway for its configuration when they are built. This round trip lets
        // the answer arrive, and the next line checks that it did.
        ASSERT_TRUE(connection->roundtrip(5));
        ASSERT_TRUE(hotKeys->configurationRead());
        client = SessionProgram::start({CORVANE_WAYLAND_TEST_CLIENT, "--app-id", "org.corvane.Typed"});
        ASSERT_TRUE(client);
        ASSERT_TRUE(client->waitForLine("ready")) << testing::PrintToString(client->printed());
        events = std::make_unique<platform::host::VirtualInputEvents>(wayland, [](std::string_view) {});
        // The seat has a keyboard once ours is there; the client takes it and has its focus.
        ASSERT_TRUE(events->available());
        // Wayland requests sit in a buffer on our side until flushed. Without this the compositor
        // would not learn of the virtual keyboard, and the wait for "keyboard enter" would fail.
        wayland->flush();
        poster = std::make_unique<KeyPoster>(*events, scheduler);
        ASSERT_TRUE(client->waitForLine("keyboard enter")) << testing::PrintToString(client->printed());
    }

    // The assertion leaves this function, not the calling test. The flush sends the posted keys at
    // once, since nothing else here would push them out.
    void type(const char* text) {
        auto combo = parseKeyCombo(text);
        ASSERT_TRUE(combo) << text;
        poster->postPlain(*combo);
        wayland->flush();
    }

    // The key presses the client received, up to and including the marker key `a` typed last.
    std::vector<std::string> pressesUntilMarker() {
        // Keys arrive in the order they were typed, so once the marker shows up, everything typed
        // before it has been delivered or withheld. That makes a missing press a real result and
        // not a matter of timing. If the marker never comes, nextLine runs out and the list ends
        // without "press a".
        type("a");
        std::vector<std::string> presses;
        while (auto line = client->nextLine(10)) {
            if (!line->starts_with("press ")) continue;
            presses.push_back(*line);
            if (*line == "press a") break;
        }
        return presses;
    }

    std::shared_ptr<platform::host::WaylandConnection> wayland;
    std::shared_ptr<I3Connection> connection;
    std::unique_ptr<I3HotKeys> hotKeys;
    std::unique_ptr<SessionProgram> client;
    std::unique_ptr<platform::host::VirtualInputEvents> events;
    platform::ManualScheduler scheduler;
    std::unique_ptr<KeyPoster> poster;
    Said said;
};

// These are the Mac's virtual key codes, the numbering registerHotKey is given here.
constexpr std::uint16_t leftArrowKey = 123;
constexpr std::uint16_t f12Key = 111;

} // namespace

TEST_F(SwayHotKeys, ARegisteredKeyReachesTheHandlerAndNotTheFocusedWindowUntilUnregistered) {
    std::vector<std::uint32_t> pressed;
    ASSERT_TRUE(hotKeys->installHandler([&pressed](const platform::HotKeyID& id) {
        pressed.push_back(id.id);
        return HotKeyService::noErr;
    }));
    const auto registered = hotKeys->registerHotKey(leftArrowKey, HotKeyService::controlKey | HotKeyService::optionKey,
                                                    {1, 7});
    ASSERT_EQ(registered.status, HotKeyService::noErr);
    // Waits until sway has dealt with the registration. Keys typed earlier could pass through to
    // the client before the binding exists.
    ASSERT_TRUE(connection->roundtrip(5));
    type("ctrl+opt+left");
    EXPECT_TRUE(connection->waitUntil([&] { return !pressed.empty(); }, 5));
    EXPECT_EQ(pressed, (std::vector<std::uint32_t>{7}));
    // The modifiers are not bound themselves, so the client still sees them go down. "press Left"
    // is missing because sway kept that key for the binding.
    EXPECT_EQ(pressesUntilMarker(), (std::vector<std::string>{"press Control_L", "press Alt_L Control", "press a"}));

    EXPECT_EQ(hotKeys->unregisterHotKey(*registered.ref), HotKeyService::noErr);
    ASSERT_TRUE(connection->roundtrip(5));
    type("ctrl+opt+left");
    EXPECT_EQ(pressesUntilMarker(), (std::vector<std::string>{"press Control_L", "press Alt_L Control",
                                                              "press Left Control+Alt", "press a"}));
    // Handles whatever has already arrived on the connection, so a stray second press would be
    // counted before the size is checked.
    connection->dispatch();
    EXPECT_EQ(pressed.size(), 1u);
    EXPECT_TRUE(said.empty()) << testing::PrintToString(said);
}

TEST_F(SwayHotKeys, AKeyTheUsersConfigurationBindsIsTaken) {
    // scripts/with-wayland's sway configuration binds Mod4+Shift+F12, as a user's binds keys.
    EXPECT_EQ(hotKeys->registerHotKey(f12Key, HotKeyService::cmdKey | HotKeyService::shiftKey, {1, 1}).status,
              HotKeyService::eventHotKeyExistsErr);
    // The same key without Shift is a different combination, so the configuration's binding does
    // not stand in its way.
    EXPECT_EQ(hotKeys->registerHotKey(f12Key, HotKeyService::cmdKey, {1, 2}).status, HotKeyService::noErr);
}

} // namespace corvane
