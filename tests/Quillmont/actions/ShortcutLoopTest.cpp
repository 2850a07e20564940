/*
 * Runs shortcut loops on a simulated scheduler and checks the key events they post, how they
 * repeat and what ends them. A loop is started for a gesture and a target application, and each
 * later tick comes only from advance, so timing is exact. Most tests drain the effects of one step
 * before advancing to the next, then look at the loop state that the store exposes.
 */
#include "Quillmont/actions/ShortcutLoop.h"
#include "support/ActionFixture.h"

#include <gtest/gtest.h>

namespace corvane {

using platform::sim::SimulatedApplication;

namespace {

class ShortcutLoopTest : public ActionFixture {
protected:
    ShortcutLoopTest() {
        // Announcements of isShortcutLoopRunning, to see that stopping twice announces once.
        observation = store->observeWillChange([this](Store::Field field) {
            if (field == Store::Field::isShortcutLoopRunning) ++runningAnnouncements;
        });
    }

    // The target is whatever application is in front at the moment of the call. Leaving out the
    // touching device means that no fingers rest on the trackpad.
    void start(const Action& action, const std::string& gesture = "3-swipe-up",
               std::optional<platform::MultitouchDevice> touching = std::nullopt) {
        store->startShortcutLoop(action, gesture, desktop.workspace().frontmostApplication(), touching);
    }
    // The ending of an event sent to one process. The application must have a bundle identifier,
    // since it is dereferenced.
    std::string toPid(SimulatedApplication& application) {
        return " from hid state tag CRVN \u2192 pid " + std::to_string(application.processIdentifier()) + " (" +
               *application.bundleIdentifier() + ")";
    }

