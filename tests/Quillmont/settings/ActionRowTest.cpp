/*
 * Drives ActionRow, the model behind one gesture's row in the settings, against a store on a
 * simulated desktop, and checks both what the row shows and which record ends up under its key.
 * Choices go in through setKind() and through the recorder, shell, layout and application editors;
 * the results are read back with stored() and from the row's kind, summary and hints. A row can
 * show a picked kind that is not stored yet, so many tests check the two separately. Where a test
 * writes to the store past an existing row, it calls storeChanged() before expecting the row's
 * kind to follow. The last groups repeat the checks with Linux conventions over the same simulated
 * Mac.
 */
#include "Quillmont/settings/ActionRow.h"

#include "support/ActionPrinting.h"
#include "support/SettingsFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace corvane;

namespace {

// Put in front of a gesture name, this gives the gesture's key in Safari's profile: with "3-tap"
// it becomes "app-gesture:com.apple.Safari:3-tap". The tests join the two by plain concatenation,
// so the final colon has to stay.
constexpr const char* safari = "app-gesture:com.apple.Safari:";

// Builds rows on demand over one shared store, chooser and set of recorders. Since a row comes
// back as a unique_ptr, a test can destroy it early or make a second one for the same key that
// reads the store afresh.
class ActionRowTest : public SettingsFixture {
protected:
    // The gesture name serves as both key and title. The empty last argument makes the row a
    // global one: it has no other key to inherit from.
    std::unique_ptr<ActionRow> globalRow(const std::string& gesture) {
        return std::make_unique<ActionRow>(rowServices(), gesture, gesture, std::nullopt);
    }
    // The record goes under the prefixed key, while the last argument names the bare global key
    // whose action this row inherits.
    std::unique_ptr<ActionRow> profileRow(const std::string& gesture) {
        return std::make_unique<ActionRow>(rowServices(), safari + gesture, gesture, gesture);
    }
    // Gives each caller its own value, so the Linux rows can replace one member without affecting
    // other rows. macGestures goes in by address, which is why a conflict that a test adds after
    // building a row still shows up in its hint.
    ActionRow::Services rowServices() { return {*store, desktop.workspace(), chooser, recorders, &macGestures}; }
};

// A desktop of its own without the system's app launcher, and a store on it.
struct NoLauncherDesktop {
    // Members are constructed in the order they are declared and destroyed in reverse. The store
    // takes the desktop, the pipeline, the windows and the pin, so it has to stay last.
    platform::sim::SimulatedDesktop desktop;
    GesturePipeline pipeline;
    RecordingWindowManager windows{desktop.services()};
    RecordingPinOnTop pin{desktop.accessibility(), windows};
    Store store{desktop.services(), pipeline, windows, pin};
};

} // namespace

// The exact counts cover the whole picker, so a kind added to it or dropped from it has to be
// matched here. Inherit makes a profile row one entry longer than a global one, 38 against 37, and
// a missing launcher makes both one shorter, 37 against 36.
TEST_F(ActionRowTest, GlobalRowsNeverOfferUseGlobalActionProfileRowsOfferItFirst) {
    auto global = globalRow("3-swipe-left")->kindChoices();
    EXPECT_EQ(global.size(), 37u);
    EXPECT_EQ(global.front(), ActionKind::none);
    auto profile = profileRow("3-swipe-left")->kindChoices();
    EXPECT_EQ(profile.size(), 38u);
    EXPECT_EQ(profile.front(), ActionKind::inherit);

    // Without an app launcher "Show/Hide Apps" is missing from every picker.
    NoLauncherDesktop bare;
    // The services are spelled out here because the store and the workspace must both come from
    // the bare desktop; rowServices() would bring in the fixture's. The null stands where the
    // source of macOS gesture conflicts goes.
    ActionRow bareGlobal({bare.store, bare.desktop.workspace(), chooser, recorders, nullptr}, "3-tap", "Tap",
                         std::nullopt);
    ActionRow bareProfile({bare.store, bare.desktop.workspace(), chooser, recorders, nullptr}, "app-gesture:x:3-tap",
                          "Tap", "3-tap");
    EXPECT_EQ(bareGlobal.kindChoices().size(), 36u);
    EXPECT_EQ(bareProfile.kindChoices().size(), 37u);
    // The size alone would not tell which kind is gone.
    for (ActionKind kind : bareProfile.kindChoices()) EXPECT_NE(kind, ActionKind::showApps);
}

TEST_F(ActionRowTest, ChoosingTheShownKindStoresNothing) {
    store->set(Action{.preset = ActionKind::missionControl}, "3-swipe-up");
    auto row = globalRow("3-swipe-up");
    EXPECT_EQ(row->kind(), ActionKind::missionControl);
    auto before = store->actions();
    int saves = 0;
    // Counts the announced changes to the actions field. Comparing the actions before and after
    // would miss a save that writes the same record again.
    auto connection = store->observeWillChange([&](Store::Field field) { saves += field == Store::Field::actions; });
    row->setKind(ActionKind::missionControl);
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(store->actions(), before);
}

