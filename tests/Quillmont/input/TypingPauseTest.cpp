/*
 * Runs the typing pause against fake keyboard, scheduler and pipeline, and checks when key presses
 * or secure entry stop gestures. A fake key press waits on the scheduler until the test runs
 * pending work, then ends up as a deadline in the shared pipeline state, which the tests read
 * under its lock. Tests call the refresh after changing the setting, the permission or secure
 * entry, because that call brings the tap, the store's availability flag and the secure flag up to
 * date. The fake clock moves just by explicit advances, so deadlines can be compared as exact
 * numbers.
 */
#include "Quillmont/input/KeyboardEventTag.h"
#include "Quillmont/input/TypingPause.h"
#include "support/FakeDevices.h"
#include "support/RecordingResetSteps.h"
#include "support/StoreFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace corvane {

namespace {

using platform::eventField::eventSourceUnixProcessID;
using platform::eventField::eventSourceUserData;

// Shift and Option still produce text, so a press that carries just one of these counts as typing.
constexpr std::uint64_t shiftFlag = 0x20000;
constexpr std::uint64_t optionFlag = 0x80000;
// Zero is a real key code, the one macOS gives the A key, not a missing value.
constexpr std::uint16_t keyA = 0;

const MultitouchDevice trackpad = fakeDevice(0);

// Member order matters here: typing is built from the store and steps, so both are declared before
// it. Destruction runs in reverse, which ends the observer connection and typing while the store
// still exists.
class TypingPauseTest : public StoreFixture {
protected:
    TypingPauseTest()
        : store(launch()),
          steps(pipeline),
          typing(TypingPause::create(*store, pipeline, desktop.scheduler(), desktop.inputMonitoring(), steps)) {
        // The comparison adds 1 for a change of the availability field and 0 for any other field.
        // Changes made inside launch() came before this subscription and are not counted.
        monitorChanges = store->observeWillChange(
            [this](Store::Field field) { monitorChangeCount += field == Store::Field::typingMonitorAvailable; });
    }

    // A finger rests on the trackpad and its recognizer follows it.
    void restFinger() {
        // One lock covers both insertions, so the finger and its recognizer appear together. It is
        // released when the function returns.
        auto state = pipeline.lock();
        state->touchingTrackpads.insert(trackpad);
        state->recognizers[trackpad] = std::make_shared<Recognizer>();
    }

    // The user presses a key; the tap hears it on the main queue.
    void type(std::uint64_t flags = 0) {
        desktop.inputMonitoring().typeKey(keyA, flags);
        desktop.scheduler().runPending();
    }
    // Takes the same path as type(), but with an event built by the caller, so a test can set the
    // source fields.
    void deliver(const platform::KeyboardEvent& event) {
        desktop.inputMonitoring().deliverKeyDown(event);
        desktop.scheduler().runPending();
    }

    // The lock lasts just for this expression and the caller gets a plain copy of the number.
    double pauseUntil() { return pipeline.lock()->typingPauseUntil; }
    bool secureTyping() { return pipeline.lock()->secureTyping; }

