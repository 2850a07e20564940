/*
 * Covers switching macOS's own trackpad gestures off and on again through the preferences, and
 * reporting which of them clash with a given gesture. Turning off first saves the current values
 * as one dictionary in the standard preferences, then writes the off values and restarts the Dock;
 * restoring replays that dictionary and deletes it once everything is stored. The tests set up
 * preferences in a simulated desktop, call one or more of these steps in order, and read the
 * preferences, the backup and the launched processes back.
 */
#include "Quillmont/model/SettingsTable.h"
#include "Quillmont/shell/MacGestureDefaults.h"
#include "platform/Defaults.h"
#include "platform/sim/SimulatedDesktop.h"
#include "support/PreferencePrinting.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace corvane {

using platform::PreferenceValue;
using platform::sim::SimulatedDesktop;

namespace {

constexpr std::string_view builtIn = MacGestureDefaults::builtInDomain;
constexpr std::string_view bluetooth = MacGestureDefaults::bluetoothDomain;
constexpr std::string_view global = platform::Preferences::anyApplication;
constexpr std::string_view dock = MacGestureDefaults::dockDomain;

// Gives each test its own simulated preferences and process list, with the object under test
// working on both. The desktop is declared first because the object is built from its parts.
class MacGestureDefaultsTest : public testing::Test {
protected:
    std::optional<PreferenceValue> read(std::string_view domain, std::string_view key) {
        return desktop.preferences().value(domain, key);
    }
    void write(std::string_view domain, std::string_view key, std::optional<PreferenceValue> value) {
        desktop.preferences().setValue(domain, key, std::move(value));
    }
    // The backup lies in the application's own preferences, not in the domains being changed. No
    // value means that no switch-off is waiting to be undone.
    std::optional<platform::PreferenceDictionary> backup() {
        return desktop.preferences().standard().dictionary(settings::macGesturesBackup.key);
    }
    // Counts the launches so far, so a test covering several steps sees their total. Executable
    // and arguments both have to match exactly.
    std::size_t dockRestarts() {
        auto processes = desktop.processes().processes();
        return static_cast<std::size_t>(std::count_if(processes.begin(), processes.end(), [](const auto& process) {
            return process.launch.executable == "/usr/bin/killall" &&
                   process.launch.arguments == std::vector<std::string>{"Dock"};
        }));
    }

    SimulatedDesktop desktop;
    MacGestureDefaults defaults{desktop.preferences(), desktop.processes()};
};

} // namespace

TEST_F(MacGestureDefaultsTest, EighteenEntriesInTheirDomainsWithTheirOffValues) {
    const auto& entries = MacGestureDefaults::entries();
    ASSERT_EQ(entries.size(), 18u);
    // Entries 0 to 6 are the built-in trackpad's and 7 to 13 the Bluetooth trackpad's, with the
    // same keys in the same order. One global and three Dock entries follow: 7 + 7 + 1 + 3 = 18.
    for (std::size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(entries[i].domain, builtIn);
        EXPECT_EQ(entries[i + 7].domain, bluetooth);
        EXPECT_EQ(entries[i].key, entries[i + 7].key);
        EXPECT_EQ(entries[i].off, PreferenceValue(0));
    }
    EXPECT_EQ(entries[0].key, "TrackpadThreeFingerHorizSwipeGesture");
    EXPECT_EQ(entries[6].key, "TrackpadTwoFingerFromRightEdgeSwipeGesture");
    // Backup items are named domain, bar, key. The domain is needed because the two trackpads
    // share their keys.
    EXPECT_EQ(MacGestureDefaults::itemKey(entries[14]),
              "kCFPreferencesAnyApplication|AppleEnableSwipeNavigateWithScrolls");
    // Boolean false here, not the integer 0 of the trackpad keys: the type is part of what is
    // written.
    EXPECT_EQ(entries[14].off, PreferenceValue(false));
    EXPECT_EQ(MacGestureDefaults::itemKey(entries[17]), "com.apple.dock|showDesktopGestureEnabled");
    EXPECT_EQ(MacGestureDefaults::itemKey(entries[4]),
              "com.apple.AppleMultitouchTrackpad|TrackpadFourFingerPinchGesture");
}

