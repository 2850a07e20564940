/*
 * Checks, against a running mutter, that input posted through WaylandEvents and a
 * RemoteDesktopRoute arrives at a real Wayland client's window. Two event sources have to move for
 * that: Qt's loop, which carries the bus, and the client's own connection, so the fixture's
 * waitFor serves both in turn. The window gets keyboard focus or the pointer through posted input
 * first; the event counts are taken after that, and the checks look only past them. What the route
 * reports is gathered in `said`: empty when posting works, a single line when the bus is out of
 * reach.
 */
#include "platform/host/wayland/TestWaylandClient.h"
#include "platform/host/wayland/WaylandSession.h"

#include "Quillmont/actions/KeyPoster.h"
#include "ZadizezIved/KeyCombo.h"
#include "platform/ManualScheduler.h"
#include "platform/host/RemoteDesktopRoute.h"
#include "platform/host/wayland/WaylandEvents.h"
#include "support/QtApplication.h"

#include <QCoreApplication>

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <chrono>
#include <string>
#include <vector>

namespace corvane {

namespace {

using platform::host::RemoteDesktopRoute;
using platform::host::WaylandEvents;

// The portal first, as on a GNOME desktop: headless mutter has none, and its own service takes over.
std::unique_ptr<RemoteDesktopRoute> gnomeRoute() {
    return std::make_unique<RemoteDesktopRoute>(std::vector{RemoteDesktopRoute::Service::portal,
                                                            RemoteDesktopRoute::Service::mutter},
                                                RemoteDesktopRoute::Tokens{});
}

class MutterRemoteDesktopTest : public testing::Test {
protected:
    void SetUp() override {
        ensureQtApplication();
        // A fatal failure in SetUp keeps the test body from running, so no test posts input on
        // another desktop or without a mapped window.
        ASSERT_EQ(test::currentDesktop(), "GNOME") << "run under scripts/with-wayland --compositor mutter";
        ASSERT_TRUE(client.connected()) << client.problem();
        ASSERT_TRUE(client.waitFor([&] { return client.mapped(); }, 5000)) << "the window is shown";
    }

    // Runs the program's event loop (the bus) and reads the compositor's events until `done` holds
    // or the bound passes.
    bool waitFor(const std::function<bool()>& done, int milliseconds) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        while (std::chrono::steady_clock::now() < deadline) {
            QCoreApplication::processEvents();
            // The bus stands still while the client waits, so each turn is only 10 ms; one long
            // wait here would hold up the start of the session.
            if (client.waitFor(done, 10)) return true;
        }
        // A last look for a condition met in the final turn; with a bound of 0 the loop is skipped
        // and this is the only check.
        return done();
    }

    void focusWindow(WaylandEvents& events) {
        ASSERT_TRUE(test::focusKeyboard(client, events, [&](const std::function<bool()>& done, int milliseconds) {
            return waitFor(done, milliseconds);
        })) << "the window has the keyboard focus";
    }

    // Likewise the pointer comes with the first button posted; the window is under it, being
    // full screen.
    void pointWindow(WaylandEvents& events) {
        for (auto type : {platform::MouseEventType::rightMouseDown, platform::MouseEventType::rightMouseUp}) {
            events.post(*events.createMouseEvent(std::nullopt, type, {10, 10}, platform::MouseButton::right),
                        platform::EventTarget::hidEventTap());
        }
        ASSERT_TRUE(waitFor([&] { return client.pointerInside(); }, 5000)) << "the pointer is over the window";
    }

    KeyCombo combo(const char* text) {
        auto parsed = parseKeyCombo(text);
        // EXPECT, because ASSERT needs a function that returns void; a text that does not parse
        // fails the test and yields an empty combo.
        EXPECT_TRUE(parsed) << text;
        return parsed.value_or(KeyCombo{});
    }

    test::TestWaylandClient client;
    // The reporting lambdas hold this by reference; it outlives them, since each WaylandEvents is
    // local to a test body.
    std::vector<std::string> said;
    platform::ManualScheduler scheduler;
};

} // namespace

