/*
 * Feeds pinch frames to a DockPinch and checks the dock swipe events it posts, along with the
 * steps it schedules for after the end. A began frame assigned to showApps claims the pinch for
 * one device, later frames from that device are followed, and an ended or cancelled frame releases
 * it. The finishing steps then run on the simulated scheduler, so tests move time with advance()
 * and read what was posted in each stretch. A newer claim or a cancel in between makes pending
 * steps lapse.
 */
#include "Quillmont/actions/DockPinch.h"

#include "Quillmont/actions/KeyPoster.h"
#include "Quillmont/actions/SystemActions.h"
#include "Quillmont/actions/SystemProbes.h"
#include "Quillmont/input/KeyboardEventTag.h"
#include "Quillmont/model/SettingsModel.h"
#include "support/ActionFixture.h"

#include <gtest/gtest.h>

namespace corvane {

namespace {

using Phase = Recognizer::DockPinchPhase;

// Two distinct addresses stand for two trackpads. Only which device a frame came from matters to
// these tests, so the integers hold nothing of use.
int deviceStorage[2];
const platform::MultitouchDevice deviceA = &deviceStorage[0];
const platform::MultitouchDevice deviceB = &deviceStorage[1];

const Gesture fourPinchIn = Gesture::pinch(4, Gesture::PinchDirection::inward);
const Gesture fivePinchIn = Gesture::pinch(5, Gesture::PinchDirection::inward);

// The defaults give an ordinary four-finger pinch. Resuming marks a pinch that undoes an earlier
// one, which turns the sign of the offset and changes what happens at the end.
Recognizer::DockPinchFrame frame(Phase phase, double progress, const Gesture& gesture = fourPinchIn,
                                 bool resuming = false) {
    return {.gesture = gesture, .phase = phase, .progress = progress, .resuming = resuming};
}

// The pinch member is built before the constructor body installs the launcher. The tests that see
// the launcher open therefore rely on DockPinch looking for it later and not when it is
// constructed.
class DockPinchTest : public ActionFixture {
protected:
    DockPinchTest() { desktop.installApplication("/System/Applications/Apps.app", "com.apple.apps.launcher"); }

    // A visible search panel; with `apps`, one that shows the apps filter.
    std::int32_t showSearchPanel(bool apps) {
        auto& campo = app("com.apple.campo");
        // The two kinds of panel differ only in the identifier of the child element, so that is
        // what tells a panel showing the apps from a plain search field. The process ID is
        // returned for tests that check where keys are sent.
        auto& panel = campo.addWindow(Rect(400, 200, 640, 60));
        panel.setLayer(23);
        panel.element().addChild().set("AXIdentifier", apps ? "QueryFilterBar" : "SpotlightSearchField");
        return campo.processIdentifier();
    }

    // The store's parts, as the application hands them over.
    DockPinch::Parts parts() { return {*store, store->probes(), store->systemActions()}; }

