/*
 * Runs action records through the store on a simulated desktop and compares what was posted,
 * launched, quit or logged with the expected text. An action reaches the runner with its gesture
 * and the application that was in front, and these decide between a process's own shortcut, a
 * window-manager action, a kind's own behaviour and the generic path of keys, application and
 * shell command. The take calls empty their log, so each check covers only what happened since the
 * one before. Work that is due later shows up once the simulated clock is advanced, even if only
 * by zero.
 */
#include "Quillmont/actions/ActionRunner.h"
#include "support/ActionFixture.h"
#include "support/ActiveWindowManager.h"

#include <gtest/gtest.h>

namespace corvane {

using platform::sim::SimulatedApplication;

namespace {

// Down and up of a combination as the effect log names them.
Lines press(const std::string& what, const std::string& tail) {
    // Both lines carry the same flags, because the key goes up while its modifiers still count as
    // down. Modifier keys pressed around a combination are separate lines that a test adds itself.
    return {"key down " + what + tail, "key up " + what + tail};
}

// Flattens the parts in order, so an expectation can mix press() pairs with single lines given in
// braces.
Lines concat(std::initializer_list<Lines> parts) {
    Lines all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Ends the lines of combinations that are posted plainly. Those posted as if typed, with their
// modifiers pressed around them, end in hidStateTagged instead, so the tail alone tells the two
// ways apart.
const std::string hidTagged = " tag CRVN \u2192 hid";

class ActionRunnerTest : public ActionFixture {
protected:
    // Takes the frontmost application at the moment of the call, as if the gesture had just been
    // recognized. Tests in which the two differ, or in which there is no application, call
    // runAction themselves.
    void run(const Action& action, const std::string& gesture = "3-swipe-left") {
        store->runAction(action, gesture, desktop.workspace().frontmostApplication(), std::nullopt);
    }
    // The tail of a key sent to one process instead of the whole system. The application must have
    // a bundle identifier, since it is dereferenced unchecked.
    std::string toPid(SimulatedApplication& application) {
        return " \u2192 pid " + std::to_string(application.processIdentifier()) + " (" +
               *application.bundleIdentifier() + ")";
    }

    // In front at the start of each test, so run() passes Safari unless a test brings another
    // application forward.
    SimulatedApplication& safari = frontApp("com.apple.Safari", "Safari");
};

} // namespace

TEST_F(ActionRunnerTest, EachKindPostsItsKeysTheWayItNeeds) {
    struct Case {
        std::string what;
        Action action;
        Lines effects;
    };
    // Flags add up: control is 0x40000, command 0x100000, and an arrow posted as typed adds
    // 0xa00000, so ctrl+up has 0xa40000 while the plain cmd+left stays at 0x100000. A modifier's
    // own line shows the flags after its change: for the lock screen 0x40000, then 0x140000, and
    // on release 0x40000, then 0. Names in stored keys may come in another order and case, as
    // "Space + Cmd" does.
    const std::vector<Case> cases = {
        {"Mission Control: as typed, control pressed around it, with the arrow bits",
         Action{.preset = ActionKind::missionControl},
         concat({{"key down ctrl key (0x3b flags 0x40000)" + hidStateTagged},
                 press("ctrl+up (0x7e flags 0xa40000)", hidStateTagged),
                 {"key up ctrl key (0x3b flags 0)" + hidStateTagged}})},
        {"a stored cmd+space runs as search", Action{.keys = "Space + Cmd"},
         concat({{"key down cmd key (0x37 flags 0x100000)" + hidStateTagged},
                 press("cmd+space (0x31 flags 0x100000)", hidStateTagged),
                 {"key up cmd key (0x37 flags 0)" + hidStateTagged}})},
        {"lock screen presses control, then command, releasing them in reverse",
         Action{.preset = ActionKind::lockScreen},
         concat({{"key down ctrl key (0x3b flags 0x40000)" + hidStateTagged,
                  "key down cmd key (0x37 flags 0x140000)" + hidStateTagged},
                 press("ctrl+cmd+q (0xc flags 0x140000)", hidStateTagged),
                 {"key up cmd key (0x37 flags 0x40000)" + hidStateTagged,
                  "key up ctrl key (0x3b flags 0)" + hidStateTagged}})},
        {"a desktop direction is posted as typed", Action{.desktop = DesktopDirection::next},
         concat({{"key down ctrl key (0x3b flags 0x40000)" + hidStateTagged},
                 press("ctrl+right (0x7c flags 0xa40000)", hidStateTagged),
                 {"key up ctrl key (0x3b flags 0)" + hidStateTagged}})},
        {"a global hot key is posted as typed", Action{.keys = "f5", .preset = ActionKind::globalHotkey},
         press("f5 (0x60 flags 0)", hidStateTagged)},
        {"browser back is plain", Action{.preset = ActionKind::previousPage},
         press("cmd+[ (0x21 flags 0x100000)", hidTagged)},
        {"close apps posts escape plainly", Action{.closeApps = true}, press("escape (0x35 flags 0)", hidTagged)},
        {"a plain shortcut keeps its flags, without arrow bits", Action{.keys = "cmd+left"},
         press("cmd+left (0x7b flags 0x100000)", hidTagged)},
        {"no keys, no application, no command: nothing", Action{}, {}},
    };
    for (const auto& c : cases) {
        // The cases share one store and one desktop. Taking the effects after each run keeps a
        // case from seeing the lines of the one before.
        run(c.action);
        EXPECT_EQ(takeEffects(), c.effects) << c.what;
    }
}

TEST_F(ActionRunnerTest, ModifiersTheUserHoldsAreNotPressedAgain) {
    // Control stays held for both runs. Mission Control then needs no modifier lines at all, and
    // the lock screen presses only command.
    desktop.events().holdModifiers(KeyCombo::maskControl);
    run(Action{.preset = ActionKind::missionControl});
    EXPECT_EQ(takeEffects(), press("ctrl+up (0x7e flags 0xa40000)", hidStateTagged));

    run(Action{.preset = ActionKind::lockScreen});
    // Command's key up leaves 0x40000 and not 0, because the control the user holds is still down
    // and must not be reported as released.
    EXPECT_EQ(takeEffects(), concat({{"key down cmd key (0x37 flags 0x140000)" + hidStateTagged},
                                     press("ctrl+cmd+q (0xc flags 0x140000)", hidStateTagged),
                                     {"key up cmd key (0x37 flags 0x40000)" + hidStateTagged}}));
}

TEST_F(ActionRunnerTest, AnApplicationsOwnShortcutGoesToItsProcessWithTheKeyUp25msLater) {
    // Carries a shell command as well, so the checks can tell the two routes apart: sent to the
    // process, the shortcut is all that runs, while posted plainly it is followed by the command.
    Action own{.keys = "cmd+shift+t", .shell = "say hi"};
    store->reload();
    // The key joins the application's bundle identifier and the gesture. Both must match for the
    // shortcut to go to the process, and the two runs at the end of this test each break one of
    // them.
    store->set(own, "app-gesture:com.apple.Safari:3-swipe-left");

    run(own);
    EXPECT_EQ(takeEffects(),
              Lines{"key down shift+cmd+t (0x11 flags 0x120000) from hid state tag CRVN" + toPid(safari)})
        << "the shortcut is all: no command runs";
    // 24 ms bring nothing and one more brings the key up, which pins the delay at 25 ms from both
    // sides.
    advance(0.024);
    EXPECT_EQ(takeEffects(), Lines{});
    advance(0.001);
    EXPECT_EQ(takeEffects(), Lines{"key up shift+cmd+t (0x11 flags 0x120000) from hid state tag CRVN" + toPid(safari)});

    // A key up still due when the program's store goes away is not posted.
    run(own);
    // Drops the key down, so that the next check would show only a late key up.
    takeEffects();
    // Destroys the store inside the 25 ms, while the key up is still due.
    store.reset();
    advance(0.025);
    EXPECT_EQ(takeEffects(), Lines{});
    store = launch();
    store->reload();

    // The same shortcut from another gesture's (global) assignment is posted plainly.
    run(own, "3-swipe-right");
    EXPECT_EQ(takeEffects(),
              concat({press("shift+cmd+t (0x11 flags 0x120000)", hidTagged), {"launch /bin/zsh -c 'say hi'"}}));

    // Another application came to the front after the gesture was recognized.
    auto recognizedWith = safari.info();
    frontApp("com.apple.TextEdit");
    takeEffects();
    // Safari is still the application given with the gesture, but TextEdit is in front by now. The
    // shortcut is therefore not sent to Safari's process, and the record runs the generic way with
    // its command.
    store->runAction(own, "3-swipe-left", recognizedWith, std::nullopt);
    EXPECT_EQ(takeEffects(),
              concat({press("shift+cmd+t (0x11 flags 0x120000)", hidTagged), {"launch /bin/zsh -c 'say hi'"}}));
}

TEST_F(ActionRunnerTest, AWindowManagerHotKeyRunsTheWindowActionWhileTheManagerIsActive) {
    Action left{.keys = "ctrl+opt+left"};
    // With the manager inactive the same keys are an ordinary shortcut and are posted, which gives
    // the later runs their contrast.
    run(left);
    EXPECT_EQ(takeEffects(), press("ctrl+opt+left (0x7b flags 0xc0000)", hidTagged));
    EXPECT_TRUE(windowManager.performed.empty());

    // Makes the manager active until the end of the test, when this object goes out of scope.
    ActiveWindowManager active{windowManager};
    run(left);
    // Hot keys stored as a global hot key reach the manager too. The record also names an
    // application, and the effects below show that it is not opened.
    run(Action{.keys = "cmd+shift+q", .preset = ActionKind::globalHotkey, .appBundleID = "com.apple.Notes"});
    // One extra modifier makes it a different combination, which the manager does not take, so it
    // is posted: 0xe0000 is the 0xc0000 of ctrl+opt plus 0x20000 for shift.
    run(Action{.keys = "ctrl+opt+shift+left"});
    EXPECT_EQ(windowManager.performed, (std::vector<LentoraAction>{LentoraAction::left, LentoraAction::quitAll}));
    EXPECT_EQ(takeEffects(), press("ctrl+opt+shift+left (0x7b flags 0xe0000)", hidTagged))
        << "nothing else of a record that reached the window manager runs";

    // The keys are those that reached the manager above, but under another kind. The count staying
    // at 2 shows that the kind is checked and not the keys alone.
    run(Action{.keys = "ctrl+opt+left", .preset = ActionKind::claudeMic});
    EXPECT_EQ(windowManager.performed.size(), 2u) << "only shortcuts and global hot keys are window-manager hot keys";
}

TEST_F(ActionRunnerTest, KeysThatDoNotParseAreReportedAndTheRestStillRuns) {
    desktop.installApplication("/Applications/Notes.app", "com.apple.Notes");
    // Bad keys cost one line naming the gesture and do not end the run. The application is opened
    // before the command is launched, and the quotes inside the command arrive unchanged.
    run(Action{.keys = "cmd+nothing", .shell = "echo \"done\"", .app = "/Applications/Notes.app"}, "4-tap");
    EXPECT_EQ(takeLines(), Lines{"unknown keys \"cmd+nothing\" for 4-tap"});
    EXPECT_EQ(takeEffects(), (Lines{"open application /Applications/Notes.app", "launch /bin/zsh -c 'echo \"done\"'"}));
}

TEST_F(ActionRunnerTest, ShellAndApplicationFailuresWriteALineThreaded) {
    // Without the shell the launch itself fails, and the line is there as soon as the run returns.
    desktop.processes().removeProgram("/bin/zsh");
    run(Action{.shell = "make"}, "3-tap");
    EXPECT_EQ(takeLines(),
              Lines{"shell failed for 3-tap: " + platform::ChildProcesses::missingProgramDescription("/bin/zsh")});

    run(Action{.app = "/Applications/Gone.app", .appBundleID = "com.example.gone"}, "3-tap");
    // Opening an application reports its failure in a later turn of the scheduler, so without this
    // step there would be no line to take yet.
    advance(0);
    EXPECT_EQ(takeLines(),
              Lines{"open app failed for 3-tap: The file \u201cGone.app\u201d couldn\u2019t be opened because "
                    "there is no such file."});
}

TEST_F(ActionRunnerTest, TheAppLauncherTogglesThroughTheDock) {
    run(Action{.preset = ActionKind::showApps});
    EXPECT_EQ(takeEffects(), Lines{}) << "without a launcher the generic path has nothing to post";

    desktop.installApplication("/System/Applications/Launchpad.app", "com.apple.launchpad.launcher");
    // A second store, launched once the launcher is installed. The fixture's own store came up
    // before there was one.
    auto launched = launch();
    launched->runAction(Action{.preset = ActionKind::showApps}, "4-pinch-in", std::nullopt, std::nullopt);
    // Naming the launcher by its path has the same result as the kind: a toggle through the Dock
    // and no "open application" line.
    launched->runAction(Action{.app = "/System/Applications/Launchpad.app"}, "4-pinch-in", std::nullopt, std::nullopt);
    EXPECT_EQ(takeEffects(),
              (Lines{"dock notification com.apple.launchpad.toggle", "dock notification com.apple.launchpad.toggle"}));
}

TEST_F(ActionRunnerTest, KindsWithBehaviourOfTheirOwn) {
    struct Case {
        ActionKind kind;
        Lines effects;
    };
    const std::vector<Case> cases = {
        {ActionKind::openFinder, {"open " + desktop.home().string()}},
        {ActionKind::siriVoice, {"open /System/Applications/Siri.app"}},
        {ActionKind::showHideDesktop, {"dock notification com.apple.showdesktop.awake"}},
        {ActionKind::sleep, {"launch /usr/bin/pmset sleepnow"}},
        {ActionKind::quitApp, {"quit com.apple.Safari (pid " + std::to_string(safari.processIdentifier()) + ")"}},
    };
    for (const auto& c : cases) {
        // Each record also carries keys and a command. As only the kind's own effect appears,
        // these kinds leave the generic path out altogether.
        run(Action{.keys = "cmd+q", .shell = "ignored", .preset = c.kind});
        EXPECT_EQ(takeEffects(), c.effects) << c.kind.rawValue();
    }
    // These two kinds leave no entry in the effect log: pinning is counted by the fixture's
    // recorder, and showing notifications ends in a log line because the simulated desktop has no
    // menu bar clock to press.
    run(Action{.preset = ActionKind::pinOnTop});
    EXPECT_EQ(pinOnTop.toggles, 1);
    run(Action{.preset = ActionKind::showNotifications});
    EXPECT_EQ(takeLines(), Lines{"Show Notifications: menu bar clock unavailable"});
}

// A host gives a kind a handler of its own; without one the kind takes the generic path.
TEST_F(ActionRunnerTest, AHandlerGivenToAKindReplacesWhatItDid) {
    std::vector<std::string> handled;
    // The handler receives the whole run, so it can read both the gesture and the action. It keeps
    // a reference to the local list and is taken away again below while that list still exists.
    store->actionRunner().handle(ActionKind::sleep, [&](const ActionRunner::Run& run) {
        handled.push_back(run.gesture + " " + std::string(ActionKind::of(run.action).rawValue()));
    });
    run(Action{.preset = ActionKind::sleep}, "4-tap");
    EXPECT_EQ(handled, Lines{"4-tap sleep"});
    // The kind's own pmset launch is gone: a handler replaces the behaviour and does not add to
    // it.
    EXPECT_EQ(takeEffects(), Lines{});

    // An empty handler does not bring pmset back. The kind now has none, so its record runs like
    // any other and launches its shell command.
    store->actionRunner().handle(ActionKind::sleep, nullptr);
    run(Action{.shell = "echo slept", .preset = ActionKind::sleep});
    EXPECT_EQ(takeEffects(), Lines{"launch /bin/zsh -c 'echo slept'"});
}

TEST_F(ActionRunnerTest, QuittingNeedsAFrontmostApplicationAndReportsARefusal) {
    // Without an application there is nothing to quit, and the run must not fall back to posting
    // keys.
    store->runAction(Action{.preset = ActionKind::quitApp}, "4-tap", std::nullopt, std::nullopt);
    EXPECT_EQ(takeEffects(), Lines{});
    // The request is still made but refused, and the line names the application by its name and
    // not by the gesture.
    desktop.workspace().refuseTermination(safari.processIdentifier());
    run(Action{.preset = ActionKind::quitApp}, "4-tap");
    EXPECT_EQ(takeLines(), Lines{"Quit request failed for Safari"});
}

TEST_F(ActionRunnerTest, OnALinuxDesktopCounterpartsDoTheWork) {
    desktop.systemInfo().setDesktopFamily(platform::DesktopFamily::linuxDesktop);
    // Launched anew after the family is set, since the fixture's store came up on the default
    // desktop.
    store = launch();
    // Back and forward as Linux browsers and file managers take them, close as its applications do.
    run(Action{.preset = ActionKind::previousPage});
    run(Action{.preset = ActionKind::nextPage});
    run(Action{.preset = ActionKind::closeWindow});
    // These are plain posts, so the arrows have option's 0x80000 alone, without the 0xa00000 that
    // an arrow posted as typed would add.
    EXPECT_EQ(takeEffects(), concat({press("opt+left (0x7b flags 0x80000)", hidTagged),
                                     press("opt+right (0x7c flags 0x80000)", hidTagged),
                                     press("ctrl+w (0xd flags 0x40000)", hidTagged)}));

    // logind locks the screen; no key is posted, and a refusal is one line.
    desktop.power().lockItself(platform::sim::SimulatedPowerManagement::OwnSleep{});
    run(Action{.preset = ActionKind::lockScreen});
    EXPECT_EQ(desktop.power().lockRequests(), 1);
    EXPECT_EQ(takeEffects(), Lines{});
    // The refusal ends in a line break, which must not reach the log: the expected line stops
    // after "denied".
    desktop.power().lockItself(platform::sim::SimulatedPowerManagement::OwnSleep{.refusal = "Access denied\n"});
    run(Action{.preset = ActionKind::lockScreen});
    // The refusal arrives in a later turn, unlike the missing session manager below, which is
    // reported before the run returns.
    desktop.scheduler().advance(0);
    EXPECT_EQ(takeLines(), Lines{"Lock Screen: Access denied"});
    // Takes the lock away entirely. Even then no key combination is posted as a substitute.
    desktop.power().lockItself(std::nullopt);
    run(Action{.preset = ActionKind::lockScreen});
    EXPECT_EQ(takeLines(), Lines{"Lock Screen: no session manager locks the screen on this system"});
    EXPECT_EQ(takeEffects(), Lines{});
}

TEST_F(ActionRunnerTest, OnGnomeMissionControlAndTheAppLauncherAreItsOverviewAndAppGrid) {
    desktop.systemInfo().setDesktopFamily(platform::DesktopFamily::linuxDesktop);
    desktop.systemInfo().setDesktopShell(platform::DesktopShell::gnome);
    // Both the family and the shell are set before this launch.
    store = launch();
    run(Action{.preset = ActionKind::missionControl});
    // The overview is posted as typed, with the command key pressed around it, while the app grid
    // below is a plain post without separate modifier lines. Zero is written without 0x, so the
    // key code of "a" appears as a bare 0.
    EXPECT_EQ(takeEffects(), concat({{"key down cmd key (0x37 flags 0x100000)" + hidStateTagged},
                                     press("cmd+s (0x1 flags 0x100000)", hidStateTagged),
                                     {"key up cmd key (0x37 flags 0)" + hidStateTagged}}));
    run(Action{.preset = ActionKind::showApps});
    EXPECT_EQ(takeEffects(), press("cmd+a (0 flags 0x100000)", hidTagged));
}

TEST_F(ActionRunnerTest, AutoScrollGoesToTheBrowserCompanionOnlyWhereItRuns) {
    // Safari is in front, so only the setting, still off, keeps the keys from going to the
    // companion.
    run(Action{.preset = ActionKind::autoScroll});
    EXPECT_TRUE(store->isAutoScrolling()) << "the companion is off";
    run(Action{.preset = ActionKind::autoScrollUp});
    EXPECT_FALSE(store->isAutoScrolling()) << "a second auto-scroll action stops the first";

    setDefault("useBrowserScrollCompanion", true);
    takeEffects();
    run(Action{.preset = ActionKind::autoScroll});
    run(Action{.preset = ActionKind::autoScrollUp});
    // Down is j and up is k. The flags are 0x80000 for option plus 0x20000 for shift, and the
    // modifiers get no lines of their own although the tail is that of typed keys.
    EXPECT_EQ(takeEffects(), concat({press("opt+shift+j (0x26 flags 0xa0000)", hidStateTagged),
                                     press("opt+shift+k (0x28 flags 0xa0000)", hidStateTagged)}));
    EXPECT_FALSE(store->isAutoScrolling());

    frontApp("com.apple.TextEdit");
    // The setting is still on, but TextEdit is no browser, so the store scrolls by itself.
    run(Action{.preset = ActionKind::autoScrollUp});
    EXPECT_TRUE(store->isAutoScrolling());
    // Stops that run. Otherwise the last check could not tell the companion's scrolling from one
    // left over.
    run(Action{.preset = ActionKind::autoScrollUp});

    // A Linux desktop's browsers, known by their desktop file IDs, have the companion too.
    frontApp("firefox", "Firefox");
    takeEffects();
    run(Action{.preset = ActionKind::autoScroll});
    EXPECT_EQ(takeEffects(), press("opt+shift+j (0x26 flags 0xa0000)", hidStateTagged));
    EXPECT_FALSE(store->isAutoScrolling());
}

} // namespace corvane
