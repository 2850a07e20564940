/*
 * Drives the General settings page through its public calls and checks three things: what the page
 * answers, what the store or a file on disk then holds, and which effects the simulated desktop
 * recorded. Pages come from makePage, which also counts their change notifications in one shared
 * counter. Time stands still until a test advances the desktop's scheduler, so refresh intervals
 * and unfinished work can be checked to the fraction of a second. Permissions, failures and file
 * chooser answers have to be set up before the press that meets them.
 */
#include "Quillmont/settings/GeneralPage.h"

#include "Quillmont/input/GesturePipeline.h"
#include "Quillmont/model/ConfigurationFile.h"
#include "Quillmont/settings/SystemMacGestures.h"
#include "Quillmont/shell/MacGestureDefaults.h"
#include "platform/Defaults.h"
#include "support/SettingsFixture.h"

#include <gtest/gtest.h>

#include <functional>

using namespace corvane;

namespace {

class GeneralPageTest : public SettingsFixture {
protected:
    // Pages made in one test report to the same counter, so a test saves changes in a local before
    // a step and compares afterwards instead of expecting an absolute number.
    std::unique_ptr<GeneralPage> makePage() {
        auto page = std::make_unique<GeneralPage>(services());
        connection = page->observe([this] { ++changes; });
        return page;
    }

    // The recorded effects pile up from the start of the test, so the list holds everything opened
    // so far, not just what the last press opened.
    std::vector<std::string> openedURLs() {
        std::vector<std::string> urls;
        for (const auto& opened : desktop.effects().of<platform::sim::OpenedURLEffect>()) urls.push_back(opened.url);
        return urls;
    }
    // Counts exact matches with the Pointer Control address, so other settings panes opened in the
    // same test don't disturb the number. It shows how many trackpad switching changes really
    // started.
    std::size_t pointerControlOpenings() {
        auto urls = openedURLs();
        return static_cast<std::size_t>(
            std::count(urls.begin(), urls.end(), std::string(AutomaticTrackpadSwitching::pointerControlSettings)));
    }

    // Writes straight into the pipeline's table without telling the page, which therefore sees the
    // sample when it next reads the table. A second sample for the same device replaces the first.
    // The pipeline must still be alive, since the result of lock() is used unchecked.
    void setContactSample(const void* device, ContactSample sample) {
        pipeline.lock()->contactSamples[device] = sample;
    }

    // Gives the path and creates nothing. A test that needs the file there writes it first, and
    // one that expects no file relies on it being absent.
    std::filesystem::path exportedFile() { return desktop.home() / "Desktop" / "Corvane Settings.json"; }

    int changes = 0;
    // A member, so that the handle returned by observe outlives makePage.
    Connection connection;
};

// The addresses of these two serve as device keys in contactSamples; their values are never read.
// The device number a test expects to see is the first field of the sample.
const int generalDeviceA = 1;
const int generalDeviceB = 2;

} // namespace

TEST_F(GeneralPageTest, StatusRowsNameTrackpadsAndTheLastGesture) {
    auto page = makePage();
    EXPECT_EQ(page->trackpadsValue(), "None found");
    store->setDeviceCount(1);
    EXPECT_EQ(page->trackpadsValue(), "1 connected");

    EXPECT_EQ(page->lastGestureValue(), "None yet");
    // A name that is no known gesture is shown unchanged, while the known one below is turned into
    // its title.
    store->setLastGesture("finger-snap-2");
    EXPECT_EQ(page->lastGestureValue(), "finger-snap-2");
    store->setLastGesture("3-swipe-left");
    EXPECT_EQ(page->lastGestureValue(), "3-Finger Swipe Left");
}

