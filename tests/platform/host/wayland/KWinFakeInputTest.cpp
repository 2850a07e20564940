/*
 * Tests posting keys, clicks and scrolls through KWin's fake input, from the program's calls to
 * the events a window receives. Two Wayland connections take part: the route inside WaylandEvents
 * posts on its own, and the test client, which owns the window, reports what arrived on the other.
 * A test that expects events first makes a FakeInputGrant, then the WaylandEvents, then waits on
 * the client; without the grant KWin refuses the route, and the refusal ends up in `said`.
 */
#include "TestWaylandClient.h"
#include "WaylandSession.h"

#include "Quillmont/actions/KeyPoster.h"
#include "ZadizezIved/KeyCombo.h"
#include "platform/ManualScheduler.h"
#include "platform/host/wayland/KWinFakeInput.h"
#include "platform/host/wayland/WaylandConnection.h"
#include "platform/host/wayland/WaylandEvents.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace corvane {

namespace {

using platform::host::KWinFakeInput;
using platform::host::WaylandConnection;
using platform::host::WaylandEvents;

// The program's side: a Wayland connection of its own, and the route on it.
std::unique_ptr<KWinFakeInput> fakeInputRoute() {
    // The reason is not passed on and the connection is not checked here. Whether the route can
    // post is asked later, through available() of the WaylandEvents that takes it.
    std::string why;
    return std::make_unique<KWinFakeInput>(WaylandConnection::open(why, std::nullopt, test::kwinAnswerSeconds));
}

class KWinFakeInputTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(test::currentDesktop(), "KDE") << "run under scripts/with-wayland --compositor kwin";
        ASSERT_TRUE(client.connected()) << client.problem();
        // The wait is in milliseconds. Without a shown window there would be nothing to take the
        // focus or the pointer.
        ASSERT_TRUE(client.waitFor([&] { return client.mapped(); }, 5000)) << "the window is shown";
    }

    KeyCombo combo(const char* text) {
        auto parsed = parseKeyCombo(text);
        EXPECT_TRUE(parsed) << text;
        // A text that does not parse fails the test through the EXPECT above, but an ASSERT cannot
        // be used in a function that returns a value, so an empty combination goes back and the
        // test runs on.
        return parsed.value_or(KeyCombo{});
    }

    // The events go out on the program's connection while the wait reads the client's, where the
    // focus is reported.
    void focusWindow(WaylandEvents& events) {
        ASSERT_TRUE(test::focusKeyboard(client, events, [&](const std::function<bool()>& done, int milliseconds) {
            return client.waitFor(done, milliseconds);
        })) << "the window has the keyboard focus";
    }

    test::TestWaylandClient client;
    std::vector<std::string> said;
    platform::ManualScheduler scheduler;
};

} // namespace

TEST_F(KWinFakeInputTest, WithoutTheDesktopEntryTheRouteIsRefusedAndSaysSoOnce) {
    WaylandEvents events(fakeInputRoute(), [&](std::string_view line) { said.emplace_back(line); });
    KeyPoster poster(events, scheduler);
    poster.postPlain(combo("ctrl+k"));
    // Posted a second time so that the count of one line below shows the refusal is not repeated
    // for each key.
    poster.postPlain(combo("ctrl+k"));
    EXPECT_FALSE(events.available());
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said.front().find("KWin fake input: keys, clicks and scrolls are not posted"), std::string::npos)
        << said.front();
    EXPECT_NE(said.front().find("X-KDE-Wayland-Interfaces"), std::string::npos) << said.front();
    // The condition never holds, so this just reads the client's events for 200 ms. A key that did
    // get through would have that long to show up.
    client.waitFor([] { return false; }, 200);
    EXPECT_TRUE(client.keys().empty());
}

TEST_F(KWinFakeInputTest, KeysPostedReachTheFocusedWindowWithTheirModifiersAroundThem) {
    // Comes before the route, which is refused without it, and is destroyed after it, since locals
    // go in reverse order.
    test::FakeInputGrant grant(client);
    ASSERT_TRUE(grant.granted()) << "kbuildsycoca5 (Debian package libkf5service-bin) and XDG_DATA_HOME";
    WaylandEvents events(fakeInputRoute(), [&](std::string_view line) { said.emplace_back(line); });
    ASSERT_TRUE(events.available()) << (said.empty() ? "" : said.front());
    focusWindow(events);
    const auto before = client.keys().size();

    KeyPoster(events, scheduler).postPlain(combo("ctrl+shift+k"));
    // Control, shift and K each go down and up: 3 × 2 = 6 events. They are counted from `before`,
    // as taking the focus may have left keys of its own.
    ASSERT_TRUE(client.waitFor([&] { return client.keys().size() >= before + 6; }, 5000));
    EXPECT_EQ(client.keysSince(before), test::controlShiftKKeys());
    // No modifier is left held once the combination is over.
    EXPECT_EQ(events.flagsState(platform::EventSourceState::hidSystemState), 0u);
    EXPECT_TRUE(said.empty());
}

TEST_F(KWinFakeInputTest, AClickAndAScrollArriveWherePosted) {
    test::FakeInputGrant grant(client);
    ASSERT_TRUE(grant.granted());
    WaylandEvents events(fakeInputRoute(), [&](std::string_view line) { said.emplace_back(line); });
    ASSERT_TRUE(events.available()) << (said.empty() ? "" : said.front());
    const Point at{300, 200};
    // A headless seat gets its pointer with the first motion posted.
    events.post(*events.createMouseEvent(std::nullopt, platform::MouseEventType::mouseMoved, {100, 100},
                                         platform::MouseButton::left),
                platform::EventTarget::hidEventTap());
    if (!client.waitFor([&] { return client.pointerInside(); }, 1000)) {
        // The first motion may do no more than give the seat its pointer, so a second one goes to
        // another place, 120 instead of 100, to be a real movement over the window.
        events.post(*events.createMouseEvent(std::nullopt, platform::MouseEventType::mouseMoved, {120, 120},
                                             platform::MouseButton::left),
                    platform::EventTarget::hidEventTap());
        ASSERT_TRUE(client.waitFor([&] { return client.pointerInside(); }, 5000)) << "the pointer is over the window";
    }
    for (auto type : {platform::MouseEventType::leftMouseDown, platform::MouseEventType::leftMouseUp}) {
        // No motion to (300, 200) is posted before the press. The position checks below therefore
        // show that a button event takes the pointer to its own place.
        events.post(*events.createMouseEvent(std::nullopt, type, at, platform::MouseButton::left),
                    platform::EventTarget::hidEventTap());
    }
    events.post(*events.createScrollEvent(std::nullopt, platform::ScrollUnit::line, {-2}),
                platform::EventTarget::hidEventTap());
    ASSERT_TRUE(client.waitFor([&] { return client.buttons().size() >= 2 && !client.scrolls().empty(); }, 5000));
    EXPECT_EQ(client.buttons()[0].code, static_cast<std::uint32_t>(BTN_LEFT));
    EXPECT_TRUE(client.buttons()[0].down);
    EXPECT_FALSE(client.buttons()[1].down);
    EXPECT_DOUBLE_EQ(client.buttons()[0].x, at.x);
    EXPECT_DOUBLE_EQ(client.buttons()[0].y, at.y);
    EXPECT_GT(client.scrolledDown(), 0) << "two lines down (the program's negative wheel) scroll down";
}

} // namespace corvane
