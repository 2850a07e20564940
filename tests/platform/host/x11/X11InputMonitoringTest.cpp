// Watching keys and the mouse on X11 through XInput 2's raw events, with keys and clicks posted
// through XTest: by this program (tagged through its own poster) and by "the user" (another
// poster).
#include "ZadizezIved/KeyCombo.h"
#include "platform/host/x11/X11InputMonitoring.h"
#include "platform/host/x11/XConnection.h"
#include "platform/host/x11/XTestEvents.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <chrono>
#include <vector>

namespace corvane {

namespace {

using platform::MonitoredEventType;

// Two posters send through XTest, but only `program` shares its record of posts with the
// monitoring. `user` has no such link, so its keys stand for those of a person at the keyboard.
class X11InputMonitoringTest : public testing::Test {
protected:
    void SetUp() override {
        std::string why;
        connection = platform::host::XConnection::open(why);
        if (!connection) GTEST_SKIP() << "no X display: " << why;
        // The record has to exist before the next two lines, and both must get the same object:
        // `program` is given it as the poster, the monitoring as the reader of raw events.
        ownPosts = std::make_shared<platform::host::OwnKeyPosts>();
        program.setOwnPosts(ownPosts);
        monitoring = std::make_unique<platform::host::X11InputMonitoring>(connection, ownPosts);
        if (!monitoring->available()) GTEST_SKIP() << "the X server has no XInput 2";
    }

    // Posts a press and a release with the same flags. A tag of 0 means that the user-data field
    // is not set at all, as for the user's keys.
    static void type(platform::host::XTestEvents& poster, std::uint16_t keyCode, std::uint64_t flags,
                     std::int64_t tag = 0) {
        for (bool down : {true, false}) {
            auto event = poster.createKeyboardEvent(std::nullopt, keyCode, down);
            ASSERT_TRUE(event);
            event->flags = flags;
            if (tag != 0) event->fields.setInteger(platform::eventField::eventSourceUserData, tag);
            poster.post(*event, platform::EventTarget::hidEventTap());
        }
    }

    // Checks the condition before each read, so one that already holds returns at once. A timeout
    // is not reported; the assertions after the call have to catch it.
    template <typename Condition>
    void waitUntil(Condition condition, double seconds = 5) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!condition() && std::chrono::steady_clock::now() < deadline) connection->waitAndDispatch(0.05);
    }

    std::shared_ptr<platform::host::XConnection> connection;
    std::shared_ptr<platform::host::OwnKeyPosts> ownPosts;
    platform::host::XTestEvents program{[](std::string_view) {}};
    platform::host::XTestEvents user{[](std::string_view) {}};
    std::unique_ptr<platform::host::X11InputMonitoring> monitoring;
};

} // namespace

