/*
 * Posts keyboard, mouse and scroll events through WaylandEvents and compares what reaches its
 * input route with the Linux input codes expected there. The route writes a line of text for each
 * call into a log the test also holds, so the order of presses, releases and moves can be compared
 * as a list. Events go in straight through post or by way of KeyPoster. The log also steers the
 * route: a refusal must be set before the route opens, and the failure callback is there only once
 * it has opened.
 */
#include "Quillmont/actions/KeyPoster.h"
#include "ZadizezIved/KeyCombo.h"
#include "platform/ManualScheduler.h"
#include "platform/host/wayland/WaylandEvents.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <memory>
#include <string>
#include <vector>

namespace corvane {

namespace {

using platform::host::InputRoute;
using platform::host::WaylandEvents;
using Lines = std::vector<std::string>;

// A route that writes down what it is asked to carry; it can refuse to open, and break when told
// (as a compositor that goes away, or a portal that closes the session).
class RecordingRoute final : public InputRoute {
public:
    struct Log {
        Lines events;
        std::optional<std::string> refusal;
        Fail fail;
    };
    explicit RecordingRoute(std::shared_ptr<Log> log) : log_(std::move(log)) {}
    std::string name() const override { return "Test route"; }
    Status open(Fail fail) override {
        log_->fail = std::move(fail);
        if (log_->refusal) return Error{*log_->refusal};
        return Ok{};
    }
    void key(std::uint16_t code, bool down) override { write("key " + std::to_string(code), down); }
    void button(std::uint16_t code, bool down) override { write("button " + std::to_string(code), down); }
    void moveTo(Point at) override {
        log_->events.push_back("move " + std::to_string(int(at.x)) + "," + std::to_string(int(at.y)));
    }
    void scroll(Axis axis, std::int32_t steps) override {
        log_->events.push_back(std::string(axis == Axis::vertical ? "scroll vertical " : "scroll horizontal ") +
                               std::to_string(steps));
    }
    void flush() override { log_->events.push_back("flush"); }

private:
    void write(const std::string& what, bool down) { log_->events.push_back(what + (down ? " down" : " up")); }
    std::shared_ptr<Log> log_;
};

// The key lines of a log, without the flushes.
Lines keyLines(const Lines& events) {
    Lines keys;
    for (const auto& line : events) {
        if (line != "flush") keys.push_back(line);
    }
    return keys;
}

std::string down(int code) { return "key " + std::to_string(code) + " down"; }
std::string up(int code) { return "key " + std::to_string(code) + " up"; }

class WaylandEventsTest : public testing::Test {
protected:
    KeyCombo combo(const char* text) {
        auto parsed = parseKeyCombo(text);
        // A text that does not parse marks the test failed but goes on with an empty combination,
        // because ASSERT_TRUE cannot be used in a function that returns a value.
        EXPECT_TRUE(parsed) << text;
        return parsed.value_or(KeyCombo{});
    }
    void postKey(std::uint16_t keyCode, bool keyDown, std::uint64_t flags = 0) {
        auto event = events.createKeyboardEvent(std::nullopt, keyCode, keyDown);
        event->flags = flags;
        events.post(*event, platform::EventTarget::hidEventTap());
    }

