/*
 * Holds the settings table to a written list of keys, files, types, defaults and ranges, and
 * checks how its entries read and write preferences. The table is first compared row by row, then
 * its rows are matched with the store's fields. Last, single entries read odd stored values and
 * write new ones through a simulated desktop. Two preference files are involved, the program's own
 * and the window manager's suite, and an entry has to use the same one in both directions.
 */
#include "Quillmont/model/SettingsTable.h"
#include "platform/Defaults.h"
#include "platform/sim/SimulatedDesktop.h"
#include "support/PreferencePrinting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

namespace corvane {

using platform::PreferenceList;
using platform::PreferenceValue;
using settings::File;
using settings::Type;

namespace {

// A setting as users' files hold it.
struct StoredSetting {
    std::string_view key;
    File file;
    Type type;
    // Empty where a missing key has no default at all. That differs from a default that is itself
    // empty, such as the empty list of quitAllKeep.
    std::optional<PreferenceValue> fallback;
    // Lowest and highest value. The initializer lets rows without limits leave it out.
    std::optional<std::pair<double, double>> range = std::nullopt;
};

// Labels a failing row in the test output, adding the suite for keys that live outside the
// program's own file.
std::string describe(const StoredSetting& setting) {
    return std::string(setting.key) + (setting.file == File::lentora ? " (app.lentora.Lentora)" : "");
}

} // namespace

// Every key this program has written, in the file it wrote it to, with the value it read when
// the key was missing: users' files rely on these, so the table must name them all unchanged.
TEST(SettingsTableTest, HoldsEveryKeyWithItsFileTypeAndDefault) {
    // Order counts, since row i here is compared with row i of the table: a new setting has to go
    // in at the same place in both.
    const std::vector<StoredSetting> written = {
        {"showGestureFeedback", File::program, Type::boolean, false},
        {"gestureHaptics", File::program, Type::boolean, false},
        {"gestureHapticPulses", File::program, Type::integer, 1, std::pair{1.0, 2.0}},
        {"savedWindowLayouts", File::program, Type::data, std::nullopt},
        {"lentoraEnabled", File::program, Type::boolean, true},
        {"lentoraAutoTile", File::program, Type::boolean, false},
        {"lentoraAutoTileSecondary", File::program, Type::boolean, false},
        {"lentoraPrimaryTilingStyle", File::program, Type::text, "mainLeft"},
        {"lentoraPrimaryLimit", File::program, Type::integer, 4, std::pair{2.0, 5.0}},
        {"lentoraSecondaryRows", File::program, Type::integer, 2, std::pair{2.0, 3.0}},
        {"lentoraSecondaryColumns", File::program, Type::integer, 4, std::pair{4.0, 5.0}},
        {"listenForSnaps", File::program, Type::boolean, false},
        {"showTrackpadOverlay", File::program, Type::boolean, false},
        {"showDockHoverPreviews", File::program, Type::boolean, false},
        {"showDockBrowserTabs", File::program, Type::boolean, false},
        {"showDemoOverlay", File::program, Type::boolean, false},
        {"showQuadrantWindowPreview", File::program, Type::boolean, true},
        {"animateSystemPinches", File::program, Type::boolean, true},
        {"pauseGesturesWhileTyping", File::program, Type::boolean, true},
        {"palmDetection", File::program, Type::boolean, true},
        {"edgeDetection", File::program, Type::boolean, false},
        {"swipeDistance", File::program, Type::number, 0.12, std::pair{0.06, 0.24}},
        {"autoScrollFast", File::program, Type::boolean, false},
        {"autoScrollUp", File::program, Type::boolean, false},
        {"useBrowserScrollCompanion", File::program, Type::boolean, false},
        {"showPinButton", File::program, Type::boolean, true},
        {"trackpadOverlayPosition", File::program, Type::numberPair, std::nullopt},
        {"macGesturesBackup", File::program, Type::dictionary, std::nullopt},
        {"gap", File::lentora, Type::number, 8.0, std::pair{0.0, 40.0}},
        {"dragSnap", File::lentora, Type::boolean, true},
        {"quitAllShowList", File::lentora, Type::boolean, true},
        {"quitAllRemember", File::lentora, Type::boolean, true},
        {"quitAllKeep", File::lentora, Type::textList, PreferenceList{}},
    };
    const auto& table = settings::table();
    // Has to stop the test on a mismatch, because the loop uses positions of one list to index the
    // other.
    ASSERT_EQ(table.size(), written.size());
    // A key need only be unique within its file, so the pair is what must not repeat.
    std::set<std::pair<std::string_view, File>> seen;
    for (std::size_t i = 0; i < written.size(); ++i) {
        const auto& expected = written[i];
        const auto& row = table[i];
        SCOPED_TRACE(describe(expected));
        EXPECT_EQ(row.key, expected.key);
        EXPECT_EQ(row.file, expected.file);
        EXPECT_EQ(row.type, expected.type);
        EXPECT_EQ(row.fallback, expected.fallback);
        EXPECT_EQ(row.range, expected.range);
        EXPECT_TRUE(seen.insert({row.key, row.file}).second) << "named twice";
    }
}

// The store persists its settings under their own field names, and every field the store
// persists has its row.
TEST(SettingsTableTest, TheStoresSettingsAreKeyedByTheirFieldNames) {
    // As a set it counts a field once, so two rows naming the same field would leave the total
    // below short.
    std::set<StoreField> persisted;
    for (const auto& row : settings::table()) {
        // A row need not belong to the store. Those of the window manager's file cannot, as a row
        // with a field must be in the program's file.
        if (!row.field) continue;
        // A renamed field fails here unless its key follows, and a changed key then fails against
        // the written list above, since values already stored under the old key would no longer be
        // found.
        EXPECT_EQ(row.key, storeFieldName(*row.field));
        EXPECT_EQ(row.file, File::program) << row.key;
        persisted.insert(*row.field);
    }
    // The loop passes over rows without a field, so a row that lost its link to the store would go
    // unnoticed but for this count.
    EXPECT_EQ(persisted.size(), 22u);
    // Status texts and run-time state are never stored.
    for (StoreField field :
         {StoreField::actions, StoreField::configError, StoreField::moveTrackpadOverlay, StoreField::lastGesture,
          StoreField::isAutoScrolling, StoreField::typingMonitorAvailable}) {
        EXPECT_FALSE(persisted.contains(field)) << storeFieldName(field);
    }
}

// Each kind of entry reads what users' files may hold by its one rule, and writes its stored
// form in its own file.
TEST(SettingsTableTest, EachKindReadsAndWritesByItsRule) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    platform::sim::SimulatedDesktop desktop;
    auto& preferences = desktop.preferences();
    // Stores a raw value without going through an entry, so that types the entry would not write
    // can be read back.
    auto put = [&](File file, std::string_view key, PreferenceValue value) {
        settings::defaults(preferences, file).set(key, std::move(value));
    };