TEST_F(X11InputMonitoringTest, KeyPressesReachTheTapWithTheirModifiersAndTheProgramsOwnKeysCarryItsTag) {
    struct Seen {
        std::uint16_t keyCode;
        std::uint64_t flags;
        std::int64_t pid;
        std::int64_t tag;
    };
    // Declared before the tap, whose callback writes into it, so it is destroyed after the tap.
    std::vector<Seen> seen;
    auto tap = monitoring->createKeyDownListenTap([&](platform::TapEventType type, const platform::KeyboardEvent& e) {
        ASSERT_EQ(type, platform::TapEventType::keyDown);
        seen.push_back({e.keyCode, e.flags, e.fields.integer(platform::eventField::eventSourceUnixProcessID),
                        e.fields.integer(platform::eventField::eventSourceUserData)});
    });
    ASSERT_TRUE(tap);
    EXPECT_FALSE(monitoring->isSecureEventInputEnabled());

    // One after the other, as a user's typing and the program's posts come: X cannot tell
    // them apart when both press the same key at the same moment.
    type(user, 0, 0); // a
    waitUntil([&] { return seen.size() >= 1; });
    type(user, 17, KeyCombo::maskControl); // ctrl+t: Control goes down first
    // Control and t are two key presses, so the total goes from 1 to 3, not to 2.
    waitUntil([&] { return seen.size() >= 3; });
    type(program, 0, 0, 0x4352564E); // the program's own "a"
    waitUntil([&] { return seen.size() >= 4; });
    // Four presses were made: a, Control, t and the program's a. Releases are posted too, so a tap
    // that also heard them would have more entries than this.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].keyCode, 0);
    EXPECT_EQ(seen[0].flags, 0u);
    EXPECT_EQ(seen[0].pid, 0);
    EXPECT_EQ(seen[1].keyCode, 59); // Control itself
    EXPECT_EQ(seen[2].keyCode, 17);
    EXPECT_EQ(seen[2].flags, KeyCombo::maskControl);
    EXPECT_EQ(seen[2].tag, 0);
    EXPECT_EQ(seen[3].keyCode, 0);
    EXPECT_EQ(seen[3].flags, 0u);
    // The process number tells the two sources apart: 0 for the user's keys, this process for the
    // program's own. The first and last entries are otherwise the same key with the same flags.
    EXPECT_EQ(seen[3].pid, ::getpid());
    EXPECT_EQ(seen[3].tag, 0x4352564E);

    // A disabled tap hears nothing; a removed one neither.
    tap->setEnabled(false);
    type(user, 1, 0);
    connection->waitAndDispatch(0.3);
    EXPECT_EQ(seen.size(), 4u);
    // Enabled again before it is removed, so that the silence after the next key comes from the
    // removal and not from the earlier disabling.
    tap->setEnabled(true);
    tap.reset();
    type(user, 1, 0);
    connection->waitAndDispatch(0.3);
    EXPECT_EQ(seen.size(), 4u);
}

TEST_F(X11InputMonitoringTest, TheLeftButtonItsDragsAndModifierChangesReachTheMouseMonitors) {
    std::vector<platform::MonitoredMouseEvent> heard;
    auto monitor = monitoring->addGlobalMouseMonitor(
        [&](const platform::MonitoredMouseEvent& e) { heard.push_back(e); });
    ASSERT_TRUE(monitor);
    using platform::MouseEventType;
    auto post = [&](MouseEventType kind, Point at) {
        auto event = user.createMouseEvent(std::nullopt, kind, at, platform::MouseButton::left);
        ASSERT_TRUE(event);
        user.post(*event, platform::EventTarget::hidEventTap());
    };
    post(MouseEventType::mouseMoved, {300, 300}); // not heard: no button is down
    post(MouseEventType::leftMouseDown, {300, 300});
    post(MouseEventType::leftMouseDragged, {340, 310});
    post(MouseEventType::leftMouseUp, {340, 310});
    // Waits for the release, not for a number of events, because the assertions below allow more
    // than one drag event between the press and the release.
    waitUntil([&] { return !heard.empty() && heard.back().type == MonitoredEventType::leftMouseUp; });
    ASSERT_GE(heard.size(), 3u);
    // Also shows that the first move was not heard, since it was posted before the press and would
    // be at the front.
    EXPECT_EQ(heard.front().type, MonitoredEventType::leftMouseDown);
    EXPECT_EQ(heard[1].type, MonitoredEventType::leftMouseDragged);
    EXPECT_EQ(heard.back().type, MonitoredEventType::leftMouseUp);

    // Without this the three or more mouse events would already satisfy the wait for two, and the
    // indices below would point at them.
    heard.clear();
    type(user, 56, KeyCombo::maskShift); // Shift alone, down and up
    waitUntil([&] { return heard.size() >= 2; });
    ASSERT_EQ(heard.size(), 2u);
    // Each event carries the modifiers as they are after the change: Shift when it goes down, 0
    // when it comes up.
    EXPECT_EQ(heard[0], (platform::MonitoredMouseEvent{MonitoredEventType::flagsChanged, KeyCombo::maskShift}));
    EXPECT_EQ(heard[1], (platform::MonitoredMouseEvent{MonitoredEventType::flagsChanged, 0}));
}

} // namespace corvane