// One row goes through all the cases on the same key, so each record replaces the one before.
// Exact equality therefore also proves that nothing is left over: after closeApps, choosing
// previousDesktop must leave a record with the desktop field alone.
TEST_F(ActionRowTest, KindsThatNeedNoInputAreStoredAtOnce) {
    struct Case {
        ActionKind kind;
        Action record;
    };
    // Closing apps and the two desktop moves have fields of their own in the record, while the
    // other kinds here are stored as a preset of the same name.
    const Case cases[] = {
        {ActionKind::closeApps, {.closeApps = true}},
        {ActionKind::previousDesktop, {.desktop = DesktopDirection::previous}},
        {ActionKind::nextDesktop, {.desktop = DesktopDirection::next}},
        {ActionKind::restoreLayout, {.preset = ActionKind::restoreLayout}},
        {ActionKind::missionControl, {.preset = ActionKind::missionControl}},
        {ActionKind::pinOnTop, {.preset = ActionKind::pinOnTop}},
    };
    auto row = globalRow("3-tap");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind.rawValue());
        row->setKind(c.kind);
        EXPECT_EQ(stored("3-tap"), c.record);
        EXPECT_EQ(row->kind(), c.kind);
    }
    auto profile = profileRow("3-tap");
    profile->setKind(ActionKind::closeApps);
    // Inheriting is written as a link record that replaces closeApps, so the key stays present in
    // the profile.
    profile->setKind(ActionKind::inherit);
    EXPECT_EQ(stored(std::string(safari) + "3-tap"), (Action{.inheritDefault = true}));
    EXPECT_EQ(profile->kind(), ActionKind::inherit);
}

// What "no action" writes depends on what a missing key would mean. Under this global key it
// already means nothing, so the key is removed. In a profile it would let the global action
// through, so an empty record has to stand in the way.
TEST_F(ActionRowTest, NoActionRemovesAGlobalKeyAndStoresAnEmptyProfileRecord) {
    store->set(Action{.preset = ActionKind::missionControl}, "3-swipe-up");
    auto global = globalRow("3-swipe-up");
    global->setKind(ActionKind::none);
    // A null result means there is no key at all, unlike Action{} further down, which is a record
    // with nothing in it.
    EXPECT_EQ(stored("3-swipe-up"), std::nullopt);

    // The global row has just removed this key, so it is set again to give the profile row
    // something to inherit.
    store->set(Action{.preset = ActionKind::missionControl}, "3-swipe-up");
    auto profile = profileRow("3-swipe-up");
    // The global system action runs in the profile unless it says otherwise.
    EXPECT_EQ(profile->kind(), ActionKind::inherit);
    profile->setKind(ActionKind::none);
    EXPECT_EQ(stored(std::string(safari) + "3-swipe-up"), Action{});
    EXPECT_EQ(profile->kind(), ActionKind::none);
    // A fresh row reads it the same way.
    EXPECT_EQ(profileRow("3-swipe-up")->kind(), ActionKind::none);
}

TEST_F(ActionRowTest, ThePinchDefaultsShowUntilNoActionIsChosen) {
    // Nothing has been stored under this key, so the kind and the summary below come from the
    // built-in default.
    auto row = globalRow("4-pinch-in");
    EXPECT_EQ(row->kind(), ActionKind::showApps);
    EXPECT_EQ(row->summary(), "Opens or dismisses the macOS app launcher");
    row->setKind(ActionKind::none);
    // A key with a built-in default keeps an empty record, so the default stays off.
    EXPECT_EQ(stored("4-pinch-in"), Action{});
    // Were the key removed as for "3-swipe-up", the default would apply again and this would read
    // showApps.
    EXPECT_EQ(row->kind(), ActionKind::none);
    EXPECT_EQ(row->summary(), "Not assigned");
}

// A profile row without a record shows inherit only if the global action would really run inside
// the application. A global shell command does not, so the row reads as unassigned; Mission
// Control does, so the row names it.
TEST_F(ActionRowTest, AProfileRowWithoutItsOwnRecordFollowsWhatWouldRunThere) {
    store->set(Action{.shell = "say hi"}, "3-tap");
    auto row = profileRow("3-tap");
    EXPECT_EQ(row->kind(), ActionKind::none);
    EXPECT_EQ(row->summary(), "Not assigned");

    store->set(Action{.preset = ActionKind::missionControl}, "3-tap");
    // The row was built while the shell command was stored, so it has to be told to read its
    // assignment again.
    row->storeChanged();
    EXPECT_EQ(row->kind(), ActionKind::inherit);
    EXPECT_EQ(row->summary(), "Global: Mission Control");

    // A global "cmd+space" runs as Search or Ask, which applies inside applications.
    store->set(Action{.keys = "Space + Cmd"}, "3-tap");
    auto search = profileRow("3-tap");
    // The stored text is "Space + Cmd", so the combination is recognised whatever its order,
    // capitals and spaces.
    EXPECT_EQ(search->kind(), ActionKind::inherit);
    // The label names the kind that was recorded, a keyboard shortcut, and not the Search or Ask
    // it runs as.
    EXPECT_EQ(search->summary(), "Global: Keyboard Shortcut");

    // A link record shows the global action's label too.
    store->set(Action{.shell = "say hi"}, "3-tap");
    store->set(Action{.inheritDefault = true}, std::string(safari) + "3-tap");
    // The same global shell command gave "Not assigned" at the start of this test, when the
    // profile had no record. An explicit link is shown as a link even so.
    EXPECT_EQ(profileRow("3-tap")->summary(), "Global: Run Shell Command");
}