TEST_F(GeneralPageTest, TheSensitivitySliderRunsOppositeToTheSwipeDistance) {
    auto page = makePage();
    EXPECT_NEAR(page->sensitivity(), 0.18, 1e-12);
    page->setSensitivity(GeneralPage::sensitivityMaximum);
    EXPECT_NEAR(store->swipeDistance(), 0.06, 1e-12);
    // The running recognizer has to get the new distance at once, not at the next launch. Its
    // option is a float, hence the wider tolerance than for the store's double.
    EXPECT_NEAR(pipeline.lock()->recognizerOptions().swipeDistance, 0.06f, 1e-6f);
    page->setSensitivity(GeneralPage::sensitivityMinimum);
    EXPECT_NEAR(store->swipeDistance(), 0.24, 1e-12);
    // A stored value that isn't a number becomes 0 here and fails the comparison with 0.24.
    EXPECT_NEAR(StoreFixture::stored("swipeDistance")->numberIncludingBoolean().value_or(0), 0.24, 1e-12);
    // Beyond the ends the slider stops.
    page->setSensitivity(0.5);
    EXPECT_NEAR(store->swipeDistance(), 0.06, 1e-12);
}

// The picker folds two settings into one number: 0 stands for haptics off, anything else is the
// pulse count. With 2 pulses stored and haptics off it therefore starts at 0.
TEST_F(GeneralPageTest, TheHapticPickerSwitchesHapticsAndKeepsTheCount) {
    store->setGestureHapticPulses(2);
    store->setGestureHaptics(false);
    auto page = makePage();
    EXPECT_EQ(page->hapticPulses(), 0);

    page->chooseHapticPulses(1);
    EXPECT_TRUE(store->gestureHaptics());
    EXPECT_EQ(store->gestureHapticPulses(), 1);
    EXPECT_EQ(StoreFixture::stored("gestureHaptics"), platform::PreferenceValue(true));
    EXPECT_EQ(page->hapticPulses(), 1);

    page->chooseHapticPulses(0);
    EXPECT_FALSE(store->gestureHaptics());
    // Choosing 0 switches haptics off but leaves the stored count at the 1 chosen before, so the
    // two settings must not be merged into one.
    EXPECT_EQ(store->gestureHapticPulses(), 1);
    EXPECT_EQ(StoreFixture::stored("gestureHaptics"), platform::PreferenceValue(false));
    EXPECT_EQ(page->hapticPulses(), 0);

    // A second pulse still due from the last gesture is cancelled by any choice.
    page->chooseHapticPulses(2);
    // With two pulses chosen, reporting a gesture leaves the second pulse scheduled, and the store
    // holds it as the pending haptic.
    store->reportGestureAction("Mission Control", true);
    ASSERT_TRUE(store->pendingHaptic());
    // The copy is taken before the next choice because the store lets go of its own item then. It
    // shares the cancelled state, so it tells a cancelled pulse from one that was merely forgotten
    // and would still fire.
    platform::WorkItem pending = store->pendingHaptic();
    // Choosing the value that is already set counts as a choice too, so an early return for an
    // unchanged count would break this.
    page->chooseHapticPulses(2);
    EXPECT_TRUE(pending.isCancelled());
    EXPECT_FALSE(store->pendingHaptic());
}

TEST_F(GeneralPageTest, InputMonitoringIsOfferedOnlyWhileTheTypingPauseIsOnAndLacksItsMonitor) {
    desktop.inputMonitoring().setListenEventAccess(false);
    auto page = makePage();
    store->setTypingMonitorAvailable(false);
    store->setPauseGesturesWhileTyping(false);
    EXPECT_FALSE(page->showsInputMonitoringButton());
    store->setPauseGesturesWhileTyping(true);
    EXPECT_TRUE(page->showsInputMonitoringButton());
    // One press does two things: it asks the system for access and opens the matching settings
    // pane.
    page->grantInputMonitoring();
    EXPECT_EQ(desktop.inputMonitoring().listenAccessRequestCount(), 1);
    EXPECT_EQ(openedURLs(), std::vector<std::string>{GeneralPageText::inputMonitoringURL});
    // The typing pause is still on here, so it is the monitor becoming available that takes the
    // button away.
    store->setTypingMonitorAvailable(true);
    EXPECT_FALSE(page->showsInputMonitoringButton());
}

