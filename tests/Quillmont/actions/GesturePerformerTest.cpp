/*
 * Performs gestures by name and as recognized gestures against a simulated desktop, and checks
 * which action runs, which badge label is reported and which effects reach the desktop. The
 * fixture collects labels through the store's feedback callback, while takeLines and takeEffects
 * hand over the log lines and desktop effects. A test drains these between steps when it wants to
 * judge one performance alone. Tests that launch a new store must attach the callback again,
 * because it belongs to the store they replace.
 */
#include "Quillmont/actions/GesturePerformer.h"
#include "support/ActionFixture.h"
#include "support/ActiveWindowManager.h"

#include <gtest/gtest.h>

namespace corvane {

using platform::sim::SimulatedApplication;

namespace {

class GesturePerformerTest : public ActionFixture {
protected:
    GesturePerformerTest() {
        store->reload();
        store->setOnGestureFeedback([this](const std::string& label) { labels.push_back(label); });
        store->setShowGestureFeedback(true);
        store->setGestureHaptics(true);
    }

    // Performs a gesture by its name, as the front application's profile would have it. The last
    // argument is the global switch: with true the profile is passed over, which one test does by
    // calling the store directly.
    void perform(const std::string& trigger, std::optional<ActionKind> systemPinch = std::nullopt) {
        store->perform(trigger, systemPinch, std::nullopt, false);
    }
    // The system's search panel, shown with its search field.
    SimulatedApplication& showSearchPanel() {
        // The panel is a window on layer 23 with one child element that carries the search field's
        // identifier. The application is returned so that a test can name its process in the key
        // events it expects.
        auto& campo = app("com.apple.campo");
        auto& panel = campo.addWindow(Rect(400, 200, 640, 60));
        panel.setLayer(23);
        panel.element().addChild().set("AXIdentifier", "SpotlightSearchField");
        return campo;
    }
    // A window Show Desktop has pushed aside, leaving a 10-point strip.
    void pushDesktopAside() { app("com.example.pushed").addWindow(Rect(1430, 100, 1000, 700)); }

    // Reads the haptics' own list of pulses instead of the effect lines, so a test can ask for
    // zero pulses without draining the effects it checks next.
    std::size_t pulseCount() { return desktop.haptics().pulseTimes().size(); }