// Picking a kind that needs a shortcut changes the picker and the editor, but the old record stays
// in force until a combination arrives. A gesture therefore keeps working if the user leaves
// halfway.
TEST_F(ActionRowTest, RecordingKindsStoreNothingUntilAShortcutIsRecorded) {
    store->set(Action{.app = "/Applications/Safari.app"}, "3-tap");
    auto row = globalRow("3-tap");
    EXPECT_EQ(row->kind(), ActionKind::app);
    row->setKind(ActionKind::keys);
    // Asks for recording to begin without another click. recorderStarted() below answers the
    // request, after which it must read false so that the recorder is not started twice for one
    // pick.
    EXPECT_TRUE(row->recordNow());
    EXPECT_EQ(row->editor(), ActionRow::Editor::recorder);
    EXPECT_EQ(stored("3-tap"), (Action{.app = "/Applications/Safari.app"}));
    row->recorderStarted();
    row->recorder().start();
    EXPECT_FALSE(row->recordNow());
    // Escape brings back the stored kind.
    row->recorder().handleKeyDown(ShortcutRecorder::escapeKeyCode, 0);
    EXPECT_EQ(row->kind(), ActionKind::app);
    EXPECT_EQ(stored("3-tap"), (Action{.app = "/Applications/Safari.app"}));

    row->setKind(ActionKind::globalHotkey);
    row->recorder().start();
    // Key code 123 is the left arrow. With Control and Option held, the recorder passes
    // "ctrl+opt+left" to the row, which stores it at once.
    row->recorder().handleKeyDown(123, KeyCombo::maskControl | KeyCombo::maskAlternate);
    // The global hotkey kind is kept as a preset beside the keys. Equality with the whole record
    // also shows that the Safari path is gone.
    EXPECT_EQ(stored("3-tap"), (Action{.keys = "ctrl+opt+left", .preset = ActionKind::globalHotkey}));
    EXPECT_EQ(row->kind(), ActionKind::globalHotkey);
    EXPECT_EQ(row->summary(), "Presses " + *displayKeyCombo("ctrl+opt+left"));
    EXPECT_EQ(row->recorder().text(), "ctrl+opt+left");

    row->setKind(ActionKind::keys);
    // Hands the combination straight to the row, without key events. The plain shortcut kind has
    // no preset, so the one left by the global hotkey must disappear from the record.
    row->record("cmd+c");
    EXPECT_EQ(stored("3-tap"), (Action{.keys = "cmd+c"}));
}

// The note goes by the picked kind while nothing is recorded yet, and it must vanish again when a
// kind without a note is picked.
TEST_F(ActionRowTest, NotesShowAboveTheRecorderForTheTwoKindsThatNeedThem) {
    auto row = globalRow("3-tap");
    row->setKind(ActionKind::notificationCenter);
    EXPECT_EQ(row->recorderNote(), "Record the Show Notification Center shortcut from macOS Keyboard Shortcuts.");
    row->setKind(ActionKind::claudeMic);
    EXPECT_EQ(row->recorderNote(), "Record the custom Voice shortcut from Claude \u2192 Settings \u2192 Desktop app.");
    row->setKind(ActionKind::keys);
    EXPECT_EQ(row->recorderNote(), std::nullopt);
}

TEST_F(ActionRowTest, ReRecordingALoopKeepsItsSettingsAndAnotherKindDropsThem) {
    auto row = globalRow("3-tap");
    row->setKind(ActionKind::shortcutLoop);
    // The loop controls wait for a recorded loop.
    EXPECT_FALSE(row->showsLoopControls());
    row->record("cmd+z");
    EXPECT_TRUE(row->showsLoopControls());
    // No period has been set so far, so this is the default.
    EXPECT_EQ(row->repeatMilliseconds(), 100);
    // Two steps lead from 100 to the 150 expected below, so one step is 25 ms.
    row->stepRepeat(2);
    row->setRepeatWhileTouching(true);
    EXPECT_EQ(stored("3-tap"), (Action{.keys = "cmd+z",
                                       .preset = ActionKind::shortcutLoop,
                                       .repeatMilliseconds = 150,
                                       .repeatWhileTouching = true}));
    EXPECT_EQ(row->loopCaption(), "Use a gesture that fires before you lift, such as Hold or Swipe.");
    // Recording again while the row is still a loop replaces the keys alone; the period and the
    // touch setting carry over from the stored record.
    row->record("cmd+y");
    EXPECT_EQ(stored("3-tap"), (Action{.keys = "cmd+y",
                                       .preset = ActionKind::shortcutLoop,
                                       .repeatMilliseconds = 150,
                                       .repeatWhileTouching = true}));
    row->setRepeatWhileTouching(false);
    EXPECT_EQ(stored("3-tap")->repeatWhileTouching, false);
    EXPECT_EQ(row->loopCaption(), "Repeat the gesture to stop the loop.");
    // The same keys are recorded once more, but under another kind, so the expected record has
    // neither the preset nor the loop's two settings.
    row->setKind(ActionKind::keys);
    row->record("cmd+y");
    EXPECT_EQ(stored("3-tap"), (Action{.keys = "cmd+y"}));
}

