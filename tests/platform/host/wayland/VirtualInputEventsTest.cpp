/*
 * Posts keys, clicks and scroll steps to a live compositor and compares them with the lines a
 * separate client process prints on receiving them. The fixture connects, starts the client, makes
 * the event port on that connection and a key poster on the port, then waits until the client has
 * the keyboard. The tests post first and then read the client's output in order, so lines one
 * check leaves unread fall to the next. Complaints from the port gather in a list of their own.
 */
#include "SessionProgram.h"

#include "Quillmont/actions/KeyPoster.h"
#include "ZadizezIved/KeyCombo.h"
#include "platform/ManualScheduler.h"
#include "platform/host/wayland/VirtualInputEvents.h"
#include "platform/host/wayland/WaylandConnection.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace corvane {

namespace {

using Lines = std::vector<std::string>;
using platform::host::VirtualInputEvents;
using platform::host::WaylandConnection;

// Posting through the virtual keyboard and pointer of the wlroots compositor the tests run in
// (scripts/with-wayland), and what a focused client of our own there receives.
class VirtualInputEventsTest : public testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("WAYLAND_DISPLAY")) GTEST_SKIP() << "no Wayland display (run under scripts/with-wayland)";
        std::string why;
        connection = WaylandConnection::open(why);
        ASSERT_TRUE(connection) << why;
        // A failed connection fails the test, but a compositor without this interface only skips
        // it.
        if (!connection->offered(VirtualInputEvents::keyboardInterface))
            GTEST_SKIP() << "the compositor offers no virtual keyboard";
        client = SessionProgram::start({CORVANE_WAYLAND_TEST_CLIENT});
        ASSERT_TRUE(client);
        ASSERT_TRUE(client->waitForLine("ready")) << testing::PrintToString(client->printed());
        events = std::make_unique<VirtualInputEvents>(connection,
                                                      [this](std::string_view line) { said.emplace_back(line); });
        ASSERT_TRUE(events->available()) << testing::PrintToString(said);
        poster = std::make_unique<KeyPoster>(*events, scheduler);
        // The seat has a keyboard once ours is there; the client takes it and has its focus.
        ASSERT_TRUE(client->waitForLine("keyboard enter")) << testing::PrintToString(client->printed());
    }

    // EXPECT rather than ASSERT, since the function returns a value: a text that does not parse
    // marks the test failed and goes on with an empty combination.
    KeyCombo combo(const char* text) {
        auto parsed = parseKeyCombo(text);
        EXPECT_TRUE(parsed) << text;
        return parsed.value_or(KeyCombo{});
    }

    // The next `count` lines of keys, buttons and scroll steps the client received.
    Lines take(std::size_t count) {
        Lines taken;
        // Ends early when the client gives no further line, so missing input shows up as a shorter
        // list in the caller's comparison.
        while (taken.size() < count) {
            auto line = client->nextLine();
            if (!line) break;
            // Other lines, such as "keyboard enter" or "pointer", are dropped without counting.
            if (line->starts_with("press ") || line->starts_with("release ") || line->starts_with("button ") ||
                line->starts_with("scroll "))
                taken.push_back(*line);
        }
        return taken;
    }

    // Posts one half of a click; a whole one takes a down and an up call, with a type and button
    // that agree.
    void click(platform::MouseEventType type, Point at, platform::MouseButton button) {
        events->post(*events->createMouseEvent(std::nullopt, type, at, button), platform::EventTarget::hidEventTap());
    }

    std::shared_ptr<WaylandConnection> connection;
    std::unique_ptr<SessionProgram> client;
    // Declared before the events, whose callback appends here, so that it is destroyed after them.
    Lines said;
    std::unique_ptr<VirtualInputEvents> events;
    platform::ManualScheduler scheduler;
    std::unique_ptr<KeyPoster> poster;
};

// A shortcut and the lines expected for it; their number is also how many lines the test reads.
struct PlainShortcut {
    const char* combo;
    Lines received;
};

} // namespace

// The names after a key are the modifiers in force before that event: Shift_L goes down with only
// Control listed, and its release still lists Shift. Modifiers come up in the reverse of the order
// they went down.
TEST_F(VirtualInputEventsTest, APlainShortcutPressesItsModifiersAroundTheKey) {
    const std::vector<PlainShortcut> shortcuts{
        {"ctrl+shift+t",
         {"press Control_L", "press Shift_L Control", "press T Control+Shift", "release T Control+Shift",
          "release Shift_L Control+Shift", "release Control_L Control"}},
        // Command and Option are Super and Alt.
        {"opt+cmd+a",
         {"press Alt_L", "press Super_L Alt", "press a Alt+Super", "release a Alt+Super", "release Super_L Alt+Super",
          "release Alt_L Alt"}},
        // Keys no usual layout has in one place type as meant: the keymap is the program's own.
        {"ctrl+jis-yen", {"press Control_L", "press yen Control", "release yen Control", "release Control_L Control"}},
        {"f20", {"press F20", "release F20"}},
    };
    for (const auto& shortcut : shortcuts) {
        poster->postPlain(combo(shortcut.combo));
        EXPECT_EQ(take(shortcut.received.size()), shortcut.received) << shortcut.combo;
        // Checked in each round, so a modifier left held is reported with the shortcut that left
        // it.
        EXPECT_EQ(events->flagsState(platform::EventSourceState::hidSystemState), 0u) << shortcut.combo;
    }
    EXPECT_TRUE(said.empty()) << testing::PrintToString(said);
}