TEST_F(MacGestureDefaultsTest, TurningOffBacksUpAndWritesEveryEntryOffThenRestartsTheDock) {
    // Only two of the 18 preferences exist beforehand; the others are absent, which the backup has
    // to record as well.
    write(builtIn, "TrackpadThreeFingerHorizSwipeGesture", 2);
    write(dock, "showLaunchpadGestureEnabled", true);

    EXPECT_EQ(defaults.turnOff(), MacGestureDefaults::Outcome::done);

    for (const auto& entry : MacGestureDefaults::entries())
        EXPECT_EQ(read(entry.domain, entry.key), entry.off) << entry.key;
    // Integers for the trackpad keys, Booleans for the other four.
    EXPECT_EQ(read(bluetooth, "TrackpadFiveFingerPinchGesture"), PreferenceValue(0));
    EXPECT_EQ(read(global, "AppleEnableSwipeNavigateWithScrolls"), PreferenceValue(false));
    auto saved = backup();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->size(), 18u);
    EXPECT_EQ(saved->at("com.apple.AppleMultitouchTrackpad|TrackpadThreeFingerHorizSwipeGesture"), PreferenceValue(2));
    EXPECT_EQ(saved->at("com.apple.dock|showLaunchpadGestureEnabled"), PreferenceValue(true));
    // A preference that was absent is saved as this marker, so that restoring can remove it again
    // instead of leaving the off value behind.
    EXPECT_EQ(saved->at("com.apple.dock|showDesktopGestureEnabled"), PreferenceValue("__unset__"));
    EXPECT_EQ(dockRestarts(), 1u);
    // One synchronization per domain, not one per key.
    for (auto domain : {builtIn, bluetooth, global, dock}) EXPECT_EQ(desktop.preferences().synchronizeCount(domain), 1);
}

TEST_F(MacGestureDefaultsTest, RestoreBringsBackTheValuesFromBeforeTheFirstTurnOff) {
    write(builtIn, "TrackpadFourFingerPinchGesture", 1);
    write(bluetooth, "TrackpadThreeFingerVertSwipeGesture", "custom");
    ASSERT_EQ(defaults.turnOff(), MacGestureDefaults::Outcome::done);
    // The user (or the system) turns one on again meanwhile; a second switch-off keeps the first backup.
    write(builtIn, "TrackpadFourFingerPinchGesture", 7);
    // The backup already holds 1 for this key, so the 7 is switched off but not saved. Saving it
    // would lose the value from before the first switch-off.
    ASSERT_EQ(defaults.turnOff(), MacGestureDefaults::Outcome::done);

    EXPECT_EQ(defaults.restore(), MacGestureDefaults::Outcome::done);

    EXPECT_EQ(read(builtIn, "TrackpadFourFingerPinchGesture"), PreferenceValue(1));
    // A stored text other than the marker goes back as that text.
    EXPECT_EQ(read(bluetooth, "TrackpadThreeFingerVertSwipeGesture"), PreferenceValue("custom"));
    // Absent before: removed, not set to a value.
    EXPECT_EQ(read(builtIn, "TrackpadThreeFingerHorizSwipeGesture"), std::nullopt);
    EXPECT_EQ(read(dock, "showDesktopGestureEnabled"), std::nullopt);
    // The backup goes after a complete restore, so the next switch-off saves fresh values.
    EXPECT_FALSE(backup());
    // Two switch-offs and one restore, each with its own restart.
    EXPECT_EQ(dockRestarts(), 3u);
}

TEST_F(MacGestureDefaultsTest, RestoreWithoutABackupNeitherWritesNorRestartsTheDock) {
    // Looks the same as a switched-off gesture, but without a backup there is no telling what it
    // was before, so it has to stay.
    write(builtIn, "TrackpadFourFingerPinchGesture", 0);
    EXPECT_EQ(defaults.restore(), MacGestureDefaults::Outcome::nothingToRestore);
    EXPECT_EQ(read(builtIn, "TrackpadFourFingerPinchGesture"), PreferenceValue(0));
    EXPECT_EQ(dockRestarts(), 0u);
    // The preferences are not even synchronized: the missing backup ends the call first.
    EXPECT_EQ(desktop.preferences().synchronizeCount(builtIn), 0);
}

TEST_F(MacGestureDefaultsTest, AFailedWriteBackKeepsTheBackupAndSaysSo) {
    write(bluetooth, "TrackpadFourFingerHorizSwipeGesture", 2);
    ASSERT_EQ(defaults.turnOff(), MacGestureDefaults::Outcome::done);
    // Set after the switch-off has succeeded, so that only the restore meets the failure.
    desktop.preferences().failSynchronize(std::string(bluetooth));

    EXPECT_EQ(defaults.restore(), MacGestureDefaults::Outcome::failed);
    auto saved = backup();
    // Deleting the backup here would lose the only record of the original values; keeping it makes
    // a second attempt possible.
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->at("com.apple.driver.AppleBluetoothMultitouch.trackpad|TrackpadFourFingerHorizSwipeGesture"),
              PreferenceValue(2));

    // Once the domain stores again, the kept backup restores the original value.
    desktop.preferences().clearSynchronizeFailures();
    EXPECT_EQ(defaults.restore(), MacGestureDefaults::Outcome::done);
    EXPECT_EQ(read(bluetooth, "TrackpadFourFingerHorizSwipeGesture"), PreferenceValue(2));
    EXPECT_FALSE(backup());
}