// The period is kept within 50 to 1000 ms in both directions: when an odd stored value is shown,
// and when a new one is written.
TEST_F(ActionRowTest, TheLoopPeriodIsClampedToItsStepperRange) {
    struct Case {
        std::optional<std::int64_t> stored;
        std::int64_t shown;
    };
    // A missing period shows the default of 100, 10 is raised to 50, 5000 is lowered to 1000, and
    // 475 lies within the range and passes unchanged.
    for (Case c : {Case{std::nullopt, 100}, Case{10, 50}, Case{5000, 1000}, Case{475, 475}}) {
        store->set(Action{.keys = "cmd+z", .preset = ActionKind::shortcutLoop, .repeatMilliseconds = c.stored},
                   "3-tap");
        auto row = globalRow("3-tap");
        EXPECT_EQ(row->repeatMilliseconds(), c.shown);
        EXPECT_EQ(row->repeatLabel(), "Repeat every " + std::to_string(c.shown) + " ms");
    }
    store->set(Action{.keys = "cmd+z", .preset = ActionKind::shortcutLoop, .repeatMilliseconds = 990}, "3-tap");
    auto row = globalRow("3-tap");
    // A step of 25 from 990 would give 1015, which is cut to 1000. The second step starts at the
    // limit and must stay there.
    row->stepRepeat(1);
    EXPECT_EQ(stored("3-tap")->repeatMilliseconds, 1000);
    row->stepRepeat(1);
    EXPECT_EQ(stored("3-tap")->repeatMilliseconds, 1000);
    // A value set directly is clamped as well, so 25 is stored as 50.
    row->setRepeatMilliseconds(25);
    EXPECT_EQ(stored("3-tap")->repeatMilliseconds, 50);
    // Without a stored record the controls write nothing.
    auto empty = globalRow("3-swipe-down");
    // The period and the touch setting belong to an existing record. Creating one here would give
    // the gesture an assignment nobody picked.
    empty->setRepeatMilliseconds(300);
    empty->setRepeatWhileTouching(true);
    EXPECT_EQ(stored("3-swipe-down"), std::nullopt);
}

TEST_F(ActionRowTest, SummariesSayWhatTheGestureDoes) {
    // Lets the identifier "com.apple.Safari" be resolved to a name below. The paths Old.app and
    // Gone.app are not installed by this test.
    desktop.installApplication("/Applications/Safari.app", "com.apple.Safari");
    struct Case {
        Action action;
        std::string summary;
    };
    // Several cases are fallbacks. Keys that cannot be read, such as "cmd+banana", are shown as
    // they are stored, and a loop or hotkey without keys shows its kind's label. An application
    // with a stale path is found by its identifier, so Old.app reads as Safari; without an
    // identifier the name is taken from the path, as with Gone.
    const Case cases[] = {
        {{.keys = "cmd+["}, "Presses " + *displayKeyCombo("cmd+[")},
        {{.keys = "cmd+banana"}, "Presses cmd+banana"},
        {{.keys = "cmd+banana", .preset = ActionKind::shortcutLoop}, "Repeats cmd+banana"},
        {{.preset = ActionKind::shortcutLoop}, "Keyboard Shortcut Loop"},
        {{.preset = ActionKind::globalHotkey}, "Global Hotkey"},
        {{.keys = "ctrl+opt+n", .preset = ActionKind::notificationCenter}, "Presses " + *displayKeyCombo("ctrl+opt+n")},
        {{.preset = ActionKind::searchOrAsk}, "Opens Spotlight for app search and Siri prompts"},
        {{.preset = ActionKind::previousPage}, "Goes back in the active tab\u2019s history"},
        {{.preset = ActionKind::restoreLayout}, "Choose a saved layout"},
        {{.preset = ActionKind::missionControl}, "Mission Control"},
        {{.preset = ActionKind::pinOnTop},
         "Freezes or unfreezes the focused window so it stays visible above other apps."},
        {{.desktop = DesktopDirection::next}, "Moves one desktop to the right"},
        {{.desktop = DesktopDirection::previous}, "Moves one desktop to the left"},
        {{.closeApps = true}, "Presses Esc to dismiss the app launcher"},
        {{.app = "/System/Applications/Apps.app"}, "Opens or dismisses the macOS app launcher"},
        {{.app = "/Applications/Old.app", .appBundleID = "com.apple.Safari"}, "Opens Safari"},
        {{.app = "/Applications/Gone.app"}, "Opens Gone"},
        {{.shell = "open -a Safari"}, "Runs open -a Safari"},
        {{}, "Not assigned"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.summary);
        store->set(c.action, "3-tap");
        // A new row is built for each case, so the summary comes from the record just stored and
        // not from state kept by an earlier row.
        EXPECT_EQ(globalRow("3-tap")->summary(), c.summary);
    }
    EXPECT_EQ(globalRow("3-swipe-down")->summary(), "Not assigned");
}