    DockPinch pinch{parts(), desktop.events(), desktop.scheduler()};
};

} // namespace

// The action counts only at began: other actions and no action are refused there, while a changed
// frame without an action is still followed once the pinch is owned. Changed and ended frames
// without an owner are refused even when they name showApps. Refusals leave the generation at 0,
// and the claim raises it to 1.
TEST_F(DockPinchTest, OnlyAnAppsPinchIsClaimedAndOnlyItsOwnerFollowed) {
    EXPECT_FALSE(pinch.send(frame(Phase::began, 0.1), deviceA, ActionKind::showHideDesktop));
    EXPECT_FALSE(pinch.send(frame(Phase::began, 0.1), deviceA, std::nullopt));
    EXPECT_FALSE(pinch.send(frame(Phase::changed, 0.3), deviceA, ActionKind::showApps));
    EXPECT_FALSE(pinch.send(frame(Phase::ended, 1.0), deviceA, ActionKind::showApps));
    EXPECT_EQ(pinch.terminalGeneration(), 0);
    EXPECT_TRUE(takeEffects().empty());

    EXPECT_TRUE(pinch.send(frame(Phase::began, 0.1), deviceA, ActionKind::showApps));
    EXPECT_EQ(pinch.owner(), deviceA);
    EXPECT_EQ(pinch.terminalGeneration(), 1);
    // Another device neither claims nor moves it.
    EXPECT_FALSE(pinch.send(frame(Phase::began, 0.2), deviceB, ActionKind::showApps));
    EXPECT_FALSE(pinch.send(frame(Phase::changed, 0.9), deviceB, ActionKind::showApps));
    EXPECT_FALSE(pinch.send(frame(Phase::cancelled, 0.9), deviceB, ActionKind::showApps));
    EXPECT_TRUE(pinch.send(frame(Phase::changed, 0.4), deviceA, std::nullopt));
    EXPECT_EQ(pinch.owner(), deviceA);
    // Progress 0.1 and 0.4 appear as offsets -0.1 and -0.4, as an ordinary pinch is sent with a
    // negative sign. The frames from the other device left no trace.
    EXPECT_EQ(takeEffects(),
              (Lines{"dock swipe began offset -0.1 → session", "dock swipe changed offset -0.4 → session"}));
}

TEST_F(DockPinchTest, TheEventCarriesItsHIDEventFieldByField) {
    ASSERT_TRUE(pinch.send(frame(Phase::began, 0.25), deviceA, ActionKind::showApps));
    // finish() takes an offset that already has its sign, unlike a frame's progress: -0.5 arrives
    // in the event unchanged, while the progress of 0.25 above becomes -0.25.
    pinch.finish(Phase::cancelled, -0.5);
    auto posted = desktop.effects().of<platform::sim::PostedEventEffect>();
    ASSERT_EQ(posted.size(), 2u);
    for (const auto& effect : posted) EXPECT_EQ(effect.target, platform::EventTarget::sessionEventTap());

    const auto& began = std::get<platform::GestureEvent>(posted[0].event);
    EXPECT_EQ(began.type, 30u);
    ASSERT_TRUE(began.hidEvent);
    EXPECT_EQ(began.hidEvent->type, 23u);
    EXPECT_EQ(began.hidEvent->options, 0x01000000u);
    EXPECT_EQ(began.hidEvent->integerFields, (std::map<std::uint32_t, std::int64_t>{{0x170001, 3}, {0x170005, 3}}));
    EXPECT_EQ(began.hidEvent->floatFields, (std::map<std::uint32_t, double>{{0x170002, -0.25}}));
    EXPECT_TRUE(began.hidEvent->children.empty());

    const auto& cancelled = *std::get<platform::GestureEvent>(posted[1].event).hidEvent;
    EXPECT_EQ(cancelled.options, 0x08000000u);
    EXPECT_EQ(cancelled.floatValue(0x170002), -0.5);
    // Only the finishing event has a child event, and it shares its parent's timestamp. The began
    // event above has none.
    ASSERT_EQ(cancelled.children.size(), 1u);
    EXPECT_EQ(cancelled.children[0].type, 9u);
    EXPECT_EQ(cancelled.children[0].options, 0u);
    EXPECT_EQ(cancelled.children[0].timestamp, cancelled.timestamp);
}

// An ordinary pinch of 0.4 would be sent as -0.4. A resuming one has sign 1 and is sent as 0.4,
// and it does not ask for the apps to be shown, since it is undoing that.
TEST_F(DockPinchTest, ResumingPinchesFollowWithTheOppositeSign) {
    ASSERT_TRUE(pinch.send(frame(Phase::began, 0.4, fivePinchIn, true), deviceA, ActionKind::showApps));
    EXPECT_EQ(pinch.sign(), 1.0);
    EXPECT_FALSE(pinch.shouldShowApps());
    EXPECT_TRUE(pinch.send(frame(Phase::changed, 0.5, fivePinchIn, true), deviceA, ActionKind::showApps));
    EXPECT_EQ(takeEffects(),
              (Lines{"dock swipe began offset 0.4 → session", "dock swipe changed offset 0.5 → session"}));
}

// The refusal takes all three conditions: five fingers, not resuming, and a search panel on
// screen. The two claims that follow each change one of the first two and succeed with the panel
// still there.
TEST_F(DockPinchTest, FivePinchInOverTheSearchPanelIsLeftToThePanel) {
    showSearchPanel(false);
    EXPECT_FALSE(pinch.send(frame(Phase::began, 0.1, fivePinchIn), deviceA, ActionKind::showApps));
    EXPECT_FALSE(pinch.owner());
    // Undoing a pinch is still followed, and so is a four-finger pinch.
    EXPECT_TRUE(pinch.send(frame(Phase::began, 0.1, fivePinchIn, true), deviceA, ActionKind::showApps));
    // Gives up the ownership gained by the claim above, so the four-finger claim starts without an
    // owner.
    pinch.cancel();
    EXPECT_TRUE(pinch.send(frame(Phase::began, 0.1), deviceA, ActionKind::showApps));
    EXPECT_TRUE(pinch.shouldShowApps()); // the panel does not show its apps
}

// Counted from the end of the pinch, the ended event is sent at once and again within 0.2 s,
// nothing more comes up to 0.4 s, and the launcher opens by 0.45 s. Progress beyond 1 is passed on
// as it is, 1.2 becoming -1.2.
TEST_F(DockPinchTest, AnEndedPinchRepeatsItsEventThenOpensTheLauncher) {
    ASSERT_TRUE(pinch.send(frame(Phase::began, 0.2), deviceA, ActionKind::showApps));
    takeEffects();
    EXPECT_TRUE(pinch.send(frame(Phase::ended, 1.2), deviceA, std::nullopt));
    EXPECT_FALSE(pinch.owner());
    EXPECT_EQ(takeEffects(), Lines{"dock swipe ended offset -1.2 + hid 9 → session"});
    advance(0.2);
    EXPECT_EQ(takeEffects(), Lines{"dock swipe ended offset -1.2 + hid 9 → session"});
    advance(0.2);
    EXPECT_TRUE(takeEffects().empty());
    advance(0.05);
    EXPECT_EQ(takeEffects(), Lines{"dock notification com.apple.launchpad.toggle"});
    advance(5);
    EXPECT_TRUE(takeEffects().empty());
}

// One second is well past the 0.45 s by which a completed pinch opens the launcher, so the three
// lines are everything a cancelled pinch sends.
TEST_F(DockPinchTest, ACancelledPinchRepeatsItsEventAndOpensNothing) {
    ASSERT_TRUE(pinch.send(frame(Phase::began, 0.2), deviceA, ActionKind::showApps));
    ASSERT_TRUE(pinch.send(frame(Phase::cancelled, 0.3), deviceA, std::nullopt));
    advance(1);
    EXPECT_EQ(takeEffects(),
              (Lines{"dock swipe began offset -0.2 → session", "dock swipe cancelled offset -0.3 + hid 9 → session",
                     "dock swipe cancelled offset -0.3 + hid 9 → session"}));
}

TEST_F(DockPinchTest, ACompletedPinchOpensNothingWhileTheAppsPanelShows) {
    ASSERT_TRUE(pinch.send(frame(Phase::began, 0.2), deviceA, ActionKind::showApps));
    ASSERT_TRUE(pinch.send(frame(Phase::ended, 1.0), deviceA, std::nullopt));
    // The panel appears after the pinch has ended but before the launcher step is due. That step
    // must therefore look at the screen when it runs and not rely on what was there at the end of
    // the pinch.
    showSearchPanel(true);
    advance(1);
    for (const auto& line : takeEffects()) EXPECT_EQ(line.find("dock notification"), std::string::npos) << line;
}

// The four-finger pinch is still claimed and followed here. Only the wish to show the apps is
// withdrawn, because they are already showing; over a plain search panel it would remain.
TEST_F(DockPinchTest, AClaimedPinchOverTheAppsPanelDoesNotShowTheApps) {
    showSearchPanel(true);
    ASSERT_TRUE(pinch.send(frame(Phase::began, 0.2), deviceA, ActionKind::showApps));
    EXPECT_FALSE(pinch.shouldShowApps());
}

// A resuming pinch closes the search panel instead of opening the launcher. The keys go to the
// panel's own process, so the application in front does not receive them, and they carry the tag
// that marks keyboard events as Corvane's own.
TEST_F(DockPinchTest, AnUndonePinchSendsEscapeTwiceToTheSearchPanel) {
    const std::int32_t panel = showSearchPanel(false);
    ASSERT_TRUE(pinch.send(frame(Phase::began, 0.3, fivePinchIn, true), deviceA, ActionKind::showApps));
    ASSERT_TRUE(pinch.send(frame(Phase::ended, 1.0, fivePinchIn, true), deviceA, std::nullopt));
    takeEffects();
    advance(0.45);
    auto keys = desktop.effects().of<platform::sim::PostedEventEffect>();
    ASSERT_EQ(keys.size(), 5u); // the repeated ended event, then the keys
    const std::vector<bool> downs = {true, false, true, false};
    // Index 0 of the recorded events is the repeated swipe event, hence the i + 1. The four after
    // it are two full presses of key 53, each down and then up.
    for (std::size_t i = 0; i < 4; ++i) {
        const auto& key = std::get<platform::KeyboardEvent>(keys[i + 1].event);
        EXPECT_EQ(key.keyCode, 53);
        EXPECT_EQ(key.keyDown, downs[i]);
        EXPECT_EQ(key.flags, 0u);
        EXPECT_EQ(key.source, std::nullopt);
        EXPECT_EQ(key.fields.integer(platform::eventField::eventSourceUserData), corvaneKeyboardEventTag);
        EXPECT_EQ(keys[i + 1].target, platform::EventTarget::process(panel));
    }
}

// With nobody to receive the Escape keys none are posted, and no launcher opens either. What
// remains is the repeated ended event, with the positive offset of a resuming pinch.
TEST_F(DockPinchTest, AnUndonePinchWithoutAPanelSendsNothing) {
    ASSERT_TRUE(pinch.send(frame(Phase::began, 0.3, fivePinchIn, true), deviceA, ActionKind::showApps));
    ASSERT_TRUE(pinch.send(frame(Phase::ended, 1.0, fivePinchIn, true), deviceA, std::nullopt));
    takeEffects();
    advance(1);
    EXPECT_EQ(takeEffects(), Lines{"dock swipe ended offset 1 + hid 9 → session"});
}

// Pending steps belong to the generation in which the pinch ended. A new claim or a cancel moves
// the generation on, and steps from an older one then do nothing when their time comes.
TEST_F(DockPinchTest, NewerPinchesAndCancelsSilenceTheFinishingSteps) {
    // A new claim 0.3 s after the end keeps the repeat (already sent) but drops the launcher.
    ASSERT_TRUE(pinch.send(frame(Phase::began, 0.2), deviceA, ActionKind::showApps));
    ASSERT_TRUE(pinch.send(frame(Phase::ended, 1.0), deviceA, std::nullopt));
    advance(0.3);
    // The end has already released the pinch, so another device can claim it while the launcher
    // step of the first is still waiting.
    ASSERT_TRUE(pinch.send(frame(Phase::began, 0.1), deviceB, ActionKind::showApps));
    takeEffects();
    advance(1);
    EXPECT_TRUE(takeEffects().empty());

    // Cancelling without an owner drops both the repeat and the launcher.
    ASSERT_TRUE(pinch.send(frame(Phase::ended, 1.0), deviceB, std::nullopt));
    takeEffects();
    // Read after the end, so the check below shows that a cancel counts even when nobody owns the
    // pinch. Without that step the waiting repeat and launcher would still be current.
    const auto generation = pinch.terminalGeneration();
    pinch.cancel();
    EXPECT_EQ(pinch.terminalGeneration(), generation + 1);
    advance(1);
    EXPECT_TRUE(takeEffects().empty());

    // Cancelling an owned pinch finishes it as cancelled at offset 0.
    ASSERT_TRUE(pinch.send(frame(Phase::began, 0.5), deviceA, ActionKind::showApps));
    takeEffects();
    pinch.cancel();
    EXPECT_FALSE(pinch.owner());
    advance(1);
    EXPECT_EQ(takeEffects(), (Lines{"dock swipe cancelled offset 0 + hid 9 → session",
                                    "dock swipe cancelled offset 0 + hid 9 → session"}));
}

// The scheduler belongs to the desktop and outlives the pinch, so the steps queued by the end are
// still there when time moves on. They have to notice that their object was destroyed and neither
// post nor touch it.
TEST_F(DockPinchTest, FinishingStepsDoNothingOnceThePinchIsGone) {
    auto gone = std::make_unique<DockPinch>(parts(), desktop.events(), desktop.scheduler());
    ASSERT_TRUE(gone->send(frame(Phase::began, 0.2), deviceA, ActionKind::showApps));
    ASSERT_TRUE(gone->send(frame(Phase::ended, 1.0), deviceA, std::nullopt));
    gone.reset();
    takeEffects();
    advance(1);
    EXPECT_TRUE(takeEffects().empty());
}

// Ownership does not depend on being able to build events, so the frames are still accepted and
// the gesture is not handed on for some other action. The test stops at 0.3 s, after the repeat
// would have been sent but before the launcher is due.
TEST_F(DockPinchTest, WithoutTheHIDFunctionsNothingIsPostedButPinchesAreStillFollowed) {
    desktop.libraries().removeSymbol(platform::HIDEventBridge::skyLightLibraryPath, "SLEventCopyIOHIDEvent");
    EXPECT_FALSE(pinch.probeSucceeded());
    EXPECT_TRUE(pinch.send(frame(Phase::began, 0.2), deviceA, ActionKind::showApps));
    EXPECT_TRUE(pinch.send(frame(Phase::ended, 1.0), deviceA, std::nullopt));
    advance(0.3);
    EXPECT_TRUE(takeEffects().empty());
}

TEST_F(DockPinchTest, TheProbeReadsBackABuiltEventWithoutPostingIt) {
    EXPECT_TRUE(pinch.probeSucceeded());
    EXPECT_TRUE(takeEffects().empty());

    // A new object is needed because the fixture's pinch has already probed and keeps its answer.
    // In the same way this one goes on reporting failure after event creation works again.
    DockPinch failing{parts(), desktop.events(), desktop.scheduler()};
    desktop.events().failCreation(platform::sim::SimulatedEvents::Creation::hidEvent);
    EXPECT_FALSE(failing.probeSucceeded());
    desktop.events().clearCreationFailures();
    EXPECT_FALSE(failing.probeSucceeded()); // found out once
}

namespace {

// The pinch over parts of its own, on a desktop where the apps launcher may be missing.
class DockPinchAloneTest : public testing::Test {
protected:
    // The Dock notifications sent so far.
    std::vector<std::string> dockNotifications() {
        // These lines come straight from the desktop and begin with "effect: ", unlike those
        // takeEffects() gives the tests above.
        std::vector<std::string> sent;
        for (const auto& line : desktop.effects().lines())
            if (line.find("dock notification") != std::string::npos) sent.push_back(line);
        return sent;
    }
    // A four-finger pinch claimed, completed, and left to finish.
    void completePinch() {
        ASSERT_TRUE(pinch.send(frame(Phase::began, 0.2), deviceA, ActionKind::showApps));
        ASSERT_TRUE(pinch.send(frame(Phase::ended, 1.0), deviceA, std::nullopt));
        // Long enough for both the repeated event and the launcher step, so an absent notification
        // means it was not sent and not that it is still to come.
        desktop.scheduler().advance(1);
    }

