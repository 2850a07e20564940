/*
 * Posts keys, clicks and scrolls to the X display and compares what a separate X client on that
 * display reports, one line of text for each press or release. Shortcuts and single keys go
 * through a KeyPoster on top of XTestEvents, while mouse and scroll events are created and posted
 * on XTestEvents itself. The tests then take the expected number of lines from the client and
 * compare them in order, so an extra or missing modifier press shows up as a shifted list. Where
 * no client can connect, the test is skipped with the reason.
 */
#include "TestXClient.h"

#include "Quillmont/actions/KeyPoster.h"
#include "ZadizezIved/KeyCombo.h"
#include "platform/ManualScheduler.h"
#include "platform/host/x11/XTestEvents.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvane {

namespace {

using Lines = std::vector<std::string>;

// Posting through XTest to the display the tests run under, and what a client there receives.
class XTestEventsTest : public testing::Test {
protected:
    void SetUp() override {
        std::string why;
        client = TestXClient::connect(why);
        // Skipping returns from SetUp at once, so the lines below can rely on a client.
        if (!client) GTEST_SKIP() << why;
        ASSERT_TRUE(events.available());
        client->clear();
    }

    // A text that does not parse marks the test as failed but still yields an empty combo, because
    // ASSERT macros cannot be used in a function that returns a value.
    KeyCombo combo(const char* text) {
        auto parsed = parseKeyCombo(text);
        EXPECT_TRUE(parsed) << text;
        return parsed.value_or(KeyCombo{});
    }

    std::unique_ptr<TestXClient> client;
    Lines said;
    // Members are built in the order they are declared: the callback writes to said, and the
    // poster below takes events and scheduler, so those have to come first.
    platform::host::XTestEvents events{[this](std::string_view line) { said.emplace_back(line); }};
    platform::ManualScheduler scheduler;
    KeyPoster poster{events, scheduler};
};

} // namespace

TEST_F(XTestEventsTest, APlainShortcutPressesItsModifiersAroundTheKey) {
    poster.postPlain(combo("ctrl+shift+t"));
    // X reports the modifiers as they were just before an event. The press of Control_L therefore
    // names none, while its release still names Control. The key arrives as T, not t, because
    // Shift is down.
    EXPECT_EQ(client->take(6),
              (Lines{"press Control_L", "press Shift_L Control", "press T Control+Shift", "release T Control+Shift",
                     "release Shift_L Control+Shift", "release Control_L Control"}));
    EXPECT_EQ(events.flagsState(platform::EventSourceState::hidSystemState), 0u);
    EXPECT_TRUE(said.empty());
}

TEST_F(XTestEventsTest, CommandAndOptionAreSuperAndAlt) {
    poster.postPlain(combo("opt+cmd+a"));
    EXPECT_EQ(client->take(6), (Lines{"press Alt_L", "press Super_L Alt", "press a Alt+Super", "release a Alt+Super",
                                      "release Super_L Alt+Super", "release Alt_L Alt"}));
}

TEST_F(XTestEventsTest, ModifiersPostedAsKeysAreNotPressedAgain) {
    // As a system-state shortcut goes: the program presses the modifiers itself.
    poster.postSystemState(combo("ctrl+up"));
    EXPECT_EQ(client->take(4),
              (Lines{"press Control_L", "press Up Control", "release Up Control", "release Control_L Control"}));
}

TEST_F(XTestEventsTest, HeldModifiersShowInTheFlagsState) {
    poster.post(std::nullopt, {.keyCode = 56, .down = true}, platform::EventTarget::hidEventTap());
    EXPECT_EQ(events.flagsState(platform::EventSourceState::hidSystemState), KeyCombo::maskShift);
    // A key whose flags name a modifier that is down already goes down on its own.
    poster.postPlain(combo("shift+1"));
    poster.post(std::nullopt, {.keyCode = 56, .down = false}, platform::EventTarget::hidEventTap());
    // Shift_L goes down and up once, although the combo names shift too, and the key 1 arrives as
    // exclam because of the held Shift.
    EXPECT_EQ(client->take(4),
              (Lines{"press Shift_L", "press exclam Shift", "release exclam Shift", "release Shift_L Shift"}));
    EXPECT_EQ(events.flagsState(platform::EventSourceState::hidSystemState), 0u);
}

TEST_F(XTestEventsTest, ClicksGoWhereTheyArePointedAndScrollsTurnIntoWheelClicks) {
    using platform::MouseButton;
    using platform::MouseEventType;
    for (auto type : {MouseEventType::leftMouseDown, MouseEventType::leftMouseUp}) {
        events.post(*events.createMouseEvent(std::nullopt, type, {120, 45}, MouseButton::left),
                    platform::EventTarget::hidEventTap());
    }
    events.post(*events.createMouseEvent(std::nullopt, MouseEventType::rightMouseDown, {8, 9}, MouseButton::right),
                platform::EventTarget::hidEventTap());
    events.post(*events.createMouseEvent(std::nullopt, MouseEventType::rightMouseUp, {8, 9}, MouseButton::right),
                platform::EventTarget::hidEventTap());
    EXPECT_EQ(client->take(4), (Lines{"button 1 down at 120,45", "button 1 up at 120,45", "button 3 down at 8,9",
                                      "button 3 up at 8,9"}));

    // The first number is vertical and the second horizontal: -2 gives two clicks of button 5, and
    // 1 gives one click of button 6. Scrolls carry no place here, so they land at 8,9, where the
    // last click left the pointer.
    events.post(*events.createScrollEvent(std::nullopt, platform::ScrollUnit::line, {-2, 1}),
                platform::EventTarget::hidEventTap());
    // 25 pixels are two steps and 5 left over; 5 more make the third.
    events.post(*events.createScrollEvent(std::nullopt, platform::ScrollUnit::pixel, {25}),
                platform::EventTarget::hidEventTap());
    events.post(*events.createScrollEvent(std::nullopt, platform::ScrollUnit::pixel, {5}),
                platform::EventTarget::hidEventTap());
    auto wheel = client->take(12);
    EXPECT_EQ(wheel,
              (Lines{"button 5 down at 8,9", "button 5 up at 8,9", "button 5 down at 8,9", "button 5 up at 8,9",
                     "button 6 down at 8,9", "button 6 up at 8,9", "button 4 down at 8,9", "button 4 up at 8,9",
                     "button 4 down at 8,9", "button 4 up at 8,9", "button 4 down at 8,9", "button 4 up at 8,9"}));
}

TEST_F(XTestEventsTest, AKeyTheKeyboardMapLacksIsPostedOnASpareKey) {
    // F20 has no key on most keyboard maps.
    poster.postPlain(combo("f20"));
    EXPECT_EQ(client->take(2), (Lines{"press F20", "release F20"}));
}

} // namespace corvane