TEST_F(ActionRowTest, ARestoreLayoutRecordNamesItsLayoutUntilTheLayoutIsDeleted) {
    SavedWindowLayout work{*Uuid::fromString("E621E1F8-C36C-495A-93FC-0C247A3E6E5F"), "Work", {}};
    store->setSavedWindowLayouts({work});
    auto row = globalRow("3-tap");
    row->setKind(ActionKind::restoreLayout);
    EXPECT_EQ(row->editor(), ActionRow::Editor::layout);
    // One saved layout plus the placeholder, which comes first. The size is asserted because the
    // next line reads an element by index.
    ASSERT_EQ(row->layoutChoices().size(), 2u);
    EXPECT_EQ(row->layoutChoices()[0].name, "Choose a layout\u2026");
    row->chooseLayout(work.id);
    // The record refers to the layout by its id. The name "Work" in the summary below has to be
    // looked up among the saved layouts.
    EXPECT_EQ(stored("3-tap"), (Action{.preset = ActionKind::restoreLayout, .layoutID = work.id}));
    EXPECT_EQ(row->summary(), "Work");
    EXPECT_EQ(row->selectedLayout(), work.id);
    // "Choose a layout…" keeps the layout.
    row->chooseLayout(std::nullopt);
    EXPECT_EQ(stored("3-tap")->layoutID, work.id);
    store->setSavedWindowLayouts({});
    // The layout is gone and no storeChanged() call came in between, yet the summary falls back to
    // the prompt for a layout.
    EXPECT_EQ(row->summary(), "Choose a saved layout");
    EXPECT_FALSE(row->hasLayouts());
}

// Several warnings can apply to one row, and a single one is shown. A macOS gesture on the same
// movement comes before the hint about profiles and global actions, but it needs a row that has an
// action.
TEST_F(ActionRowTest, HintsWarnOfOverridesAndSystemGestures) {
    store->set(Action{.keys = "cmd+["}, "3-swipe-left");
    auto global = globalRow("3-swipe-left");
    EXPECT_EQ(global->conflictHint(), std::nullopt);
    // A link in a profile is no override.
    store->set(Action{.inheritDefault = true}, std::string(safari) + "3-swipe-left");
    EXPECT_EQ(global->conflictHint(), std::nullopt);
    store->set(Action{.keys = "cmd+w"}, "app-gesture:com.google.Chrome:3-swipe-left");
    // One real action in another application's profile is enough, here Chrome's, and the row that
    // already existed sees it without being told.
    EXPECT_EQ(global->conflictHint(), "An app profile overrides this global action.");
    // Another gesture whose name ends the same is not this one.
    EXPECT_EQ(globalRow("3-swipe-right")->conflictHint(), std::nullopt);

    auto profile = profileRow("3-swipe-left");
    EXPECT_EQ(profile->kind(), ActionKind::inherit);
    EXPECT_EQ(profile->conflictHint(), std::nullopt);
    // An empty profile record blocks the global action while a real one replaces it, and the two
    // get different hints.
    profile->setKind(ActionKind::none);
    EXPECT_EQ(profile->conflictHint(),
              "This app won\u2019t use the global action unless you choose Use Global Action.");
    profile->setKind(ActionKind::missionControl);
    EXPECT_EQ(profile->conflictHint(), "This app\u2019s action overrides the global action.");

    // A macOS gesture on the same movement wins, except on rows with no action.
    macGestures.conflicts["3-swipe-left"] =
        "Also assigned to Swipe between pages or spaces in macOS Trackpad settings.";
    // The conflict was added after both rows were built, so the hint is worked out when it is
    // asked for.
    EXPECT_EQ(global->conflictHint(), macGestures.conflicts["3-swipe-left"]);
    EXPECT_EQ(profile->conflictHint(), macGestures.conflicts["3-swipe-left"]);
    // Without an action there is nothing for the macOS gesture to win over, so the profile row
    // goes back to its own hint.
    profile->setKind(ActionKind::none);
    EXPECT_EQ(profile->conflictHint(),
              "This app won\u2019t use the global action unless you choose Use Global Action.");
    // Chrome's record is still stored and the macOS conflict is still set, but a global row
    // without an action shows neither.
    global->setKind(ActionKind::none);
    EXPECT_EQ(global->conflictHint(), std::nullopt);

    // Finger snaps never warn.
    store->set(Action{.keys = "cmd+a"}, "finger-snap-1");
    EXPECT_EQ(globalRow("finger-snap-1")->conflictHint(), std::nullopt);
}

// The hint goes by the kind in the picker, not by the record, so the user hears of the conflict
// before recording a shortcut.
TEST_F(ActionRowTest, TheHintFollowsThePickerBeforeAnythingIsStored) {
    macGestures.conflicts["3-tap"] = "Also assigned to X in macOS Trackpad settings.";
    auto row = globalRow("3-tap");
    EXPECT_EQ(row->conflictHint(), std::nullopt);
    row->setKind(ActionKind::keys);
    EXPECT_EQ(row->conflictHint(), "Also assigned to X in macOS Trackpad settings.");
}

TEST_F(ActionRowTest, TheRowLightsUpWhileItsGestureIsPerformedGloballyAndInProfiles) {
    auto global = globalRow("3-swipe-left");
    auto profile = profileRow("3-swipe-left");
    auto other = globalRow("3-swipe-right");
    // The store is given the bare gesture name. The profile row has to match it by its gesture,
    // since its own key carries the Safari prefix.
    store->setFlashing("3-swipe-left");
    EXPECT_TRUE(global->detected());
    EXPECT_TRUE(profile->detected());
    EXPECT_FALSE(other->detected());
    store->setFlashing(std::nullopt);
    EXPECT_FALSE(global->detected());
}