TEST_F(MacGestureDefaultsTest, TurningOffReportsAFailedSwitchOff) {
    desktop.preferences().failSynchronize(std::string(dock));
    EXPECT_EQ(defaults.turnOff(), MacGestureDefaults::Outcome::failed);
    // Other domains may already have been switched off when the Dock's fails, so the backup must
    // remain for undoing them.
    EXPECT_TRUE(backup());
}

TEST_F(MacGestureDefaultsTest, TurningOffCompletesABackupThatLacksEntriesWithoutReplacingItsItems) {
    // A backup from before the Dock keys were switched off: it holds one trackpad value only.
    desktop.preferences().standard().set(settings::macGesturesBackup.key,
                                         platform::PreferenceDictionary{
                                             {"com.apple.AppleMultitouchTrackpad|TrackpadFourFingerPinchGesture", 1}});
    write(builtIn, "TrackpadFourFingerPinchGesture", 0); // switched off by that earlier run
    write(dock, "showAppExposeGestureEnabled", true);    // the user's own setting, never touched

    ASSERT_EQ(defaults.turnOff(), MacGestureDefaults::Outcome::done);
    auto saved = backup();
    ASSERT_TRUE(saved);
    // The 17 missing items are added from the current values.
    EXPECT_EQ(saved->size(), 18u);
    // The existing item wins over the current 0, which came from the earlier switch-off and is not
    // the user's value.
    EXPECT_EQ(saved->at("com.apple.AppleMultitouchTrackpad|TrackpadFourFingerPinchGesture"), PreferenceValue(1));
    EXPECT_EQ(saved->at("com.apple.dock|showAppExposeGestureEnabled"), PreferenceValue(true));

    ASSERT_EQ(defaults.restore(), MacGestureDefaults::Outcome::done);
    EXPECT_EQ(read(builtIn, "TrackpadFourFingerPinchGesture"), PreferenceValue(1));
    EXPECT_EQ(read(dock, "showAppExposeGestureEnabled"), PreferenceValue(true));
}

TEST_F(MacGestureDefaultsTest, RestoreLeavesAPreferenceTheBackupHasNoItemFor) {
    desktop.preferences().standard().set(settings::macGesturesBackup.key,
                                         platform::PreferenceDictionary{
                                             {"com.apple.AppleMultitouchTrackpad|TrackpadFourFingerPinchGesture",
                                              "__unset__"}});
    write(builtIn, "TrackpadFourFingerPinchGesture", 0);
    write(dock, "showDesktopGestureEnabled", true);

    // The two cases differ: an item holding the marker means the preference was absent and is
    // removed, while no item at all means nothing is known, so the preference is left alone.
    ASSERT_EQ(defaults.restore(), MacGestureDefaults::Outcome::done);
    EXPECT_EQ(read(builtIn, "TrackpadFourFingerPinchGesture"), std::nullopt);
    EXPECT_EQ(read(dock, "showDesktopGestureEnabled"), PreferenceValue(true));
}

TEST_F(MacGestureDefaultsTest, ActiveNamesListEachGroupOnceWithTheTwoFingerPageSwipeFirst) {
    // With nothing stored, no gesture counts as active here. This call also adds to the
    // synchronization counts checked at the end.
    EXPECT_TRUE(defaults.activeNames().empty());

    // This and the next key belong to the same group in different domains, yet its name appears
    // once. An integer, a Boolean and a floating-point number other than zero all count as on.
    write(builtIn, "TrackpadFourFingerVertSwipeGesture", 2);
    write(bluetooth, "TrackpadThreeFingerVertSwipeGesture", true);
    write(bluetooth, "TrackpadFiveFingerPinchGesture", 1.0);
    write(builtIn, "TrackpadFourFingerPinchGesture", "1"); // a text is no number: off
    write(builtIn, "TrackpadTwoFingerFromRightEdgeSwipeGesture", 0);
    // Written last but listed first, so the order of the names is fixed and does not follow the
    // writes.
    write(global, "AppleEnableSwipeNavigateWithScrolls", true);
    // Read by the Dock, never consulted here.
    write(dock, "showLaunchpadGestureEnabled", true);

    // "Show Desktop" comes from the Bluetooth five-finger pinch, since the text value and the Dock
    // key do not count.
    EXPECT_EQ(defaults.activeNames(), (std::vector<std::string>{"Swipe between pages (two fingers)",
                                                                "Mission Control or App Exposé", "Show Desktop"}));
    // Each key is read afresh; the global domain once per listing.
    EXPECT_GE(desktop.preferences().synchronizeCount(builtIn), 5);
    // Two listings were made in this test, hence 2.
    EXPECT_EQ(desktop.preferences().synchronizeCount(global), 2);
}