TEST_F(VirtualInputEventsTest, HeldModifiersShowInTheFlagsStateAndAreNotPressedAgain) {
    poster->post(std::nullopt, {.keyCode = 56, .down = true}, platform::EventTarget::hidEventTap());
    EXPECT_EQ(events->flagsState(platform::EventSourceState::hidSystemState), KeyCombo::maskShift);
    // Shift is already down from the post above, so only the 1 goes down and up: four lines in all
    // instead of six, and Shift's release comes from the explicit post below.
    poster->postPlain(combo("shift+1"));
    poster->post(std::nullopt, {.keyCode = 56, .down = false}, platform::EventTarget::hidEventTap());
    EXPECT_EQ(take(4), (Lines{"press Shift_L", "press 1 Shift", "release 1 Shift", "release Shift_L Shift"}));
    EXPECT_EQ(events->flagsState(platform::EventSourceState::hidSystemState), 0u);
}

TEST_F(VirtualInputEventsTest, KeysAndModifiersStillDownAreReleasedWhenThePosterGoes) {
    auto pressed = combo("ctrl+shift+t");
    // Only the down half is posted; its flags bring Control and Shift down first, which leaves
    // three keys held.
    poster->post(std::nullopt, {.keyCode = pressed.keyCode, .down = true, .flags = pressed.flags},
                 platform::EventTarget::hidEventTap());
    EXPECT_EQ(take(3), (Lines{"press Control_L", "press Shift_L Control", "press T Control+Shift"}));
    // Destroying the event port is what releases the held keys. The fixture still holds the
    // connection, so the flush can send those releases out.
    events.reset();
    connection->flush();
    EXPECT_EQ(take(3),
              (Lines{"release T Control+Shift", "release Shift_L Control+Shift", "release Control_L Control"}));
}

TEST_F(VirtualInputEventsTest, ClicksGoWhereTheyArePointedAndScrollsTurnIntoWheelSteps) {
    using platform::MouseButton;
    using platform::MouseEventType;
    // The keyboard focus awaited in the setup says nothing of the pointer, so that is awaited
    // separately.
    ASSERT_TRUE(client->waitForLine("pointer")) << testing::PrintToString(client->printed());
    // The client's window fills the screen: its points are the screen's.
    click(MouseEventType::leftMouseDown, {120, 45}, MouseButton::left);
    click(MouseEventType::leftMouseUp, {120, 45}, MouseButton::left);
    click(MouseEventType::rightMouseDown, {8, 9}, MouseButton::right);
    click(MouseEventType::rightMouseUp, {8, 9}, MouseButton::right);
    EXPECT_EQ(take(4), (Lines{"button 1 down at 120,45", "button 1 up at 120,45", "button 3 down at 8,9",
                              "button 3 up at 8,9"}));

    // The vertical amount comes first: -2 gives two steps down, and the horizontal 1 gives one
    // step left.
    events->post(*events->createScrollEvent(std::nullopt, platform::ScrollUnit::line, {-2, 1}),
                 platform::EventTarget::hidEventTap());
    // 25 pixels are two steps and 5 left over; 5 more make the third.
    events->post(*events->createScrollEvent(std::nullopt, platform::ScrollUnit::pixel, {25}),
                 platform::EventTarget::hidEventTap());
    events->post(*events->createScrollEvent(std::nullopt, platform::ScrollUnit::pixel, {5}),
                 platform::EventTarget::hidEventTap());
    // Three steps come from the line scroll, two from the 25 pixels and one from the 5 added to
    // the remainder.
    EXPECT_EQ(take(6), (Lines{"scroll down", "scroll down", "scroll left", "scroll up", "scroll up", "scroll up"}));
    EXPECT_TRUE(said.empty()) << testing::PrintToString(said);
}

TEST_F(VirtualInputEventsTest, AConnectionThatBrokeIsSaidOnceAndPostingIsRefused) {
    // As when the compositor goes away: the socket ends.
    ASSERT_EQ(::shutdown(connection->fileDescriptor(), SHUT_RDWR), 0);
    // What the compositor sent before is read first, then the end.
    for (int read = 0; read < 10 && connection->isConnected(); ++read) connection->dispatch();
    // The break is noticed by reading, not by the shutdown itself, hence the bounded dispatches
    // before this check.
    EXPECT_FALSE(connection->isConnected());
    poster->postPlain(combo("a"));
    click(platform::MouseEventType::leftMouseDown, {10, 10}, platform::MouseButton::left);
    EXPECT_FALSE(events->preflightPostEventAccess());
    // A key and a click were both posted after the break, yet the whole list is one line: the
    // second attempt adds nothing.
    EXPECT_EQ(said, (Lines{"Wayland: keys, clicks and scrolls are no longer posted: the connection to the compositor "
                           "ended"}));
}

} // namespace corvane