// A row must not go on showing a choice that was never saved. When the store turns a write down,
// the picker returns to the stored kind.
TEST_F(ActionRowTest, WhenTheStoreRefusesTheRowFallsBackToWhatIsStored) {
    store->set(Action{.preset = ActionKind::missionControl}, "3-tap");
    // Text that is not JSON, followed by a reload, puts the store into its error state. Mission
    // Control is still the stored action after that, which gives the row something to return to.
    write(store->configURL(), "{ not json");
    store->reload();
    ASSERT_TRUE(store->configError());
    auto row = globalRow("3-tap");
    // This kind needs no input, so the write is tried and refused within setKind().
    row->setKind(ActionKind::appExpose);
    EXPECT_EQ(row->kind(), ActionKind::missionControl);
    // A shell command needs text first, so the refusal comes later, when saveCommand() tries to
    // write it.
    row->setKind(ActionKind::shell);
    row->setShellDraft("say hi");
    row->saveCommand();
    EXPECT_EQ(row->kind(), ActionKind::missionControl);
}

TEST_F(ActionRowTest, TheShellEditorSavesTrimmedCommandsAndCancelsBackToTheStoredOne) {
    store->set(Action{.preset = ActionKind::missionControl}, "3-tap");
    auto row = globalRow("3-tap");
    row->setKind(ActionKind::shell);
    EXPECT_EQ(row->editor(), ActionRow::Editor::shellCommand);
    // The stored record is Mission Control, which has no command to start the draft from.
    EXPECT_EQ(row->shellDraft(), "");
    // Cancel shows while the stored record is another kind.
    EXPECT_TRUE(row->showsCancelCommand());
    EXPECT_FALSE(row->canSaveCommand());
    row->setShellDraft("   \n ");
    // Blank text counts as no command, because nothing would be left of it after trimming.
    EXPECT_FALSE(row->canSaveCommand());
    row->setShellDraft("  open -a Safari \n");
    EXPECT_TRUE(row->canSaveCommand());
    row->saveCommand();
    EXPECT_EQ(stored("3-tap"), (Action{.shell = "open -a Safari"}));
    // The draft takes on the trimmed text as well. Draft and record are then equal, so there is
    // nothing left to save or to cancel.
    EXPECT_EQ(row->shellDraft(), "open -a Safari");
    EXPECT_FALSE(row->canSaveCommand());
    EXPECT_FALSE(row->showsCancelCommand());
    // An edit shows Cancel, which restores the stored command.
    row->setShellDraft("open -a Mail");
    EXPECT_TRUE(row->showsCancelCommand());
    // Cancel depends on the stored kind. Here that is a shell command, so the draft goes back to
    // it and the kind stays; further down it is another kind, so the picker itself goes back.
    row->cancelCommand();
    EXPECT_EQ(row->shellDraft(), "open -a Safari");
    EXPECT_EQ(row->kind(), ActionKind::shell);
    // Cancelling a freshly picked shell kind brings back the stored kind.
    store->set(Action{.preset = ActionKind::appExpose}, "3-tap");
    // The store was changed past the row, which last knew its own shell command, so it has to
    // reread the record before the cancel below.
    row->storeChanged();
    row->setKind(ActionKind::shell);
    row->cancelCommand();
    EXPECT_EQ(row->kind(), ActionKind::appExpose);
}

TEST_F(ActionRowTest, ChoosingAnApplicationStoresItsPathAndIdentifier) {
    desktop.installApplication("/Applications/Safari.app", "com.apple.Safari");
    store->set(Action{.preset = ActionKind::missionControl}, "3-tap");
    auto row = globalRow("3-tap");
    row->setKind(ActionKind::app);
    // Picking the kind opens the chooser straight away. The count is asserted because the
    // following lines read the first request.
    ASSERT_EQ(chooser.requests.size(), 1u);
    EXPECT_EQ(chooser.requests[0].prompt, "Choose");
    EXPECT_EQ(chooser.requests[0].message, "Choose the app to open");
    EXPECT_TRUE(row->choosingApp());
    // Cancelling returns the picker to the stored kind.
    chooser.answer(std::nullopt);
    // Nothing was written when the kind was picked, so a cancelled chooser leaves the stored kind
    // to go back to.
    EXPECT_EQ(row->kind(), ActionKind::missionControl);
    EXPECT_FALSE(row->choosingApp());

    row->setKind(ActionKind::app);
    // The answer carries a path without an identifier. The row has to find "com.apple.Safari"
    // through the application installed at that path.
    chooser.answer(ApplicationChooser::Choice{"/Applications/Safari.app", std::nullopt});
    EXPECT_EQ(stored("3-tap"), (Action{.app = "/Applications/Safari.app", .appBundleID = "com.apple.Safari"}));
    EXPECT_EQ(row->kind(), ActionKind::app);
    EXPECT_EQ(row->applicationButtonTitle(), "Safari");
    EXPECT_EQ(row->summary(), "Opens Safari");

    // An application the chooser identifies itself keeps that identifier; one without a
    // bundle gets none.
    row->chooseApp();
    chooser.answer(ApplicationChooser::Choice{"/usr/share/applications/org.gnome.Maps.desktop", "org.gnome.Maps"});
    EXPECT_EQ(stored("3-tap")->appBundleID, "org.gnome.Maps");
    // chooseApp() asks again without a change of kind, as for a row that already opens an
    // application.
    row->chooseApp();
    chooser.answer(ApplicationChooser::Choice{"/opt/Tool.app", std::nullopt});
    // No identifier is known for this path. Comparing the whole record proves that the one from
    // the previous choice was not kept.
    EXPECT_EQ(stored("3-tap"), (Action{.app = "/opt/Tool.app"}));
}