// A desktop with no settings for a pane, or no file manager, leaves the button saying so in one
// line in its own section; the next press that opens something clears it.
TEST_F(GeneralPageTest, ButtonsThatOpenSettingsOrAFolderSayWhenTheDesktopCannot) {
    using Section = GeneralPage::Section;
    // A desktop that has the settings and the folder opens both.
    desktop.installApplication("/System/Applications/System Settings.app", "com.apple.systempreferences");
    // The folder must exist before the first press, or that press would already fail and the test
    // would have no clean start.
    const auto folder = store->configURL().parent_path();
    ASSERT_TRUE(desktop.files().createDirectories(folder));
    auto page = makePage();
    // Walks all sections of the page instead of asking one, so a line that turns up in the wrong
    // section or in two at once fails the comparison.
    auto saying = [&] {
        std::vector<std::pair<Section, std::string>> lines;
        for (Section section : page->sections()) {
            if (auto line = page->openFailure(section)) lines.emplace_back(section, *line);
        }
        return lines;
    };
    page->revealConfiguration();
    EXPECT_TRUE(saying().empty());

    // From here on opening the folder fails, while settings panes still open.
    desktop.workspace().failOpening(folder, "No file manager.");
    page->revealConfiguration();
    using Lines = std::vector<std::pair<Section, std::string>>;
    EXPECT_EQ(saying(), (Lines{{Section::configurationFile,
                                "Couldn\u2019t open the folder. It is at ~/Library/Application Support/Quillmont."}}));
    // The same failure again has nothing new to show.
    int before = changes;
    page->revealConfiguration();
    EXPECT_EQ(changes, before);
    // A pane that opens clears the line.
    page->grantAccess();
    EXPECT_TRUE(saying().empty());
    EXPECT_EQ(changes, before + 1);

    // Now the settings panes fail as well, since their addresses use this scheme.
    desktop.workspace().refuseURLScheme("x-apple.systempreferences");
    struct Press {
        std::function<void()> press;
        Section section;
        std::string says;
    };
    // The first and the last press expect the same sentence. What tells them apart is the section
    // passed to grantAccess, which decides where the line appears; without an argument it is the
    // status section.
    const std::vector<Press> presses = {
        {[&] { page->grantAccess(); }, Section::status,
         "Couldn\u2019t open the Accessibility settings on this desktop."},
        {[&] { page->grantInputMonitoring(); }, Section::typing,
         "Couldn\u2019t open the Input Monitoring settings on this desktop."},
        {[&] { page->grantAccess(Section::dockPreviews); }, Section::dockPreviews,
         "Couldn\u2019t open the Accessibility settings on this desktop."},
    };
    // Nothing is cleared between presses, so each round also checks that a new failure replaces
    // the line left in the previous section.
    for (const auto& [press, section, says] : presses) {
        press();
        // Only the section whose button was pressed says it.
        EXPECT_EQ(saying(), (Lines{{section, says}}));
    }
}

// Two refreshes run side by side while the page is shown, one for permissions every 1.5 s and one
// for contact counters every 0.25 s. Both start with shown() and stop with hidden().
TEST_F(GeneralPageTest, RefreshesRunOnlyWhileShownAndAssignOnlyChangedCounters) {
    desktop.setTrusted(false);
    auto page = makePage();
    EXPECT_FALSE(page->trusted());
    page->shown();
    EXPECT_TRUE(page->refreshing());
    EXPECT_EQ(page->contactSampleUpdates(), 0); // nothing touched yet: the empty list stays

    // Access granted in the system's settings shows within 1.5 s.
    desktop.setTrusted(true);
    // Stops just short of the interval to show that the page hasn't read the permission yet. The
    // next 0.1 s completes 1.5 s.
    desktop.scheduler().advance(1.4);
    EXPECT_FALSE(page->trusted());
    desktop.scheduler().advance(0.1);
    EXPECT_TRUE(page->trusted());

    // A trackpad touched for the first time shows within 0.25 s; unchanged counters are not
    // given again.
    setContactSample(&generalDeviceA, {1, 4, 3});
    desktop.scheduler().advance(0.25);
    EXPECT_EQ(page->contactSamples(), (std::vector<ContactSample>{{1, 4, 3}}));
    EXPECT_EQ(page->contactSampleUpdates(), 1);
    int before = changes;
    // Four counter refreshes pass here with equal samples. None of them may assign the list or
    // notify, or an open page would redraw four times a second for nothing.
    desktop.scheduler().advance(1.0);
    EXPECT_EQ(page->contactSampleUpdates(), 1);
    EXPECT_EQ(changes, before);

    page->hidden();
    EXPECT_FALSE(page->refreshing());
    // This second device is never picked up, because hidden() has stopped the refresh; the list
    // keeps its one entry.
    setContactSample(&generalDeviceB, {2, 5, 5});
    desktop.scheduler().advance(1.0);
    EXPECT_EQ(page->contactSamples().size(), 1u);
}