    // Labels in the order they were reported. They pile up over a whole test, so an expectation
    // lists the earlier ones too, looks only at back(), or clears the list first.
    Lines labels;
};

} // namespace

TEST_F(GesturePerformerTest, RunsTheProfilesAssignmentWhileItsApplicationIsInFront) {
    store->set(Action{.keys = "cmd+["}, "3-swipe-left");
    // An entry for one application is keyed by its bundle identifier and the gesture name, beside
    // the global entry of the same gesture.
    store->set(Action{.preset = ActionKind::missionControl}, "app-gesture:com.apple.Safari:3-swipe-left");
    perform("3-swipe-left");
    EXPECT_EQ(takeLines(), Lines{"gesture: 3-swipe-left"});
    EXPECT_EQ(labels, Lines{"\u2318["});
    // The pulse comes before the keys. Flags 0x100000 is the command bit, and the events enter at
    // the hid level instead of going to one process.
    EXPECT_EQ(takeEffects(), (Lines{"haptic pulse", "key down cmd+[ (0x21 flags 0x100000) tag CRVN \u2192 hid",
                                    "key up cmd+[ (0x21 flags 0x100000) tag CRVN \u2192 hid"}));

    frontApp("com.apple.Safari");
    takeEffects();
    perform("3-swipe-left");
    EXPECT_EQ(labels.back(), "Mission Control");

    store->perform("3-swipe-left", std::nullopt, std::nullopt, true);
    EXPECT_EQ(labels.back(), "\u2318[") << "a global performance ignores the profile";
}

TEST_F(GesturePerformerTest, ARecognizedGestureRunsUnderItsNameAndIsReported) {
    store->set(Action{.keys = "cmd+["}, "3-swipe-left");
    store->set(Action{.keys = "cmd+t"}, "finger-snap-1");
    store->setListenForSnaps(true);
    std::vector<Gesture> performed;
    // The connection has to stay in a variable: the observer is unsubscribed when it is destroyed.
    auto connection = store->observePerformedGesture([&](const Gesture& gesture) { performed.push_back(gesture); });

    const Gesture swipe = Gesture::swipe(3, Gesture::Direction::left);
    store->perform(swipe, std::nullopt, std::nullopt, false);
    EXPECT_EQ(store->lastGesture(), "3-swipe-left");
    EXPECT_EQ(takeLines(), Lines{"gesture: 3-swipe-left"});
    // Kept to compare with the same action performed by name. The log lines were drained just
    // above, so the second run starts from an empty record in both.
    const Lines byGesture = takeEffects();
    perform("3-swipe-left");
    takeLines();
    EXPECT_EQ(takeEffects(), byGesture) << "the gesture runs what its name runs";
    EXPECT_EQ(performed, std::vector<Gesture>{swipe}) << "only the gesture itself is reported";

    // A snap has no gesture to report; while paused nothing is performed at all.
    store->performSnap(1);
    EXPECT_EQ(store->lastGesture(), "finger-snap-1");
    store->setGesturesPaused(true);
    store->perform(swipe, std::nullopt, std::nullopt, false);
    // Still one: neither the snap nor the swipe made while paused was added.
    EXPECT_EQ(performed.size(), 1u);
    // Three labels for four performances: the swipe by gesture, the swipe by name and the snap.
    // The paused one gives none.
    EXPECT_EQ(labels, (Lines{"\u2318[", "\u2318[", "\u2318T"}));
}

TEST_F(GesturePerformerTest, WhilePausedAGestureLeavesNoTrace) {
    store->set(Action{.keys = "cmd+["}, "3-swipe-left");
    store->setGesturesPaused(true);
    perform("3-swipe-left");
    EXPECT_EQ(store->lastGesture(), std::nullopt);
    EXPECT_EQ(store->flashing(), std::nullopt);
    EXPECT_EQ(takeLines(), Lines{});
    EXPECT_EQ(takeEffects(), Lines{});
}

TEST_F(GesturePerformerTest, TheSearchPanelTakesTheFiveFingerPinchAndSpread) {
    // Both gestures get an assignment with a visible effect, so it would show in the effects if
    // the panel did not take precedence.
    store->set(Action{.preset = ActionKind::lockScreen}, "5-pinch-in");
    store->set(Action{.preset = ActionKind::lockScreen}, "5-spread");
    auto& campo = showSearchPanel();
    perform("5-pinch-in");
    // The pinch is logged as a gesture, yet it has no effect, no pulse and no label.
    EXPECT_EQ(takeLines(), Lines{"gesture: 5-pinch-in"});
    EXPECT_EQ(takeEffects(), Lines{});
    EXPECT_TRUE(labels.empty());

    perform("5-spread");
    std::string toPanel = " tag CRVN \u2192 pid " + std::to_string(campo.processIdentifier()) + " (com.apple.campo)";
    // Escape is pressed twice and goes to the panel's process, not to the hid level. Here the
    // pulse follows the keys, the other way round from an ordinary shortcut.
    EXPECT_EQ(takeEffects(),
              (Lines{"key down escape (0x35 flags 0)" + toPanel, "key up escape (0x35 flags 0)" + toPanel,
                     "key down escape (0x35 flags 0)" + toPanel, "key up escape (0x35 flags 0)" + toPanel,
                     "haptic pulse"}));
    EXPECT_EQ(labels, Lines{"Close Apps or Search"});
}

TEST_F(GesturePerformerTest, OverAPushedAsideDesktopTheSpreadDoesNothingAndThePinchRestores) {
    // The launcher must be installed before the launch, since a store looks it up once and keeps
    // the answer. Without it the five-finger pinch would have no default to be overridden.
    desktop.installApplication("/System/Applications/Apps.app", "com.apple.apps.launcher");
    store = launch();
    store->reload();
    store->setOnGestureFeedback([this](const std::string& label) { labels.push_back(label); });
    // Haptics are not switched on again here. The constructor's assignment was written to the
    // preferences and the new store reads it, hence the pulse expected below.
    store->setShowGestureFeedback(true);
    store->set(Action{.preset = ActionKind::lockScreen}, "5-spread");
    pushDesktopAside();

    perform("5-spread");
    EXPECT_EQ(takeLines(), Lines{"gesture: 5-spread"});
    EXPECT_EQ(takeEffects(), Lines{});

    perform("5-pinch-in"); // its default opens the launcher
    EXPECT_EQ(labels, Lines{"Show/Hide Desktop"});
    EXPECT_EQ(takeEffects(), (Lines{"haptic pulse", "dock notification com.apple.showdesktop.awake"}));
}

TEST_F(GesturePerformerTest, ALiveDockPinchReplacesTheAssignment) {
    store->set(Action{.preset = ActionKind::lockScreen}, "4-pinch-in");
    // The second argument is the kind the system's own pinch is carrying out. It runs in place of
    // the stored lock screen action.
    perform("4-pinch-in", ActionKind::showHideDesktop);
    EXPECT_EQ(labels, Lines{"Show/Hide Desktop"});
    EXPECT_EQ(takeEffects(), (Lines{"haptic pulse", "dock notification com.apple.showdesktop.awake"}));
}

TEST_F(GesturePerformerTest, LabelsNameWhatRuns) {
    desktop.installApplication("/Applications/Notes.app", "com.apple.Notes");
    struct Case {
        std::string what;
        Action action;
        std::string label;
    };
    // The path in the installed case is out of date, so the name is found through the bundle
    // identifier. My.Tool.app loses only its last extension and reads My.Tool. With neither a path
    // nor a known identifier the label falls back to the kind's own name.
    const std::vector<Case> cases = {
        {"a shortcut shows its symbols", Action{.keys = "ctrl+opt+left"}, "\u2303\u2325\u2190"},
        {"keys that do not parse", Action{.keys = "cmd+nothing"}, "Keyboard Shortcut"},
        {"keys of another kind", Action{.keys = "cmd+shift+n", .preset = ActionKind::notificationCenter},
         "\u21e7\u2318N"},
        {"an installed application", Action{.app = "/Old/Place/Notes.app", .appBundleID = "com.apple.Notes"},
         "Open Notes"},
        {"a stored path that no longer exists",
         Action{.app = "/Applications/My.Tool.app", .appBundleID = "com.example.gone"}, "Open My.Tool"},
        {"nothing the workspace finds", Action{.preset = ActionKind::app, .appBundleID = "com.example.gone"},
         "Open App"},
        {"any other kind", Action{.preset = ActionKind::lockScreen}, "Lock Screen"},
        {"the launcher", Action{.app = "/System/Applications/Apps.app"}, "Show/Hide Apps"},
    };
    for (const auto& c : cases) {
        store->set(c.action, "4-swipe-up");
        perform("4-swipe-up");
        ASSERT_FALSE(labels.empty()) << c.what;
        EXPECT_EQ(labels.back(), c.label) << c.what;
        // Cleared so that the check for an empty list catches a case that reports nothing, instead
        // of seeing the label of the case before.
        labels.clear();
    }
}

TEST_F(GesturePerformerTest, AWindowManagerHotKeyIsLabelledWithItsWindowActionOnlyWhileTheManagerIsActive) {
    store->set(Action{.keys = "ctrl+opt+return", .preset = ActionKind::globalHotkey}, "3-tap");
    perform("3-tap");
    {
        ActiveWindowManager active{windowManager};
        perform("3-tap");
        // The same keys under another kind keep their symbols even while the manager is active,
        // and the manager is not asked to act.
        store->set(Action{.keys = "ctrl+opt+return", .preset = ActionKind::claudeMic}, "3-tap");
        perform("3-tap");
    }
    EXPECT_EQ(labels, (Lines{"\u2303\u2325\u21a9", "Maximize", "\u2303\u2325\u21a9"}));
    EXPECT_EQ(windowManager.performed, std::vector<LentoraAction>{LentoraAction::maximize});
}

TEST_F(GesturePerformerTest, AKindNoneRecordIsNotReportedButStillRuns) {
    desktop.installApplication("/Applications/Notes.app", "com.apple.Notes");
    // Only the bundle identifier is given, so the record has no kind; the application is still
    // found and opened through it.
    store->set(Action{.appBundleID = "com.apple.Notes"}, "3-tap");
    perform("3-tap");
    EXPECT_TRUE(labels.empty());
    EXPECT_EQ(pulseCount(), 0u);
    EXPECT_EQ(takeEffects(), Lines{"open application /Applications/Notes.app"});
}

TEST_F(GesturePerformerTest, RestoringALayoutReportsItsOutcomeWithoutAPulse) {
    auto work = Uuid::fromString("5B1D6C2E-8C4F-4E8A-9A61-0F2B3C4D5E6F").value();
    store->setSavedWindowLayouts({SavedWindowLayout{work, "Work", {}}});
    store->set(Action{.preset = ActionKind::restoreLayout, .layoutID = work}, "4-tap");
    store->set(Action{.preset = ActionKind::restoreLayout}, "3-tap");

    windowManager.windowsPutBack = 3;
    perform("4-tap");
    windowManager.windowsPutBack = 0;
    perform("4-tap");
    perform("3-tap"); // no layout chosen
    desktop.setTrusted(false);
    perform("4-tap");
    // Four performances, two labels: three windows put back name the layout, none put back says
    // so, and a missing layout or missing trust reports nothing. The manager was reached by the
    // first two only.
    EXPECT_EQ(labels, (Lines{"Restored Work", "No matching windows"}));
    EXPECT_EQ(windowManager.restoredLayouts.size(), 2u);
    EXPECT_EQ(pulseCount(), 0u);

    desktop.setTrusted(true);
    // The action still holds the identifier of the layout that is now gone.
    store->setSavedWindowLayouts({});
    perform("4-tap");
    EXPECT_EQ(labels.size(), 2u) << "a deleted layout restores nothing";
}

TEST_F(GesturePerformerTest, ALinuxDesktopsBadgesReadItsWords) {
    desktop.systemInfo().setDesktopFamily(platform::DesktopFamily::linuxDesktop);
    store = launch();
    store->reload();
    store->setOnGestureFeedback([this](const std::string& label) { labels.push_back(label); });
    store->setShowGestureFeedback(true);
    store->set(Action{.keys = "ctrl+opt+t"}, "3-swipe-left");
    store->set(Action{.preset = ActionKind::openFinder}, "3-tap");
    perform("3-swipe-left");
    perform("3-tap");
    // The opt key reads Alt, modifiers are joined with plus signs instead of symbols, and the
    // Finder action is named after the home folder.
    EXPECT_EQ(labels, (Lines{"Ctrl+Alt+T", "Open Home Folder"}));
}

} // namespace corvane