    std::unique_ptr<Store> store;
    RecordingResetSteps steps;
    std::shared_ptr<TypingPause> typing;
    Connection monitorChanges;
    int monitorChangeCount = 0;
};

// The pause lasts 0.3 s from the latest press. Presses at 0, 0.2 and 0.5 give the deadlines 0.3,
// 0.5 and 0.8. The second falls inside the running pause and only moves the deadline; the third
// starts a new pause and a second reset.
TEST_F(TypingPauseTest, KeyPressesPauseGesturesAndResetThePipelineOnce) {
    typing->refreshTypingMonitor();
    ASSERT_TRUE(typing->isMonitoring());
    restFinger();

    type();
    EXPECT_DOUBLE_EQ(pauseUntil(), 0.3);
    {
        // The inner scope gives the lock back before the test goes on to touch the pipeline again.
        auto state = pipeline.lock();
        EXPECT_TRUE(state->recognizers.empty());
        EXPECT_TRUE(state->touchesToIgnore.contains(trackpad)) << "the resting finger is ignored until it lifts";
    }
    EXPECT_EQ(steps.steps, RecordingResetSteps::resets(1));
    // The reset steps must run after the pipeline lock has been released.
    EXPECT_EQ(steps.underLock, 0);

    // A press during the pause only extends it: 0.5 s in all, one reset.
    desktop.scheduler().advance(0.2);
    // The first press removed the recognizer, so a new one is put in place. It must survive the
    // next press, since extending a pause clears nothing.
    restFinger();
    type();
    EXPECT_DOUBLE_EQ(pauseUntil(), 0.5);
    EXPECT_EQ(pipeline.lock()->recognizers.size(), 1u);
    EXPECT_EQ(steps.steps, RecordingResetSteps::resets(1));

    // Once it ran out, the next press begins a new pause.
    desktop.scheduler().advance(0.3);
    // The clock now stands at exactly 0.5, equal to the deadline, and that already counts as run
    // out.
    type();
    EXPECT_DOUBLE_EQ(pauseUntil(), 0.8);
    EXPECT_EQ(steps.steps, RecordingResetSteps::resets(2));
}

// Command or Control alone decides: adding Shift to Command leaves it a shortcut, while Shift,
// Option or no modifier is typing.
TEST_F(TypingPauseTest, ShortcutsWithCommandOrControlAreNotTyping) {
    struct Case {
        std::uint64_t flags;
        bool pauses;
    };
    typing->refreshTypingMonitor();
    for (const auto& [flags, pauses] : std::vector<Case>{{TypingPause::commandFlag, false},
                                                         {TypingPause::controlFlag, false},
                                                         {TypingPause::commandFlag | shiftFlag, false},
                                                         {shiftFlag, true},
                                                         {optionFlag, true},
                                                         {0, true}}) {
        // The clock does not move between cases, so a deadline left by one case would still be
        // above zero in the next. This call clears it first.
        typing->setTypingPause(std::nullopt, false, true);
        type(flags);
        EXPECT_EQ(pauseUntil() > 0, pauses) << std::hex << flags;
    }
}

// A press counts as typing when its source process is 0 and its user data is not the program's own
// tag. The tag plus one still pauses, so the tag is compared exactly; process 812 is refused even
// without a tag.
TEST_F(TypingPauseTest, KeysPostedByProgramsAreNotTyping) {
    struct Case {
        std::int64_t processID;
        std::int64_t userData;
        bool pauses;
    };
    typing->refreshTypingMonitor();
    for (const auto& [processID, userData, pauses] : std::vector<Case>{{0, corvaneKeyboardEventTag, false},
                                                                       {0, corvaneKeyboardEventTag + 1, true},
                                                                       {0, 0, true},
                                                                       {812, 0, false}}) {
        typing->setTypingPause(std::nullopt, false, true);
        platform::KeyboardEvent event;
        event.keyCode = keyA;
        event.fields.setInteger(eventSourceUnixProcessID, processID);
        event.fields.setInteger(eventSourceUserData, userData);
        deliver(event);
        EXPECT_EQ(pauseUntil() > 0, pauses) << processID << " " << userData;
    }
}

// Secure entry has no deadline. It holds as a flag until a refresh reads the system state again.
TEST_F(TypingPauseTest, SecureEntryPausesUntilARefreshFindsItOff) {
    typing->refreshTypingMonitor();
    restFinger();
    desktop.inputMonitoring().setSecureEventInput(true);
    typing->refreshTypingMonitor();
    EXPECT_TRUE(secureTyping());
    EXPECT_TRUE(pipeline.lock()->touchesToIgnore.contains(trackpad));
    EXPECT_EQ(steps.steps, RecordingResetSteps::resets(1));

    // Ten seconds is far beyond the 0.3 s of a key press, so only the secure flag can still be
    // holding the pause.
    desktop.scheduler().advance(10);
    typing->refreshTypingMonitor();
    type();
    EXPECT_TRUE(secureTyping());
    EXPECT_EQ(steps.steps, RecordingResetSteps::resets(1)) << "a running pause is not reset again";

    desktop.inputMonitoring().setSecureEventInput(false);
    typing->refreshTypingMonitor();
    EXPECT_FALSE(secureTyping());
}

// Both kinds of pause are running before the setting changes, so the refresh has to end the
// deadline and the flag together.
TEST_F(TypingPauseTest, TurningTheSettingOffRemovesTheTapAndEndsEveryPause) {
    typing->refreshTypingMonitor();
    desktop.inputMonitoring().setSecureEventInput(true);
    typing->refreshTypingMonitor();
    type();
    ASSERT_TRUE(secureTyping());
    ASSERT_GT(pauseUntil(), 0);

    store->setPauseGesturesWhileTyping(false);
    typing->refreshTypingMonitor();
    EXPECT_FALSE(typing->isMonitoring());
    EXPECT_EQ(desktop.inputMonitoring().tapCount(), 0u);
    EXPECT_FALSE(store->typingMonitorAvailable());
    EXPECT_EQ(pauseUntil(), 0);
    EXPECT_FALSE(secureTyping()) << "secure entry pauses nothing while the setting is off";

    // Even a secure flag set directly does not outlast the next refresh while the setting is off.
    typing->setTypingPause(std::nullopt, true, false);
    typing->refreshTypingMonitor();
    EXPECT_EQ(pauseUntil(), 0);
    EXPECT_FALSE(secureTyping());
    // The single reset came from secure entry. The key press joined that running pause, and
    // switching off adds none.
    EXPECT_EQ(steps.steps, RecordingResetSteps::resets(1));
}

// Secure entry is found by the refresh itself, so it pauses gestures with no tap in place.
TEST_F(TypingPauseTest, WithoutInputMonitoringOnlySecureEntryPauses) {
    desktop.inputMonitoring().setListenEventAccess(false);
    typing->refreshTypingMonitor();
    EXPECT_FALSE(typing->isMonitoring());
    EXPECT_FALSE(store->typingMonitorAvailable());
    EXPECT_EQ(monitorChangeCount, 0) << "an unchanged availability is not written";

    desktop.inputMonitoring().setSecureEventInput(true);
    typing->refreshTypingMonitor();
    EXPECT_TRUE(secureTyping());

    // Granted later: the next refresh makes the tap.
    desktop.inputMonitoring().setListenEventAccess(true);
    typing->refreshTypingMonitor();
    EXPECT_TRUE(typing->isMonitoring());
    EXPECT_TRUE(store->typingMonitorAvailable());
    // A further refresh must keep the existing tap: the count stays at one and the store sees no
    // second change.
    typing->refreshTypingMonitor();
    EXPECT_EQ(desktop.inputMonitoring().tapCount(), 1u);
    EXPECT_EQ(monitorChangeCount, 1);
}

// A failed creation leaves nothing behind that would stop the next refresh from trying again.
TEST_F(TypingPauseTest, TapThatCannotBeMadeIsTriedAgain) {
    desktop.inputMonitoring().failTapCreation(true);
    typing->refreshTypingMonitor();
    EXPECT_FALSE(store->typingMonitorAvailable());
    desktop.inputMonitoring().failTapCreation(false);
    typing->refreshTypingMonitor();
    EXPECT_TRUE(store->typingMonitorAvailable());
}

// The notice goes through the scheduler too, so the tap stays off until pending work runs and is
// on again afterwards.
TEST_F(TypingPauseTest, TapDisabledByTheSystemIsEnabledAgain) {
    typing->refreshTypingMonitor();
    for (auto reason : {platform::TapEventType::tapDisabledByTimeout, platform::TapEventType::tapDisabledByUserInput}) {
        desktop.inputMonitoring().disableTaps(reason);
        EXPECT_EQ(desktop.inputMonitoring().enabledTapCount(), 0u);
        desktop.scheduler().runPending();
        EXPECT_EQ(desktop.inputMonitoring().enabledTapCount(), 1u);
    }
    EXPECT_EQ(pauseUntil(), 0) << "a disabled-tap notice is no key press";
}

} // namespace

} // namespace corvane