    // The order of these members matters: events copies the log pointer and its callback writes to
    // said, and poster is built from events and scheduler, so each comes after what it uses and is
    // destroyed before it.
    std::shared_ptr<RecordingRoute::Log> log = std::make_shared<RecordingRoute::Log>();
    Lines said;
    WaylandEvents events{std::make_unique<RecordingRoute>(log),
                         [this](std::string_view line) { said.emplace_back(line); }};
    platform::ManualScheduler scheduler;
    KeyPoster poster{events, scheduler};
};

// Codes as the events take them, not as the route gets them: 40 comes out as KEY_K, which is 37 on
// Linux, where 40 itself is the apostrophe key.
constexpr std::uint16_t kKey = 40;
constexpr std::uint16_t leftShiftKey = 56;

} // namespace

TEST_F(WaylandEventsTest, KeysGoByThePCKeyboardsCodesWithTheirModifiersAroundThem) {
    struct Case {
        const char* combo;
        Lines keys;
    };
    // Modifiers are let go in the reverse of the order they went down: ctrl+shift+k presses Ctrl,
    // Shift, K and releases K, Shift, Ctrl. Here opt comes out as left Alt and cmd as left Meta.
    const std::vector<Case> cases{
        {"ctrl+shift+k",
         {down(KEY_LEFTCTRL), down(KEY_LEFTSHIFT), down(KEY_K), up(KEY_K), up(KEY_LEFTSHIFT), up(KEY_LEFTCTRL)}},
        {"opt+cmd+a",
         {down(KEY_LEFTALT), down(KEY_LEFTMETA), down(KEY_A), up(KEY_A), up(KEY_LEFTMETA), up(KEY_LEFTALT)}},
        {"left", {down(KEY_LEFT), up(KEY_LEFT)}},
        {"f5", {down(KEY_F5), up(KEY_F5)}},
        {"space", {down(KEY_SPACE), up(KEY_SPACE)}},
    };
    for (const auto& given : cases) {
        SCOPED_TRACE(given.combo);
        log->events.clear();
        poster.postPlain(combo(given.combo));
        EXPECT_EQ(keyLines(log->events), given.keys);
    }
    EXPECT_EQ(events.flagsState(platform::EventSourceState::hidSystemState), 0u);
    EXPECT_TRUE(said.empty());
}

TEST_F(WaylandEventsTest, AModifierHeldByAPostedModifierKeyIsNotPressedAgain) {
    postKey(leftShiftKey, true);
    EXPECT_EQ(events.flagsState(platform::EventSourceState::hidSystemState), KeyCombo::maskShift);
    // Shift is already down, so only Control is added before K, though the flags name both.
    postKey(kKey, true, KeyCombo::maskShift | KeyCombo::maskControl);
    EXPECT_EQ(events.flagsState(platform::EventSourceState::hidSystemState),
              KeyCombo::maskShift | KeyCombo::maskControl);
    postKey(kKey, false, KeyCombo::maskShift | KeyCombo::maskControl);
    postKey(leftShiftKey, false);
    // Shift outlasts K because its own key holds it: Control, pressed only for K, goes up first.
    EXPECT_EQ(keyLines(log->events), (Lines{down(KEY_LEFTSHIFT), down(KEY_LEFTCTRL), down(KEY_K), up(KEY_K),
                                            up(KEY_LEFTCTRL), up(KEY_LEFTSHIFT)}));
    EXPECT_EQ(events.flagsState(platform::EventSourceState::hidSystemState), 0u);
}

TEST_F(WaylandEventsTest, ARouteThatBreaksHalfwayLetsGoOfWhatItHeldAndSaysSoOnce) {
    postKey(kKey, true, KeyCombo::maskCommand);
    log->events.clear();
    log->fail("the compositor went away");
    EXPECT_EQ(keyLines(log->events), (Lines{up(KEY_K), up(KEY_LEFTMETA)})) << "nothing stays held";
    log->events.clear();
    // The late release of K, a new combination and a second failure must all leave the log empty
    // and add nothing to the one line said.
    postKey(kKey, false, KeyCombo::maskCommand);
    poster.postPlain(combo("ctrl+k"));
    log->fail("again");
    EXPECT_TRUE(log->events.empty()) << "a broken route carries nothing more";
    EXPECT_EQ(said, (Lines{"Test route: keys, clicks and scrolls are not posted: the compositor went away"}));
    EXPECT_FALSE(events.available());
    EXPECT_EQ(events.flagsState(platform::EventSourceState::hidSystemState), 0u);
}

TEST(WaylandEventsRefusal, ARouteThatCannotOpenSaysSoOnceAndCarriesNothing) {
    auto log = std::make_shared<RecordingRoute::Log>();
    log->refusal = "not offered";
    Lines said;
    WaylandEvents events(std::make_unique<RecordingRoute>(log),
                         [&](std::string_view line) { said.emplace_back(line); });
    platform::ManualScheduler scheduler;
    KeyPoster poster(events, scheduler);
    auto parsed = parseKeyCombo("ctrl+k");
    ASSERT_TRUE(parsed);
    poster.postPlain(*parsed);
    poster.postPlain(*parsed);
    EXPECT_FALSE(events.available());
    EXPECT_TRUE(log->events.empty());
    EXPECT_EQ(said, (Lines{"Test route: keys, clicks and scrolls are not posted: not offered"}));
}

TEST(WaylandEventsEnd, KeysAndButtonsStillDownAreReleasedAtTheEnd) {
    auto log = std::make_shared<RecordingRoute::Log>();
    {
        // The log is held outside the block, so what the destructor of events sends to the route
        // can still be read afterwards.
        WaylandEvents events(std::make_unique<RecordingRoute>(log), nullptr);
        auto key = events.createKeyboardEvent(std::nullopt, kKey, true);
        key->flags = KeyCombo::maskAlternate;
        events.post(*key, platform::EventTarget::hidEventTap());
        events.post(*events.createMouseEvent(std::nullopt, platform::MouseEventType::leftMouseDown, {12, 34},
                                             platform::MouseButton::left),
                    platform::EventTarget::hidEventTap());
        // Drops the presses, leaving only what the destruction at the end of the block adds.
        log->events.clear();
    }
    EXPECT_EQ(keyLines(log->events), (Lines{up(KEY_K), up(KEY_LEFTALT), "button " + std::to_string(BTN_LEFT) + " up"}));
}

TEST_F(WaylandEventsTest, ClicksMoveThenPressAndScrollsGoInWheelStepsDownAndRightPositive) {
    // Both halves of the click carry the position, so a move comes before the release as well as
    // before the press.
    for (auto type : {platform::MouseEventType::rightMouseDown, platform::MouseEventType::rightMouseUp}) {
        events.post(*events.createMouseEvent(std::nullopt, type, {640, 400}, platform::MouseButton::right),
                    platform::EventTarget::hidEventTap());
    }
    // The first amount is vertical and the second horizontal, and both change sign on the way: 3
    // and -2 become -3 and 2 steps.
    events.post(*events.createScrollEvent(std::nullopt, platform::ScrollUnit::line, {3, -2}),
                platform::EventTarget::hidEventTap());
    // Pixels gather into steps of ten.
    for (int i = 0; i < 3; ++i) {
        // With the sign turned, the amounts gather to 7, 14 and 11: the first gives no step, the
        // second gives one and leaves 4, the third gives one and leaves 1.
        events.post(*events.createScrollEvent(std::nullopt, platform::ScrollUnit::pixel, {-7}),
                    platform::EventTarget::hidEventTap());
    }
    const std::string right = std::to_string(BTN_RIGHT);
    EXPECT_EQ(keyLines(log->events),
              (Lines{"move 640,400", "button " + right + " down", "move 640,400", "button " + right + " up",
                     "scroll vertical -3", "scroll horizontal 2", "scroll vertical 1", "scroll vertical 1"}));
}

} // namespace corvane