TEST_F(GeneralPageTest, ResetCountsZeroesEveryDeviceAtOnce) {
    auto page = makePage();
    // Resetting before any device has been seen is allowed and must not invent entries.
    page->resetCounts();
    EXPECT_TRUE(page->contactSamples().empty());
    // Device 2 is stored before device 1, yet the page lists 1 first.
    setContactSample(&generalDeviceB, {2, 5, 4});
    setContactSample(&generalDeviceA, {1, 3, 3});
    // shown() reads the counters right away, so no time has to pass before the list is filled.
    page->shown();
    ASSERT_EQ(page->contactSamples(), (std::vector<ContactSample>{{1, 3, 3}, {2, 5, 4}}));
    // The devices stay in the list with their numbers and just the two counts drop to 0: {2, 5, 4}
    // becomes {2, 0, 0}. This shows without waiting for the next refresh.
    page->resetCounts();
    EXPECT_EQ(page->contactSamples(), (std::vector<ContactSample>{{1, 0, 0}, {2, 0, 0}}));
    EXPECT_EQ(GeneralPageText::touchDevice(2), "Touch Device 2");
    EXPECT_EQ(GeneralPageText::counts(5, 4), "5 reported \u00B7 4 accepted");
}

TEST_F(GeneralPageTest, SectionsFollowTheSystemVersionAndWhatTheProgramCanReach) {
    using S = GeneralPage::Section;
    // The version is set before each page is built. Version 26.4 gives the twelve sections below,
    // and 27.0 adds one.
    desktop.systemInfo().setOperatingSystemVersion({26, 4, 0});
    auto sections = makePage()->sections();
    EXPECT_EQ(sections, (std::vector<S>{S::header, S::status, S::recognition, S::gestureFeedback, S::typing,
                                        S::macOSGestures, S::trackpadSwitching, S::contactCheck, S::dockPreviews,
                                        S::startup, S::importExport, S::configurationFile}));
    desktop.systemInfo().setOperatingSystemVersion({27, 0, 0});
    sections = makePage()->sections();
    ASSERT_EQ(sections.size(), 13u);
    // The added section takes index 5, the place macOSGestures has in the list above, so it
    // appears among the gesture sections and not at the end.
    EXPECT_EQ(sections[5], S::systemPinchAnimations);
    EXPECT_EQ(GeneralPage::title(sections[5]), "System Pinch Animations");
}