TEST_F(MutterRemoteDesktopTest, KeysPostedReachTheFocusedWindowWithTheirModifiersAroundThem) {
    auto route = gnomeRoute();
    // Taken before the move: the unique_ptr passes on ownership but the route stays at its
    // address, so this is valid as long as `events` lives.
    auto& session = *route;
    WaylandEvents events(std::move(route), [&](std::string_view line) { said.emplace_back(line); });
    ASSERT_TRUE(events.available());
    // Posted at once: the keys wait for the session to start.
    focusWindow(events);
    EXPECT_TRUE(session.started());
    const auto before = client.keys().size();
    KeyPoster(events, scheduler).postPlain(combo("ctrl+shift+k"));
    // Three keys, each pressed and released, make 6 events: with 2 recorded before, the wait ends
    // at 8.
    ASSERT_TRUE(waitFor([&] { return client.keys().size() >= before + 6; }, 5000));
    EXPECT_EQ(client.keysSince(before), test::controlShiftKKeys());
    EXPECT_TRUE(said.empty());
}

TEST_F(MutterRemoteDesktopTest, AClickAndAScrollArriveAtThePointer) {
    auto route = gnomeRoute();
    auto& session = *route;
    WaylandEvents events(std::move(route), [&](std::string_view line) { said.emplace_back(line); });
    ASSERT_TRUE(events.available());
    // A reported failure also ends the wait, so the next line prints its reason instead of a
    // timeout.
    ASSERT_TRUE(waitFor([&] { return session.started() || !said.empty(); }, 5000));
    ASSERT_TRUE(said.empty()) << said.front();
    pointWindow(events);
    const auto before = client.buttons().size();
    for (auto type : {platform::MouseEventType::leftMouseDown, platform::MouseEventType::leftMouseUp}) {
        events.post(*events.createMouseEvent(std::nullopt, type, {10, 10}, platform::MouseButton::left),
                    platform::EventTarget::hidEventTap());
    }
    events.post(*events.createScrollEvent(std::nullopt, platform::ScrollUnit::line, {-2}),
                platform::EventTarget::hidEventTap());
    ASSERT_TRUE(waitFor([&] { return client.buttons().size() >= before + 2 && !client.scrolls().empty(); }, 5000));
    // With `before` at 2, the press is entry 2 and the release entry 3.
    EXPECT_EQ(client.buttons()[before].code, static_cast<std::uint32_t>(BTN_LEFT));
    EXPECT_TRUE(client.buttons()[before].down);
    EXPECT_FALSE(client.buttons()[before + 1].down);
    EXPECT_GT(client.scrolledDown(), 0) << "two lines down (the program's negative wheel) scroll down";
}

TEST_F(MutterRemoteDesktopTest, WithoutTheServiceTheRouteSaysSoOnce) {
    // A session bus that cannot be reached: the route fails after it was opened.
    WaylandEvents events(std::make_unique<RemoteDesktopRoute>(std::vector{RemoteDesktopRoute::Service::mutter},
                                                              RemoteDesktopRoute::Tokens{},
                                                              "unix:path=/nonexistent/corvane-test-bus"),
                         [&](std::string_view line) { said.emplace_back(line); });
    KeyPoster poster(events, scheduler);
    poster.postPlain(combo("ctrl+k"));
    // A second post, so that a report for each post would show up as two lines.
    poster.postPlain(combo("ctrl+k"));
    ASSERT_TRUE(waitFor([&] { return !said.empty(); }, 5000));
    // The condition never holds, so this runs the full 200 ms and gives a second report time to
    // arrive.
    waitFor([] { return false; }, 200);
    ASSERT_EQ(said.size(), 1u);
    // rfind from position 0 can match only at the start, so this tests the prefix and leaves the
    // reason after it open.
    EXPECT_EQ(said.front().rfind("GNOME remote desktop: keys, clicks and scrolls are not posted: ", 0), 0u)
        << said.front();
    EXPECT_TRUE(client.keys().empty());
}

} // namespace corvane