// The chooser answers later, and the row may be destroyed in the meantime. The late answer must
// neither touch the dead row nor store anything for its gesture.
TEST_F(ActionRowTest, AnAnswerAfterTheRowIsGoneIsIgnored) {
    auto row = globalRow("3-tap");
    row->setKind(ActionKind::app);
    row.reset();
    chooser.answer(ApplicationChooser::Choice{"/Applications/Safari.app", std::nullopt});
    EXPECT_EQ(stored("3-tap"), std::nullopt);
}

// When the assignment changes elsewhere, the stored record wins over an unfinished pick: the row
// was waiting for a shortcut and now shows the shell command.
TEST_F(ActionRowTest, AChangeOfTheStoredAssignmentReloadsTheRow) {
    auto row = globalRow("3-tap");
    int redraws = 0;
    auto connection = row->observe([&] { ++redraws; });
    row->setKind(ActionKind::keys);
    store->set(Action{.shell = "ls"}, "3-tap");
    row->storeChanged();
    EXPECT_EQ(row->kind(), ActionKind::shell);
    EXPECT_EQ(row->shellDraft(), "ls");
    // One redraw for the pick and one for the reload are the least expected; more are allowed.
    EXPECT_GE(redraws, 2);
}

namespace {

// The same rows as a Linux host shows them.
class LinuxActionRowTest : public ActionRowTest {
protected:
    // Changes the desktop conventions alone. The store and the simulated workspace stay those of
    // globalRow(), so both kinds of row can be compared over the same records.
    std::unique_ptr<ActionRow> linuxRow(const std::string& gesture) {
        auto services = rowServices();
        services.desktop = DesktopConventions(platform::DesktopFamily::linuxDesktop);
        return std::make_unique<ActionRow>(services, gesture, gesture, std::nullopt);
    }
};

} // namespace

TEST_F(LinuxActionRowTest, ThePickerOffersOnlyKindsThatActOnThisDesktop) {
    auto choices = linuxRow("3-swipe-up")->kindChoices();
    for (ActionKind kind : {ActionKind::missionControl, ActionKind::appExpose, ActionKind::siriVoice,
                            ActionKind::notificationCenter, ActionKind::searchOrAsk, ActionKind::showApps}) {
        EXPECT_EQ(std::count(choices.begin(), choices.end(), kind), 0) << kind.rawValue();
    }
    for (ActionKind kind : {ActionKind::keys, ActionKind::lockScreen, ActionKind::showHideDesktop, ActionKind::sleep}) {
        // Counting to exactly one also catches a kind that is listed twice.
        EXPECT_EQ(std::count(choices.begin(), choices.end(), kind), 1) << kind.rawValue();
    }
    // Fifteen of the 37 kinds drop out, which leaves 22. The first loop names six of them.
    EXPECT_EQ(choices.size(), 37u - 15u);
    // The simulated desktop, a Mac, offers them all.
    EXPECT_EQ(globalRow("3-swipe-up")->kindChoices().size(), 37u);
}

// Settings may hold a kind that cannot act on this desktop. The row keeps showing it and says so,
// instead of passing the gesture off as unassigned.
TEST_F(LinuxActionRowTest, AStoredKindThatDoesNotActHereStaysShownAndSaysSo) {
    store->set(Action{.preset = ActionKind::missionControl}, "3-swipe-up");
    auto row = linuxRow("3-swipe-up");
    EXPECT_EQ(row->kind(), ActionKind::missionControl);
    EXPECT_EQ(row->summary(), "Not available on this system");
    EXPECT_FALSE(row->isAvailable(ActionKind::missionControl));
    auto choices = row->kindChoices();
    // An unavailable kind is listed solely while it is the row's current one; otherwise the picker
    // would have no entry for its own selection.
    EXPECT_EQ(std::count(choices.begin(), choices.end(), ActionKind::missionControl), 1) << "shown, not vanished";
    // Once another kind is chosen, it leaves the picker.
    row->setKind(ActionKind::lockScreen);
    choices = row->kindChoices();
    EXPECT_EQ(std::count(choices.begin(), choices.end(), ActionKind::missionControl), 0);
    EXPECT_EQ(row->summary(), "Locks the screen through logind");
    // A desktop switch is a macOS Space too.
    store->set(Action{.desktop = DesktopDirection::next}, "3-swipe-left");
    EXPECT_EQ(linuxRow("3-swipe-left")->summary(), "Not available on this system");
    // The same record read with the Mac's conventions, so the difference comes from the
    // conventions and not from what is stored.
    EXPECT_EQ(globalRow("3-swipe-left")->summary(), "Moves one desktop to the right");
}