// The backup decides what the button does: without one a press turns the gestures off, with one it
// restores them. Title and state follow the same source, so they can't disagree with what the next
// press will do.
TEST_F(GeneralPageTest, TheMacGestureButtonSwitchesAndFollowsTheBackup) {
    auto page = makePage();
    EXPECT_FALSE(page->macGesturesOff());
    EXPECT_EQ(page->macGesturesButtonTitle(), "Turn Off macOS More Gestures");
    page->pressMacGesturesButton();
    EXPECT_EQ(macGestures.turnOffCount, 1);
    EXPECT_EQ(page->macGesturesButtonTitle(), "Restore macOS Gestures");
    EXPECT_EQ(page->macGesturesMessage(), "Done. If macOS still reacts to a gesture, log out and back in.");
    page->pressMacGesturesButton();
    EXPECT_EQ(macGestures.restoreCount, 1);
    EXPECT_FALSE(page->macGesturesOff());
    EXPECT_EQ(page->macGesturesMessage(), "Your original macOS settings are back.");

    // Switched off elsewhere (the banner) while the page is open: the page follows the backup.
    page->shown();
    macGestures.backup = true;
    desktop.scheduler().advance(GeneralPage::permissionRefreshInterval);
    EXPECT_EQ(page->macGesturesButtonTitle(), "Restore macOS Gestures");

    // A failure is reported as one, and the state is what the backup says.
    macGestures.failing = true;
    // The backup exists here, so this press is a restore. It fails, the backup remains, and the
    // page goes on showing the gestures as off.
    page->pressMacGesturesButton();
    EXPECT_EQ(page->macGesturesMessage(), GeneralPageText::macGesturesRestoreFailed);
    EXPECT_TRUE(page->macGesturesOff());
    macGestures.backup = false;
    // Lets the page notice that the backup is gone, so that the next press is an attempt to turn
    // off and not another restore.
    desktop.scheduler().advance(GeneralPage::permissionRefreshInterval);
    page->pressMacGesturesButton();
    EXPECT_EQ(page->macGesturesMessage(), GeneralPageText::macGesturesOffFailed);
    // The gestures count as off although turning them off failed, because the state comes from the
    // backup and not from the result of the call. Restoring stays available for whatever was
    // already changed.
    EXPECT_TRUE(page->macGesturesOff());

    // A new page starts without a message.
    EXPECT_EQ(makePage()->macGesturesMessage(), std::nullopt);
}

TEST_F(GeneralPageTest, SystemMacGesturesReportWhatTheDefaultsLayerReturns) {
    SystemMacGestures gestures(desktop.preferences(), desktop.processes());
    EXPECT_FALSE(gestures.backupExists());
    desktop.preferences().failSynchronize(std::string(MacGestureDefaults::builtInDomain));
    // The result is false because a domain couldn't be synchronized, but the backup has been made
    // by then.
    EXPECT_FALSE(gestures.turnOff());
    // Nothing is lost: the backup stays for restoring.
    EXPECT_TRUE(gestures.backupExists());
    // A failed restore keeps the backup too, so it can be tried again. It goes away with the first
    // restore that succeeds, which happens below once the failure is cleared.
    EXPECT_FALSE(gestures.restore());
    EXPECT_TRUE(gestures.backupExists());
    desktop.preferences().clearSynchronizeFailures();
    EXPECT_TRUE(gestures.restore());
    EXPECT_FALSE(gestures.backupExists());
    // Nothing to restore is no failure: the settings are already back.
    EXPECT_TRUE(gestures.restore());
}

// The running change belongs to the shared trackpadSwitching object and not to a page, which is
// why it survives the first page and blocks the second. The page shows the value it had until the
// change ends, then reads the setting.
TEST_F(GeneralPageTest, ATrackpadSwitchingChangeRunsOnceAcrossPagesAndEndsWithTheSettingReadBack) {
    // Without this permission the change can't be made for the user, so it opens the Pointer
    // Control settings. The tests below count those openings to see how many changes started.
    desktop.setTrusted(false);
    auto first = makePage();
    first->shown();
    EXPECT_FALSE(first->automaticTrackpadSwitching());
    first->setAutomaticTrackpadSwitching(true);
    EXPECT_TRUE(first->changingTrackpadSwitching());
    EXPECT_EQ(pointerControlOpenings(), 1u);

    // The page goes and comes back while the change runs: the new page knows of it and cannot
    // start a second one.
    first.reset();
    auto second = makePage();
    second->shown();
    EXPECT_TRUE(second->changingTrackpadSwitching());
    second->setAutomaticTrackpadSwitching(true);
    // The shared object refuses a second change itself, so the guard doesn't depend on the page
    // checking first.
    EXPECT_FALSE(trackpadSwitching.change(true));
    EXPECT_EQ(pointerControlOpenings(), 1u);

    // Meanwhile the refresh leaves the shown value alone.
    desktop.preferences().setValue(AutomaticTrackpadSwitching::preferences, AutomaticTrackpadSwitching::key,
                                   platform::PreferenceValue(true));
    EXPECT_FALSE(second->automaticTrackpadSwitching());

    // Runs the work that is already due without moving the clock, so it is the end of the change
    // that updates the toggle and not a timed refresh.
    desktop.scheduler().advance(0);
    EXPECT_FALSE(second->changingTrackpadSwitching());
    // Without Accessibility the answer is false; the toggle shows the setting as read back.
    EXPECT_TRUE(second->automaticTrackpadSwitching());
    EXPECT_EQ(second->trackpadSwitchingMessage(),
              "Change \u201CIgnore built-in trackpad\u201D in the Pointer Control settings that opened.");
    // A new change clears the message and may start again.
    second->setAutomaticTrackpadSwitching(false);
    EXPECT_EQ(second->trackpadSwitchingMessage(), std::nullopt);
    EXPECT_EQ(pointerControlOpenings(), 2u);
}