    struct SwitchCase {
        const settings::Switch& entry;
        // Empty means the key is missing, which brings out the entry's default.
        std::optional<PreferenceValue> stored;
        bool reads;
    };
    // Two rules show here. autoScrollFast is off by default and also accepts "YES" and 2 as on.
    // showPinButton and dragSnap are on by default, and a stored boolean false is what turns them
    // off: 0, "NO" and "false" still read as true.
    for (const auto& c : std::vector<SwitchCase>{
             {settings::autoScrollFast, std::nullopt, false},
             {settings::autoScrollFast, "YES", true},
             {settings::autoScrollFast, 2, true},
             {settings::autoScrollFast, "no", false},
             {settings::showPinButton, std::nullopt, true},
             {settings::showPinButton, false, false},
             {settings::showPinButton, 0, true},
             {settings::showPinButton, "NO", true},
             {settings::dragSnap, false, false},
             {settings::dragSnap, "false", true},
         }) {
        SCOPED_TRACE(std::string(c.entry.key) + " = " + (c.stored ? c.stored->toJson().dump() : "none"));
        // Several rows share a key, so the value of an earlier row is cleared first; a row with
        // nothing stored could otherwise read it.
        settings::defaults(preferences, c.entry.file).remove(c.entry.key);
        if (c.stored) put(c.entry.file, c.entry.key, *c.stored);
        EXPECT_EQ(c.entry.read(preferences), c.reads);
    }

    struct AmountCase {
        const settings::Amount& entry;
        PreferenceValue stored;
        double reads;
    };
    // gap moves a number outside 0 to 40 to the nearer end, so -3 reads as 0 and 400 as 40, and it
    // takes true as 1; text and NaN give its default of 8. swipeDistance does not clamp: 0.5 is
    // above its upper limit of 0.24 and reads as the default 0.12, as does true.
    for (const auto& c : std::vector<AmountCase>{
             {settings::gap, 12, 12.0},
             {settings::gap, 12.5, 12.5},
             {settings::gap, true, 1.0},
             {settings::gap, "12", 8.0},
             {settings::gap, -3.0, 0.0},
             {settings::gap, 400, 40.0},
             {settings::gap, nan, 8.0},
             {settings::swipeDistance, 0.2, 0.2},
             {settings::swipeDistance, true, 0.12},
             {settings::swipeDistance, 0.5, 0.12},
         }) {
        SCOPED_TRACE(std::string(c.entry.key) + " = " + c.stored.toJson().dump());
        put(c.entry.file, c.entry.key, c.stored);
        EXPECT_EQ(c.entry.read(preferences), c.reads);
    }

    // Written where they are read from: the window manager's settings in its suite.
    settings::gap.write(preferences, 13.0);
    settings::quitAllRemember.write(preferences, false);
    settings::quitAllKeep.write(preferences, {"a.b", "c.d"});
    settings::showPinButton.write(preferences, false);
    const auto suite = std::string(settings::lentoraSuiteName);
    const auto program = std::string(platform::Preferences::standardDomain);
    // Looked up by domain and key instead of through the entries. An entry that wrote and read the
    // same wrong file would otherwise pass.
    EXPECT_EQ(preferences.value(suite, "gap"), PreferenceValue(13.0));
    EXPECT_EQ(preferences.value(suite, "quitAllRemember"), PreferenceValue(false));
    EXPECT_EQ(preferences.value(suite, "quitAllKeep"), PreferenceValue(PreferenceList{"a.b", "c.d"}));
    EXPECT_EQ(preferences.value(program, "showPinButton"), PreferenceValue(false));
    // gap must be in the suite alone, with no second copy in the program's file.
    EXPECT_FALSE(preferences.value(program, "gap"));
    EXPECT_EQ(settings::quitAllKeep.read(preferences), (std::vector<std::string>{"a.b", "c.d"}));
    // One member that is not text spoils the list: it reads as empty, not as the single entry a.b.
    put(File::lentora, "quitAllKeep", PreferenceList{"a.b", 3});
    EXPECT_TRUE(settings::quitAllKeep.read(preferences).empty());
}

} // namespace corvane