    // Only the address is used, as a device handle that is distinct and not null.
    static inline int trackpad = 0;
    const platform::MultitouchDevice device = &trackpad;
    // Initialized before the constructor body runs, so TextEdit is already in front when a test
    // begins.
    SimulatedApplication& editor = frontApp("com.apple.TextEdit");
    const Action loop{.keys = "cmd+right", .preset = ActionKind::shortcutLoop};
    // Flags 0xb00000 are command 0x100000 plus the two bits that arrow keys carry, 0x200000 and
    // 0x800000.
    const Lines rightPress{"key down cmd+right (0x7c flags 0xb00000)" + hidStateTagged,
                           "key up cmd+right (0x7c flags 0xb00000)" + hidStateTagged};
    // Counts starts as well as stops, since both change the field.
    int runningAnnouncements = 0;
    // Declared after the counter and so destroyed before it, which ends the callback while the
    // counter still exists.
    Connection observation;
};

} // namespace

TEST_F(ShortcutLoopTest, PressesAtOnceAndThenEveryIntervalWhileTheTargetIsInFront) {
    start(loop);
    EXPECT_EQ(takeEffects(), rightPress) << "command with an arrow carries the arrow bits";
    ASSERT_TRUE(store->shortcutLoop());
    EXPECT_EQ(store->shortcutLoop()->gesture, "3-swipe-up");
    EXPECT_EQ(store->shortcutLoop()->pid, editor.processIdentifier());
    EXPECT_EQ(store->shortcutLoop()->device, std::nullopt);
    EXPECT_EQ(store->shortcutLoop()->heldKey, std::nullopt);
    EXPECT_TRUE(store->isShortcutLoopRunning());

    // The default interval is 0.1 seconds: nothing at 0.099, a press at 0.1.
    advance(0.099);
    EXPECT_EQ(takeEffects(), Lines{});
    advance(0.001);
    EXPECT_EQ(takeEffects(), rightPress);
    advance(0.2);
    // Two ticks in 0.2 seconds, each a key down and a key up.
    EXPECT_EQ(takeEffects().size(), 4u);
}

TEST_F(ShortcutLoopTest, TheIntervalIsClampedTo50To1000ms) {
    struct Case {
        std::optional<std::int64_t> milliseconds;
        double seconds;
    };
    for (const auto& c : std::vector<Case>{
             {std::nullopt, 0.1}, {10, 0.05}, {50, 0.05}, {250, 0.25}, {1000, 1.0}, {5000, 1.0}, {-3, 0.05}}) {
        EXPECT_DOUBLE_EQ(ShortcutLoop::interval(c.milliseconds), c.seconds) << c.milliseconds.value_or(0);
    }

    // The clamp also holds for a running loop: 10 ms asked for, first repeat at 50 ms.
    Action fast = loop;
    fast.repeatMilliseconds = 10;
    start(fast);
    takeEffects();
    advance(0.049);
    EXPECT_EQ(takeEffects(), Lines{});
    advance(0.001);
    EXPECT_EQ(takeEffects(), rightPress);
}

TEST_F(ShortcutLoopTest, TheSameGestureStopsTheLoopAndAnotherReplacesIt) {
    start(loop);
    // The second start with the same gesture acts as a stop.
    start(loop);
    EXPECT_FALSE(store->shortcutLoop());
    EXPECT_FALSE(store->isShortcutLoopRunning());
    takeEffects();
    advance(1);
    EXPECT_EQ(takeEffects(), Lines{});

    start(loop, "3-swipe-up");
    start(Action{.keys = "cmd+z", .preset = ActionKind::shortcutLoop}, "3-swipe-down");
    EXPECT_EQ(store->shortcutLoop()->gesture, "3-swipe-down");
    takeEffects();
    advance(0.1);
    EXPECT_EQ(takeEffects(), (Lines{"key down cmd+z (0x6 flags 0x100000)" + hidStateTagged,
                                    "key up cmd+z (0x6 flags 0x100000)" + hidStateTagged}))
        << "only the new loop's timer runs";
}

TEST_F(ShortcutLoopTest, ATargetThatLeavesTheFrontEndsTheLoopAtTheNextTick) {
    start(loop);
    frontApp("com.apple.Notes");
    takeEffects();
    // Losing the front does not end the loop by itself; the tick after it notices, posts nothing
    // and stops.
    advance(0.1);
    EXPECT_EQ(takeEffects(), Lines{});
    EXPECT_FALSE(store->isShortcutLoopRunning());
}

TEST_F(ShortcutLoopTest, APressForATargetNotInFrontIsOnlyAKeyUpToItsProcess) {
    // Taken while TextEdit is still in front, as if the front application changed between
    // recognizing the gesture and running it.
    auto recognizedWith = editor.info();
    frontApp("com.apple.Notes");
    takeEffects();
    store->startShortcutLoop(loop, "3-swipe-up", recognizedWith, std::nullopt);
    EXPECT_EQ(takeEffects(), Lines{"key up cmd+right (0x7c flags 0xb00000)" + toPid(editor)});
}

TEST_F(ShortcutLoopTest, RepeatWhileTouchingHoldsTheKeyUntilTheLoopEnds) {
    Action held = loop;
    held.repeatWhileTouching = true;
    held.repeatMilliseconds = 200;
    start(held, "3-swipe-up", device);
    // A held key has no key up yet; it is remembered as heldKey so that the end of the loop can
    // release it.
    EXPECT_EQ(takeEffects(), Lines{"key down cmd+right (0x7c flags 0xb00000)" + hidStateTagged});
    EXPECT_EQ(store->shortcutLoop()->device, device);
    EXPECT_EQ(store->shortcutLoop()->heldKey, parseKeyCombo("cmd+right"));
    advance(0.4);
    // Two ticks of 200 ms each, both marked as repeats of the key that is already down.
    EXPECT_EQ(takeEffects(), (Lines{"key down cmd+right (0x7c flags 0xb00000) autorepeat" + hidStateTagged,
                                    "key down cmd+right (0x7c flags 0xb00000) autorepeat" + hidStateTagged}));
    store->stopShortcutLoop(); // the fingers lifted
    EXPECT_EQ(takeEffects(), Lines{"key up cmd+right (0x7c flags 0xb00000)" + hidStateTagged});
    advance(1);
    EXPECT_EQ(takeEffects(), Lines{});

    // When the target leaves the front, its key up goes to its process.
    start(held, "3-swipe-up", device);
    frontApp("com.apple.Notes");
    takeEffects();
    advance(0.2);
    EXPECT_EQ(takeEffects(), Lines{"key up cmd+right (0x7c flags 0xb00000)" + toPid(editor)});
    EXPECT_FALSE(store->isShortcutLoopRunning());
}

TEST_F(ShortcutLoopTest, RepeatWhileTouchingAfterTheFingersLiftedIsOnePress) {
    Action held = loop;
    held.repeatWhileTouching = true;
    // No device is passed, so there is nothing to hold the key for: it goes down and up once and
    // no loop remains.
    start(held);
    EXPECT_EQ(takeEffects(), rightPress);
    EXPECT_FALSE(store->shortcutLoop());
    EXPECT_FALSE(store->isShortcutLoopRunning());
    advance(1);
    EXPECT_EQ(takeEffects(), Lines{});
}

TEST_F(ShortcutLoopTest, NothingStartsWithoutKeysTargetOrTrust) {
    // Four obstacles in turn: no keys, keys that do not parse, no target and no trust. Each
    // attempt uses another gesture, so none could pass by stopping a loop that an earlier one had
    // started.
    start(Action{.preset = ActionKind::shortcutLoop});
    start(Action{.keys = "cmd+nothing", .preset = ActionKind::shortcutLoop}, "3-tap");
    store->startShortcutLoop(loop, "4-tap", std::nullopt, std::nullopt);
    desktop.setTrusted(false);
    start(loop, "3-swipe-down");
    desktop.setTrusted(true);
    EXPECT_FALSE(store->shortcutLoop());
    EXPECT_EQ(takeEffects(), Lines{});
    EXPECT_EQ(takeLines(), Lines{});
}

TEST_F(ShortcutLoopTest, StoppingWithoutALoopChangesNothing) {
    store->stopShortcutLoop();
    EXPECT_EQ(runningAnnouncements, 0);
    start(loop);
    store->stopShortcutLoop();
    store->stopShortcutLoop();
    // One for the start and one for the first stop. The calls without a loop announce nothing.
    EXPECT_EQ(runningAnnouncements, 2);
}

TEST_F(ShortcutLoopTest, TheLoopEndsWithTheStore) {
    start(loop);
    store.reset();
    takeEffects();
    advance(1);
    EXPECT_EQ(takeEffects(), Lines{});
    // The timer must be gone from the scheduler as well, or a later tick would reach a destroyed
    // store.
    EXPECT_EQ(desktop.scheduler().pendingCount(), 0u);
}

} // namespace corvane