TEST_F(GeneralPageTest, DockPreviewPermissionsShowOnlyWhilePreviewsAreOn) {
    desktop.setTrusted(false);
    desktop.screenRecordingAccess().setGranted(false);
    auto page = makePage();
    EXPECT_FALSE(page->showsDockAccessibilityButton());
    EXPECT_FALSE(page->showsWindowThumbnailsButton());
    // The same page answers differently straight away: both buttons are worked out from the store
    // and the permissions when asked, with no refresh in between.
    store->setShowDockHoverPreviews(true);
    EXPECT_TRUE(page->showsDockAccessibilityButton());
    EXPECT_TRUE(page->showsWindowThumbnailsButton());
    page->allowWindowThumbnails();
    EXPECT_EQ(desktop.screenRecordingAccess().requestCount(), 1);
    // On 13.6 the thumbnails button is left out even though previews are still on.
    desktop.systemInfo().setOperatingSystemVersion({13, 6, 0});
    EXPECT_FALSE(page->showsWindowThumbnailsButton());
}

TEST_F(GeneralPageTest, TheLoginToggleShowsTheStatusReadBackAndFailuresInOneLine) {
    auto page = makePage();
    EXPECT_FALSE(page->launchAtLogin());
    page->setLaunchAtLogin(true);
    EXPECT_TRUE(page->launchAtLogin());
    EXPECT_EQ(page->loginError(), std::nullopt);

    // Fails the next call and no later one, so the second attempt below goes through.
    desktop.loginItem().failNext("The operation couldn\u2019t be completed.");
    page->setLaunchAtLogin(false);
    // The toggle stays on because it shows the status read back after the attempt, not the value
    // that was asked for.
    EXPECT_TRUE(page->launchAtLogin());
    EXPECT_EQ(page->loginError(), "Couldn't change login item: The operation couldn\u2019t be completed.");
    // A successful attempt also clears the error of the one before.
    page->setLaunchAtLogin(false);
    EXPECT_FALSE(page->launchAtLogin());
    EXPECT_EQ(page->loginError(), std::nullopt);

    // Waiting for the user's approval is not on, and no error.
    desktop.loginItem().setRequiresApproval(true);
    page->setLaunchAtLogin(true);
    EXPECT_FALSE(page->launchAtLogin());
    EXPECT_EQ(page->loginError(), std::nullopt);
    // A new page reads the status again.
    desktop.loginItem().setStatus(platform::LoginItemStatus::enabled);
    EXPECT_TRUE(makePage()->launchAtLogin());
}