    // The order of these members matters: each is built from those above it, and destruction runs
    // in reverse, so the desktop with its scheduler and events outlasts everything that uses them.
    platform::sim::SimulatedDesktop desktop;
    SettingsModel settings{desktop.services()};
    SystemProbes probes{desktop.services()};
    KeyPoster keys{desktop.events(), desktop.scheduler()};
    SystemActions system{settings, desktop.services(), keys};
    DockPinch pinch{{settings, probes, system}, desktop.events(), desktop.scheduler()};
};

} // namespace

// A missing launcher does not stop the pinch from being claimed and followed to its end. It is
// checked for only when the launcher would be opened, so shouldShowApps() stays true.
TEST_F(DockPinchAloneTest, ACompletedPinchOpensNoLauncherWhereNoneIsInstalled) {
    completePinch();
    EXPECT_TRUE(dockNotifications().empty());
    EXPECT_TRUE(pinch.shouldShowApps()) << "the pinch itself still asked for the apps";
}

TEST_F(DockPinchAloneTest, ACompletedPinchOpensTheLauncherWhereOneIsInstalled) {
    // Installed when the pinch already exists, and still found. The path and bundle ID differ from
    // those in the other fixture, yet the same notification is sent.
    desktop.installApplication("/System/Applications/Launchpad.app", "com.apple.launchpad.launcher");
    completePinch();
    EXPECT_EQ(dockNotifications(), Lines{"effect: dock notification com.apple.launchpad.toggle"});
}

} // namespace corvane