TEST_F(MacGestureDefaultsTest, ConflictTextsNameTheSystemGesture) {
    using D = Gesture::Direction;
    // On for one trackpad and off for the other: a conflict is reported if either has the gesture
    // on.
    write(bluetooth, "TrackpadThreeFingerHorizSwipeGesture", 2);
    write(builtIn, "TrackpadThreeFingerHorizSwipeGesture", 0);
    write(builtIn, "TrackpadRightClick", true);
    write(builtIn, "Clicking", 1);
    write(builtIn, "TrackpadFourFingerPinchGesture", 2);
    write(builtIn, "TrackpadFiveFingerPinchGesture", 2);
    write(builtIn, "TrackpadFourFingerVertSwipeGesture", 2);

    // No text means that no conflict is expected.
    struct Case {
        Gesture gesture;
        std::optional<std::string> text;
    };
    const std::string swipe = "Also assigned to a macOS swipe on this axis in macOS Trackpad settings.";
    const std::string click = "Also assigned to Tap to Click in macOS Trackpad settings.";
    const std::string secondary = "Also assigned to Secondary Click in macOS Trackpad settings.";
    // Swipes clash by finger count and axis, not by direction: four fingers down clashes through
    // the vertical key, four fingers left does not. One-finger taps of every listed kind clash
    // with Tap to Click, two-finger taps with Secondary Click. Pinches clash only for four and
    // five fingers.
    const std::vector<Case> cases = {
        {Gesture::swipe(3, D::left), swipe},
        {Gesture::flick(3, D::right), swipe},
        {Gesture::edgeSwipe(3, D::up), std::nullopt}, // vertical three-finger swipes are off
        {Gesture::swipe(4, D::down), swipe},
        {Gesture::swipe(4, D::left), std::nullopt},
        {Gesture::swipe(2, D::left), std::nullopt},
        {Gesture::swipe(5, D::left), std::nullopt},
        {Gesture::tap(1), click},
        {Gesture::tap(2), secondary},
        {Gesture::tap(3), std::nullopt},
        {Gesture::regionTap(Gesture::TapRegion::topLeft), click},
        {Gesture::doubleTap(std::nullopt), click},
        {Gesture::twoFingerRegionTap(Gesture::TapRegion::bottomRight), secondary},
        {Gesture::pinch(4, Gesture::PinchDirection::outward),
         "Also assigned to the macOS four-finger pinch or spread in macOS Trackpad settings."},
        {Gesture::pinch(5, Gesture::PinchDirection::inward),
         "Also assigned to the macOS five-finger pinch or spread in macOS Trackpad settings."},
        {Gesture::pinch(2, Gesture::PinchDirection::inward), std::nullopt},
        {Gesture::rotate(Gesture::Rotation::clockwise), std::nullopt},
        {Gesture::hold(std::nullopt), std::nullopt},
        {Gesture::quadrantDrag(Gesture::Quadrant::upperLeft), std::nullopt},
    };
    for (const auto& c : cases) {
        // Reads the live preferences through a free function, so neither a backup nor the object
        // under test plays a part.
        EXPECT_EQ(systemGestureConflict(desktop.preferences(), c.gesture), c.text) << c.gesture.name();
    }
}

TEST_F(MacGestureDefaultsTest, TapConflictsOutliveTheSwitchOff) {
    write(builtIn, "Clicking", 1);
    write(builtIn, "TrackpadThreeFingerHorizSwipeGesture", 2);
    ASSERT_EQ(defaults.turnOff(), MacGestureDefaults::Outcome::done);
    // "Clicking" is not among the entries that are switched off, so this conflict stays, while the
    // swipe's goes because its key now reads 0.
    EXPECT_TRUE(systemGestureConflict(desktop.preferences(), Gesture::tap(1)));
    EXPECT_FALSE(systemGestureConflict(desktop.preferences(), Gesture::swipe(3, Gesture::Direction::left)));
}

TEST_F(MacGestureDefaultsTest, ASuiteThatCannotOpenHasNoConflict) {
    write(builtIn, "Clicking", 1);
    desktop.preferences().refuseSuite(std::string(builtIn));
    // The value is stored, but a domain that cannot be opened counts as having nothing set.
    EXPECT_FALSE(systemGestureConflict(desktop.preferences(), Gesture::tap(1)));
    write(bluetooth, "Clicking", 1);
    // The refused domain does not end the search: the Bluetooth trackpad is still consulted.
    EXPECT_TRUE(systemGestureConflict(desktop.preferences(), Gesture::tap(1)));
}

} // namespace corvane