TEST_F(GeneralPageTest, AssignmentsExportedChangedAndImportedBackRoundTrip) {
    // Covers the three kinds of key: a plain gesture, an app's profile and a gesture for one app.
    // The store is replaced before makePage because the page receives its services when it is
    // built.
    store = launchWith(R"({"3-swipe-left": {"keys": "cmd+["}, "app-profile:com.apple.Safari": {},
                           "app-gesture:com.apple.Safari:3-tap": {"keys": "cmd+w"}})");
    const auto original = store->actions();
    auto page = makePage();

    // Cancelling changes nothing.
    page->exportAssignments();
    ASSERT_EQ(fileChooser.saves.size(), 1u);
    EXPECT_EQ(fileChooser.saves[0].suggestedName, "Corvane Settings.json");
    EXPECT_EQ(fileChooser.saves[0].prompt, "Export");
    EXPECT_EQ(fileChooser.saves[0].extension, "json");
    EXPECT_EQ(page->transferMessage(), std::nullopt);

    // An empty file is already there, so the export has to overwrite it.
    write(exportedFile(), "");
    // An answer serves one question. The import further down finds none left and counts as
    // cancelled, so the answer is set again before each transfer meant to succeed.
    fileChooser.answer = exportedFile();
    page->exportAssignments();
    EXPECT_EQ(page->transferMessage(), "Assignments exported.");
    EXPECT_EQ(*ConfigurationFile::decode(contents(exportedFile())), original);

    // One assignment is changed, one removed and one added, to cover the three ways the current
    // table can differ from the file. Importing merges: the first two come back from the file,
    // while the third has no counterpart there and stays.
    store->set(Action{.keys = "cmd+z"}, "3-swipe-left");
    store->set(std::nullopt, "app-gesture:com.apple.Safari:3-tap");
    store->set(Action{.preset = ActionKind::lockScreen}, "4-tap");

    // A cancelled import leaves the last outcome.
    page->importAssignments();
    EXPECT_EQ(fileChooser.opens.back().prompt, "Import");
    EXPECT_EQ(page->transferMessage(), "Assignments exported.");

    fileChooser.answer = exportedFile();
    page->importAssignments();
    EXPECT_EQ(page->transferMessage(), "Assignments imported.");
    auto expected = original;
    expected["4-tap"] = Action{.preset = ActionKind::lockScreen}; // only in the current table: kept
    EXPECT_EQ(store->actions(), expected);
    // The merged table must reach the configuration file as well, or the import would be lost at
    // the next launch.
    EXPECT_EQ(*ConfigurationFile::decode(contents(store->configURL())), expected);
}

TEST_F(GeneralPageTest, ImportFiltersDroppedKeysAndRefusesWhatIsNoAssignmentsFile) {
    auto page = makePage();
    const auto before = contents(store->configURL());

    // Valid JSON but not an object, so it parses and is still refused.
    write(exportedFile(), R"(["not", "an object"])");
    fileChooser.answer = exportedFile();
    page->importAssignments();
    ASSERT_TRUE(page->transferMessage());
    EXPECT_TRUE(page->transferMessage()->starts_with("Import failed: ")) << *page->transferMessage();
    // Asks for some reason after the prefix without fixing its wording.
    EXPECT_GT(page->transferMessage()->size(), std::string("Import failed: ").size());
    EXPECT_EQ(contents(store->configURL()), before);

    // An empty object rewrites the file with the unchanged assignments.
    write(store->configURL(), R"({"3-tap": {"keys": "cmd+t"}})");
    // The store already runs with the earlier contents, so it has to read the file just written to
    // get the 3-tap assignment.
    store->reload();
    write(exportedFile(), "{}");
    fileChooser.answer = exportedFile();
    page->importAssignments();
    EXPECT_EQ(page->transferMessage(), "Assignments imported.");
    // The file was written by hand above; matching the store's own encoding shows that the import
    // really wrote it again.
    EXPECT_EQ(contents(store->configURL()), Store::encoded(store->actions()));

    // Of these four keys just the app profile comes through. The launch key and the triangle
    // gesture are dropped, the latter also when it is wrapped in an app's key. The 3-tap
    // assignment isn't in the file and stays.
    write(exportedFile(), R"({"app-launch:com.apple.Safari": {}, "1-triangle-left": {"keys": "cmd+1"},
                             "app-gesture:com.apple.Notes:1-triangle-up": {"keys": "cmd+2"},
                             "app-profile:com.apple.Notes": {}})");
    fileChooser.answer = exportedFile();
    page->importAssignments();
    const Store::ActionMap expected = {{"3-tap", {.keys = "cmd+t"}}, {"app-profile:com.apple.Notes", {}}};
    EXPECT_EQ(store->actions(), expected);
}