TEST_F(LinuxActionRowTest, KeysCounterpartsAndPlacesReadInThisDesktopsWords) {
    // Option reads as Alt and Command as Super, and the modifiers are put in a fixed order:
    // "cmd+shift+q" becomes "Shift+Super+Q".
    const std::vector<std::pair<Action, std::string>> cases = {
        {{.keys = "ctrl+opt+left"}, "Presses Ctrl+Alt+Left"},
        {{.keys = "cmd+shift+q", .preset = ActionKind::globalHotkey}, "Presses Shift+Super+Q"},
        {{.keys = "ctrl+opt+t", .preset = ActionKind::shortcutLoop}, "Repeats Ctrl+Alt+T"},
        {{.preset = ActionKind::previousPage}, "Presses Alt+Left: Back in Linux browsers and file managers"},
        {{.preset = ActionKind::openFinder}, "Opens your home folder in the file manager"},
        {{.preset = ActionKind::closeAllApps}, "Asks open apps to quit"},
        {{.preset = ActionKind::showHideDesktop}, "Reveals the desktop or restores its windows"},
    };
    for (const auto& [action, summary] : cases) {
        store->set(action, "3-tap");
        auto row = linuxRow("3-tap");
        EXPECT_EQ(row->summary(), summary);
        if (action.keys) {
            // Cuts the summary after its first space, so "Repeats Ctrl+Alt+T" leaves "Ctrl+Alt+T",
            // which the recorder's button must show too.
            EXPECT_EQ(row->recorder().buttonTitle(), summary.substr(summary.find(' ') + 1)) << "the recorder too";
        }
    }
    EXPECT_EQ(linuxRow("3-tap")->kindLabel(ActionKind::openFinder), "Open Home Folder");
    EXPECT_EQ(linuxRow("3-tap")->desktop().commandPlaceholder(), "xdg-open https://example.org");
    // The simulated Mac keeps its symbols.
    store->set(Action{.keys = "ctrl+opt+left"}, "3-tap");
    // The escapes are the symbols for Control, Option and the left arrow.
    EXPECT_EQ(globalRow("3-tap")->summary(), "Presses \u2303\u2325\u2190");
}

TEST_F(LinuxActionRowTest, OnGnomeMissionControlAndShowHideAppsSayWhatDoesThem) {
    NoLauncherDesktop bare;
    bare.store.reload();
    bare.store.set(Action{.preset = ActionKind::missionControl}, "3-swipe-up");
    // Both rows in this test have the Linux family and the same record. The shell is what differs,
    // and it decides whether Mission Control and the app grid have a counterpart.
    const DesktopConventions gnome(platform::DesktopFamily::linuxDesktop, platform::DesktopShell::gnome);
    ActionRow row({bare.store, bare.desktop.workspace(), chooser, recorders, nullptr, nullptr, gnome}, "3-swipe-up",
                  "Up", std::nullopt);
    auto choices = row.kindChoices();
    EXPECT_EQ(std::count(choices.begin(), choices.end(), ActionKind::showApps), 1) << "GNOME has its app grid";
    EXPECT_EQ(std::count(choices.begin(), choices.end(), ActionKind::appExpose), 0);
    EXPECT_EQ(row.summary(), "Presses Super+S: the GNOME overview");
    // Without a known shell nothing stands in for either kind, so showApps leaves the picker and
    // the Mission Control record reads as unavailable.
    ActionRow plain({bare.store, bare.desktop.workspace(), chooser, recorders, nullptr, nullptr,
                     DesktopConventions(platform::DesktopFamily::linuxDesktop)},
                    "3-swipe-up", "Up", std::nullopt);
    choices = plain.kindChoices();
    EXPECT_EQ(std::count(choices.begin(), choices.end(), ActionKind::showApps), 0) << "no launcher, no app grid";
    EXPECT_EQ(plain.summary(), "Not available on this system");
}

TEST_F(ActionRowTest, ControlsAreNamedAfterTheWholeGestureAndWhatTheyAreFor) {
    struct Case {
        std::unique_ptr<ActionRow> row;
        ActionRow::Control control;
        const char* name;
    };
    // globalRow() uses the raw gesture name as the title, so "3-Finger Swipe Left" has to be
    // derived from the gesture. The finger snap cannot be read that way and falls back to the
    // title it was given.
    Case cases[] = {
        {globalRow("3-swipe-left"), ActionRow::Control::picker, "3-Finger Swipe Left: action"},
        // A profile row names the gesture, not the application's key.
        {profileRow("4-pinch-in"), ActionRow::Control::picker, "4-Finger Pinch In: action"},
        {globalRow("1-double-tap"), ActionRow::Control::repeatFaster, "1-Finger Double Tap: repeat faster"},
        {globalRow("1-double-tap"), ActionRow::Control::repeatSlower, "1-Finger Double Tap: repeat slower"},
        {globalRow("2-tap"), ActionRow::Control::command, "2-Finger Tap: command"},
        // A row that is no gesture's (a finger snap) goes by its title.
        {std::make_unique<ActionRow>(rowServices(), "finger-snap-2", "Double Snap", std::nullopt),
         ActionRow::Control::layout, "Double Snap: layout"},
    };
    // Each case owns its row through a unique_ptr and cannot be copied, so the loop takes it by
    // reference.
    for (const Case& c : cases) EXPECT_EQ(c.row->controlName(c.control), c.name);
    // The app button carries the app it shows.
    store->set(Action{.app = "/Applications/Safari.app"}, "3-tap");
    EXPECT_EQ(globalRow("3-tap")->controlName(ActionRow::Control::application), "3-Finger Tap: app, Safari");
}