TEST_F(GeneralPageTest, AConfigurationThatFailsToLoadLosesNothing) {
    store = launchWith(R"({"3-tap": {"keys": "cmd+t"}})");
    auto page = makePage();
    // The object is cut off after the comma, so it can't be parsed. It holds cmd+w while the store
    // holds cmd+t, which makes it visible which of the two survives.
    write(store->configURL(), R"({"3-tap": {"keys": "cmd+w"},)");
    page->reloadConfiguration();
    ASSERT_TRUE(store->configError());
    EXPECT_TRUE(store->configError()->starts_with("Config file has an error, keeping previous settings: "));
    const Store::ActionMap kept = {{"3-tap", {.keys = "cmd+t"}}};
    EXPECT_EQ(store->actions(), kept);

    fileChooser.answer = exportedFile();
    // The table in memory is fine, but the export still fails on the broken configuration file
    // instead of quietly writing the older assignments.
    page->exportAssignments();
    EXPECT_EQ(page->transferMessage(),
              "Export failed: The file couldn\u2019t be opened because it isn\u2019t in the correct format.");
    // contents() answers with this text when there is no file, so the failed export left nothing
    // behind.
    EXPECT_EQ(contents(exportedFile()), "<missing>");
    EXPECT_EQ(contents(store->configURL()), R"({"3-tap": {"keys": "cmd+w"},)");

    // Importing keeps the broken file beside the one it writes.
    write(exportedFile(), R"({"4-tap": {"keys": "cmd+r"}})");
    fileChooser.answer = exportedFile();
    page->importAssignments();
    EXPECT_EQ(page->transferMessage(), "Assignments imported.");
    auto backup = store->configURL();
    // Adds to the file name, giving config.json.bak in the same folder. Using /= would look for
    // .bak inside a folder called config.json.
    backup += ".bak";
    EXPECT_EQ(contents(backup), R"({"3-tap": {"keys": "cmd+w"},)");
    // The import has written a readable file, so the error about the old one no longer applies.
    EXPECT_EQ(store->configError(), std::nullopt);
}

TEST_F(GeneralPageTest, TheConfigurationPathShowsTheHomeFolderAsTilde) {
    auto page = makePage();
    EXPECT_EQ(page->configurationPath(), "~/Library/Application Support/Quillmont/config.json");
    page->revealConfiguration();
    auto opened = desktop.effects().of<platform::sim::OpenedFileEffect>();
    ASSERT_EQ(opened.size(), 1u);
    // The folder is opened, not the configuration file in it.
    EXPECT_EQ(opened[0].path, store->configURL().parent_path());
}

TEST_F(GeneralPageTest, ALinuxHostLeavesOutWhatOnlyMacOSsSettingsDo) {
    using S = GeneralPage::Section;
    // The same version as in the macOS list of twelve sections, so the two missing here are due to
    // the desktop family alone.
    desktop.systemInfo().setOperatingSystemVersion({26, 4, 0});
    desktop.systemInfo().setDesktopFamily(platform::DesktopFamily::linuxDesktop);
    auto page = makePage();
    EXPECT_EQ(page->sections(),
              (std::vector<S>{S::header, S::status, S::recognition, S::gestureFeedback, S::typing, S::macOSGestures,
                              S::contactCheck, S::startup, S::importExport, S::configurationFile}))
        << "no Trackpad Switching, no Dock Previews";
    EXPECT_FALSE(page->showsHapticFeedback());
    EXPECT_EQ(page->revealTitle(), "Show in Folder");

    desktop.systemInfo().setDesktopFamily(platform::DesktopFamily::macOS);
    page = makePage();
    EXPECT_TRUE(page->showsHapticFeedback());
    EXPECT_EQ(page->revealTitle(), "Reveal in Finder");
}

// Access is missing in both cases; the source of trust alone decides whether a button makes sense.
TEST_F(GeneralPageTest, GrantAccessIsOfferedOnlyWhereAPermissionCanBeGranted) {
    desktop.setTrusted(false);
    EXPECT_TRUE(makePage()->offersGrantAccess());
    // On an X11 display without a window manager nothing can be granted.
    desktop.setTrustSource(platform::Accessibility::TrustSource::windowManager);
    EXPECT_FALSE(makePage()->offersGrantAccess());
}
