/*
 * Checks how the store's settings are read, written and announced, each launch being a new store
 * on a simulated desktop's preferences. Some tests go through every setting by way of the settings
 * table or a map of readers, others take one rule at a time, such as ranges, linked switches and
 * the order of announcement and change. A stored value is judged when a store is created, while a
 * setter writes what it is given, so several tests launch a second store to see the reading rules
 * at work.
 */
#include "Quillmont/model/SettingsTable.h"
#include "platform/CheckedMutex.h"
#include "platform/LockChecks.h"
#include "support/StoreFixture.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <mutex>

namespace corvane {

using platform::PreferenceValue;
using Field = Store::Field;

namespace {

// Each persistent setting as the value it reads as, in its stored form.
const std::map<std::string, std::function<PreferenceValue(const Store&)>>& settingReaders() {
    // Keyed by the preference key, so that one name serves to store a raw value, to read the
    // setting and to compare the two. The tiling style is turned into its raw text, since that is
    // how it is stored. The map is built on first use and shared by the tests.
    static const std::map<std::string, std::function<PreferenceValue(const Store&)>> readers = {
        {"showGestureFeedback", [](const Store& s) { return PreferenceValue(s.showGestureFeedback()); }},
        {"gestureHaptics", [](const Store& s) { return PreferenceValue(s.gestureHaptics()); }},
        {"gestureHapticPulses", [](const Store& s) { return PreferenceValue(s.gestureHapticPulses()); }},
        {"lentoraEnabled", [](const Store& s) { return PreferenceValue(s.lentoraEnabled()); }},
        {"lentoraAutoTile", [](const Store& s) { return PreferenceValue(s.lentoraAutoTile()); }},
        {"lentoraAutoTileSecondary", [](const Store& s) { return PreferenceValue(s.lentoraAutoTileSecondary()); }},
        {"lentoraPrimaryTilingStyle",
         [](const Store& s) { return PreferenceValue(std::string(s.lentoraPrimaryTilingStyle().rawValue())); }},
        {"lentoraPrimaryLimit", [](const Store& s) { return PreferenceValue(s.lentoraPrimaryLimit()); }},
        {"lentoraSecondaryRows", [](const Store& s) { return PreferenceValue(s.lentoraSecondaryRows()); }},
        {"lentoraSecondaryColumns", [](const Store& s) { return PreferenceValue(s.lentoraSecondaryColumns()); }},
        {"listenForSnaps", [](const Store& s) { return PreferenceValue(s.listenForSnaps()); }},
        {"showTrackpadOverlay", [](const Store& s) { return PreferenceValue(s.showTrackpadOverlay()); }},
        {"showDockHoverPreviews", [](const Store& s) { return PreferenceValue(s.showDockHoverPreviews()); }},
        {"showDockBrowserTabs", [](const Store& s) { return PreferenceValue(s.showDockBrowserTabs()); }},
        {"showDemoOverlay", [](const Store& s) { return PreferenceValue(s.showDemoOverlay()); }},
        {"showQuadrantWindowPreview", [](const Store& s) { return PreferenceValue(s.showQuadrantWindowPreview()); }},
        {"animateSystemPinches", [](const Store& s) { return PreferenceValue(s.animateSystemPinches()); }},
        {"pauseGesturesWhileTyping", [](const Store& s) { return PreferenceValue(s.pauseGesturesWhileTyping()); }},
        {"palmDetection", [](const Store& s) { return PreferenceValue(s.palmDetection()); }},
        {"edgeDetection", [](const Store& s) { return PreferenceValue(s.edgeDetection()); }},
        {"swipeDistance", [](const Store& s) { return PreferenceValue(s.swipeDistance()); }},
    };
    return readers;
}

using StoreSettingsTest = StoreFixture;

// A value other than what the setting reads as when nothing is stored, of each kind of entry.
template <typename Kept>
Kept otherThanFallback(const settings::Switch& entry) {
    return !entry.fallback;
}
// Takes whichever end of the range is not the fallback, since both ends are valid and survive the
// next launch. A setting whose fallback is already the maximum gets the minimum.
template <typename Kept>
Kept otherThanFallback(const settings::Count& entry) {
    return entry.fallback == entry.maximum ? entry.minimum : entry.maximum;
}
// Same choice for fractional amounts. The exact comparison works because both numbers come from
// the same table entry and are not computed.
template <typename Kept>
Kept otherThanFallback(const settings::Amount& entry) {
    return entry.fallback == entry.maximum ? entry.minimum : entry.maximum;
}
template <typename Kept>
Kept otherThanFallback(const settings::Choice& entry) {
    // Needs at least one option besides the fallback, and a raw value that the type knows, because
    // both results are dereferenced without a check.
    auto other = std::ranges::find_if(entry.options, [&](std::string_view option) { return option != entry.fallback; });
    return *Kept::fromRawValue(*other);
}
template <typename Kept>
Kept otherThanFallback(const settings::Record&) {
    // One named record is enough, as nothing stored reads as an empty list.
    Kept records(1);
    records[0].name = "Work";
    return records;
}

// A setting's value in the form the table states its fallback in; a record has none, and reads
// as empty when nothing is stored.
std::optional<PreferenceValue> inRowForm(bool value) { return value; }
// These overloads let checkRow compare settings of every type with the row's fallback by one
// expression; the type of the getter's result picks the overload.
std::optional<PreferenceValue> inRowForm(std::int64_t value) { return value; }
std::optional<PreferenceValue> inRowForm(double value) { return value; }
std::optional<PreferenceValue> inRowForm(PrimaryTilingStyle value) { return std::string(value.rawValue()); }
// An empty list becomes nothing, to match a row without a fallback. Any other list becomes its
// length, which cannot equal nothing, so records that appear on a first launch fail the
// comparison.
std::optional<PreferenceValue> inRowForm(const std::vector<SavedWindowLayout>& layouts) {
    if (layouts.empty()) return std::nullopt;
    return static_cast<std::int64_t>(layouts.size());
}

// Every setting of the store through its row: a first launch reads the table's fallback, an
// assignment announces the setting's field once and writes it, and the next launch reads it back.
class StoreSettingRowsTest : public StoreFixture {
protected:
    // Kept is the type the setting is held in and cannot be deduced, so the caller names it; the
    // entry, getter and setter types follow from the arguments. The entry must appear in the table
    // under its key, with the same field.
    template <typename Kept, typename Entry, typename Get, typename Set>
    void checkRow(const Entry& entry, Get get, Set set) {
        // Adds the key to each failure message, since all settings run through the same lines.
        SCOPED_TRACE(std::string(entry.key));
        const auto& table = settings::table();
        auto row = std::ranges::find(table, entry.key, &settings::Row::key);
        ASSERT_NE(row, table.end());
        ASSERT_TRUE(entry.field);
        EXPECT_EQ(row->field, entry.field);

        // A desktop of its own for each row, so nothing is stored yet and the getter must give the
        // fallback.
        platform::sim::SimulatedDesktop fresh;
        auto first = std::make_unique<Store>(fresh.services(), pipeline);
        EXPECT_EQ(inRowForm(get(*first)), row->fallback);

        const Kept other = otherThanFallback<Kept>(entry);
        // If the other value were equal to the current one, the checks after the assignment would
        // pass without any change taking place.
        ASSERT_NE(Kept(get(*first)), other);
        std::vector<Field> announced;
        auto connection = first->observeWillChange([&](Field field) { announced.push_back(field); });
        set(*first, other);
        ASSERT_FALSE(announced.empty());
        // The setting's own field comes first. Others may follow, as when showing the trackpad
        // overlay also changes whether it can be moved, so only its own is counted.
        EXPECT_EQ(announced.front(), *entry.field);
        EXPECT_EQ(std::ranges::count(announced, *entry.field), 1);
        EXPECT_EQ(get(*first), other);
        EXPECT_TRUE(fresh.preferences().value(platform::Preferences::standardDomain, entry.key));

        // Created on the same preferences while the first store still exists: the value must have
        // been written by the assignment, not when the store ends.
        Store next(fresh.services(), pipeline);
        EXPECT_EQ(get(next), other);
    }
};

} // namespace

TEST_F(StoreSettingRowsTest, EveryRowReadsItsFallbackAndWritesAndAnnouncesEachAssignmentOnce) {
// Turns one line of the settings list into a checkRow call, building the getter from the first
// name and the setter from the second. The further columns of the list are swallowed by the
// variadic part.
#define CORVANE_TEST_STORE_SETTING_ROW(name, Name, Kept, ...)            \
    checkRow<Kept>(                                                      \
        settings::name, [](const Store& s) -> Kept { return s.name(); }, \
        [](Store& s, Kept value) { s.set##Name(std::move(value)); });
    // The list applies the macro to each of its settings, so one added there is tested without a
    // change here.
    CORVANE_STORE_SETTINGS(CORVANE_TEST_STORE_SETTING_ROW)
#undef CORVANE_TEST_STORE_SETTING_ROW
}

TEST_F(StoreSettingsTest, FirstLaunchDefaults) {
    auto s = launch();
    const std::map<std::string, PreferenceValue> expected = {
        {"showGestureFeedback", false},
        {"gestureHaptics", false},
        {"gestureHapticPulses", 1},
        {"lentoraEnabled", true},
        {"lentoraAutoTile", false},
        {"lentoraAutoTileSecondary", false},
        {"lentoraPrimaryTilingStyle", "mainLeft"},
        {"lentoraPrimaryLimit", 4},
        {"lentoraSecondaryRows", 2},
        {"lentoraSecondaryColumns", 4},
        {"listenForSnaps", false},
        {"showTrackpadOverlay", false},
        {"showDockHoverPreviews", false},
        {"showDockBrowserTabs", false},
        {"showDemoOverlay", false},
        {"showQuadrantWindowPreview", true},
        {"animateSystemPinches", true},
        {"pauseGesturesWhileTyping", true},
        {"palmDetection", true},
        {"edgeDetection", false},
        {"swipeDistance", 0.12},
    };
    // Equal sizes, together with the lookup by key below, mean that no reader is left without an
    // expected default.
    ASSERT_EQ(expected.size(), settingReaders().size());
    for (const auto& [key, value] : expected) {
        EXPECT_EQ(settingReaders().at(key)(*s), value) << key;
    }
    // These are state of the running store and not in the map of readers.
    EXPECT_FALSE(s->moveTrackpadOverlay());
    EXPECT_FALSE(s->gesturesPaused());
    EXPECT_EQ(s->deviceCount(), 0);
    EXPECT_TRUE(s->actions().empty());
    EXPECT_EQ(s->lentoraStatus(), "");

    // Only the secondary tiling switch is written at creation.
    EXPECT_EQ(desktop.preferences().contents(platform::Preferences::standardDomain),
              (platform::PreferenceDictionary{{"lentoraAutoTileSecondary", false}}));
}

TEST_F(StoreSettingsTest, StoredValuesReadByEachSettingsRule) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The value put into the preferences beforehand, and what the setting then reads as, both in
    // stored form.
    struct Case {
        std::string key;
        PreferenceValue stored;
        PreferenceValue reads;
    };
    // A number out of range gives the default and is not moved to the nearest limit: a stored
    // primary limit of 6 reads as 4, not 5, and 3 haptic pulses read as 1. A fraction is cut, so
    // 3.9 becomes 3. The same text can also read differently by setting: YES turns on a switch
    // that defaults to false, but NO does not turn off one that defaults to true.
    const std::vector<Case> cases = {
        // Booleans that default to false take the user-defaults Boolean reading.
        {"showGestureFeedback", true, true},
        {"gestureHaptics", "YES", true},
        {"edgeDetection", 1, true},
        {"listenForSnaps", "grid", false},
        // Booleans that default to true take only a stored Boolean.
        {"lentoraEnabled", false, false},
        {"lentoraEnabled", "NO", true},
        {"showQuadrantWindowPreview", "no", true},
        {"animateSystemPinches", 0, true},
        {"pauseGesturesWhileTyping", "false", true},
        {"palmDetection", false, false},
        // Integers and their ranges.
        {"gestureHapticPulses", 2, 2},
        {"gestureHapticPulses", 3, 1},
        {"gestureHapticPulses", 0, 1},
        {"gestureHapticPulses", "2", 2},
        {"lentoraPrimaryLimit", 1, 4},
        {"lentoraPrimaryLimit", 2, 2},
        {"lentoraPrimaryLimit", 5, 5},
        {"lentoraPrimaryLimit", 6, 4},
        {"lentoraPrimaryLimit", 3.9, 3},
        {"lentoraSecondaryRows", 3, 3},
        {"lentoraSecondaryRows", 4, 2},
        {"lentoraSecondaryColumns", 5, 5},
        {"lentoraSecondaryColumns", 3, 4},
        // The tiling style by its raw text.
        {"lentoraPrimaryTilingStyle", "quadrants", "quadrants"},
        {"lentoraPrimaryTilingStyle", "mainRight", "mainRight"},
        {"lentoraPrimaryTilingStyle", "mainLeft", "mainLeft"},
        {"lentoraPrimaryTilingStyle", "grid", "mainLeft"},
        {"lentoraPrimaryTilingStyle", 1, "mainLeft"},
        // The swipe distance: a number the settings can produce, else the default.
        {"swipeDistance", 0.2, 0.2},
        {"swipeDistance", 0.06, 0.06},
        {"swipeDistance", 0.3 - 0.24, 0.3 - 0.24},
        {"swipeDistance", 0.3 - 0.06, 0.3 - 0.06},
        {"swipeDistance", "0.2", 0.12},
        {"swipeDistance", true, 0.12},
        {"swipeDistance", 0, 0.12},
        {"swipeDistance", 0.0, 0.12},
        {"swipeDistance", -0.1, 0.12},
        {"swipeDistance", 0.5, 0.12},
        {"swipeDistance", nan, 0.12},
        {"swipeDistance", std::numeric_limits<double>::infinity(), 0.12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key + " = " + c.stored.toJson().dump());
        // Keys occur several times in the list, so each case gets fresh preferences, written
        // before the store is created because that is when they are read.
        platform::sim::SimulatedDesktop fresh;
        fresh.preferences().setValue(platform::Preferences::standardDomain, c.key, c.stored);
        Store s(fresh.services(), pipeline);
        EXPECT_EQ(settingReaders().at(c.key)(s), c.reads);
    }
}

TEST_F(StoreSettingsTest, SecondaryTilingFollowsThePrimarySwitchUntilStoredItself) {
    // Here store is the fixture's function that writes a raw preference, and stored reads one
    // back.
    store("lentoraAutoTile", true);
    auto s = launch();
    EXPECT_TRUE(s->lentoraAutoTile());
    EXPECT_TRUE(s->lentoraAutoTileSecondary());
    // The value taken over from the primary switch is written at once, which makes it independent
    // from then on.
    EXPECT_EQ(stored("lentoraAutoTileSecondary"), PreferenceValue(true));

    // From now on it keeps its own value.
    s->setLentoraAutoTileSecondary(false);
    // The primary switch is on again, but the false stored for the secondary one wins.
    store("lentoraAutoTile", true);
    EXPECT_FALSE(launch()->lentoraAutoTileSecondary());

    // A stored value that is not a Boolean is replaced by the primary switch's reading.
    store("lentoraAutoTileSecondary", "no");
    store("lentoraAutoTile", "YES");
    // The text is not a Boolean and counts as missing, and the primary's YES reads as true, so the
    // secondary switch is on.
    EXPECT_TRUE(launch()->lentoraAutoTileSecondary());
    // Unlike a missing value, the unusable one is left in the preferences as it was.
    EXPECT_EQ(stored("lentoraAutoTileSecondary"), PreferenceValue("no"));
}

TEST_F(StoreSettingsTest, EverySetterWritesItsKeyInItsStoredForm) {
    auto s = launch();
    // Every value below differs from the setting's default, so a setter that wrote nothing would
    // show up in the comparison that follows.
    s->setShowGestureFeedback(true);
    s->setGestureHaptics(true);
    s->setGestureHapticPulses(2);
    s->setLentoraEnabled(false);
    s->setLentoraAutoTile(true);
    s->setLentoraAutoTileSecondary(true);
    s->setLentoraPrimaryTilingStyle(PrimaryTilingStyle::quadrants);
    // Outside the range accepted at launch, on purpose: the setter stores 7 unchanged, and only
    // the next launch turns it into 4.
    s->setLentoraPrimaryLimit(7);
    s->setLentoraSecondaryRows(3);
    s->setLentoraSecondaryColumns(5);
    s->setListenForSnaps(true);
    s->setShowTrackpadOverlay(true);
    s->setShowDockHoverPreviews(true);
    s->setShowDockBrowserTabs(true);
    s->setShowDemoOverlay(true);
    s->setShowQuadrantWindowPreview(false);
    s->setAnimateSystemPinches(false);
    s->setPauseGesturesWhileTyping(false);
    s->setPalmDetection(false);
    s->setEdgeDetection(true);
    s->setSwipeDistance(0.2);

    // What is stored must equal what the same store now returns, for every persistent setting.
    for (const auto& [key, read] : settingReaders()) {
        EXPECT_EQ(stored(key), read(*s)) << key;
    }
    EXPECT_EQ(stored("lentoraPrimaryLimit"), PreferenceValue(7));
    EXPECT_EQ(stored("swipeDistance"), PreferenceValue(0.2));
    // The recognizer keeps the distance as a float, hence the comparison with 0.2f and not with
    // the stored double.
    EXPECT_EQ(pipeline.lock()->recognizerOptions().swipeDistance, 0.2f);
    EXPECT_EQ(stored("lentoraPrimaryTilingStyle"), PreferenceValue("quadrants"));

    // Read back at the next launch, with the ranges applied then.
    auto next = launch();
    EXPECT_EQ(next->lentoraPrimaryLimit(), 4);
    EXPECT_EQ(next->lentoraSecondaryRows(), 3);
    EXPECT_EQ(next->lentoraPrimaryTilingStyle(), PrimaryTilingStyle::quadrants);
    EXPECT_DOUBLE_EQ(next->swipeDistance(), 0.2);
    EXPECT_TRUE(next->showTrackpadOverlay());
    // Not a stored value: it follows from the overlay switch, which was stored as on.
    EXPECT_TRUE(next->moveTrackpadOverlay());
}

TEST_F(StoreSettingsTest, ShowingTheTrackpadOverlayMakesItMovable) {
    auto s = launch();
    std::vector<Field> announced;
    auto connection = s->observeWillChange([&](Field field) { announced.push_back(field); });

    s->setShowTrackpadOverlay(true);
    EXPECT_TRUE(s->moveTrackpadOverlay());
    s->setMoveTrackpadOverlay(false);
    s->setShowTrackpadOverlay(false);
    EXPECT_FALSE(s->moveTrackpadOverlay());
    // Switching the overlay on announces both fields, the direct assignment announces its own, and
    // switching off announces both again. The last one comes although the overlay was no longer
    // movable.
    EXPECT_EQ(announced,
              (std::vector<Field>{Field::showTrackpadOverlay, Field::moveTrackpadOverlay, Field::moveTrackpadOverlay,
                                  Field::showTrackpadOverlay, Field::moveTrackpadOverlay}));
    // Not persisted on its own: the next launch follows the overlay switch.
    EXPECT_FALSE(stored("moveTrackpadOverlay"));
}

TEST_F(StoreSettingsTest, AnnouncesEveryAssignmentBeforeTheChange) {
    auto s = launch();
    std::vector<std::pair<Field, PreferenceValue>> seen;
    // Looks at the store from inside the announcement, so the recorded values show what had
    // changed by then and what had not.
    auto connection = s->observeWillChange([&](Field field) {
        // What the observer sees at the announcement: the old value, in memory and on disk.
        if (field == Field::edgeDetection) seen.emplace_back(field, s->edgeDetection());
        // Dereferenced without a check, so the key must exist before the distance is assigned; the
        // test stores it first.
        if (field == Field::swipeDistance) seen.emplace_back(field, *stored("swipeDistance"));
        if (field == Field::configError) seen.emplace_back(field, s->configError().value_or("none"));
    });

    s->setEdgeDetection(true);
    s->setEdgeDetection(true); // unchanged, still announced and written
    // Written past the store, which still holds its default of 0.12. The observer seeing 0.1 shows
    // that the announcement comes before the write to the preferences.
    store("swipeDistance", 0.1);
    s->setSwipeDistance(0.2);
    s->setConfigError("broken");
    s->setConfigError("broken");

    // Each pair is the value before its assignment. The second edge detection entry is already
    // true because the first assignment had taken effect, and the second configuration error
    // likewise reads broken.
    const std::vector<std::pair<Field, PreferenceValue>> expected = {
        {Field::edgeDetection, false}, {Field::edgeDetection, true},   {Field::swipeDistance, 0.1},
        {Field::configError, "none"},  {Field::configError, "broken"},
    };
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(stored("swipeDistance"), PreferenceValue(0.2));

    // An unchanged assignment writes the key again.
    store("edgeDetection", "changed elsewhere");
    // The store already holds true, yet the key is written again, so a value changed from outside
    // is replaced.
    s->setEdgeDetection(true);
    EXPECT_EQ(stored("edgeDetection"), PreferenceValue(true));
}

TEST_F(StoreSettingsTest, ObserversUnsubscribe) {
    auto s = launch();
    int first = 0;
    int second = 0;
    auto a = s->observeWillChange([&](Field) { ++first; });
    {
        // Lives only in this block: its destructor unsubscribes, while the other connection is
        // ended by an explicit call. Both see the first change and neither sees the second.
        auto b = s->observeWillChange([&](Field) { ++second; });
        s->setGesturesPaused(true);
    }
    a.disconnect();
    s->setGesturesPaused(false);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
}

TEST_F(StoreSettingsTest, SettersRefuseToRunUnderTheRecognizerLock) {
    // The skip returns from the test at once; without the checks no violation would be reported
    // and the count below could not be met.
    if constexpr (!platform::LockChecks::enabled) GTEST_SKIP() << "lock checks are compiled out";
    auto s = launch();
    std::vector<std::string> violations;
    // While this object lives, violations are collected as messages for the test to read.
    platform::ScopedLockViolationReaction reaction([&](const std::string& message) { violations.push_back(message); });
    // A lock of the lowest rank, held by this thread, is enough to show the rule; the pipeline's
    // own lock is not involved.
    platform::CheckedMutex recognizerLock("recognizerLock", platform::CheckedMutex::Rank::leaf);
    {
        std::lock_guard guard(recognizerLock);
        // The one call that breaks the rule. The same setter after the block runs without the lock
        // and adds nothing, so exactly one message is expected.
        s->setPalmDetection(false);
    }
    s->setPalmDetection(true);
    ASSERT_EQ(violations.size(), 1u);
    // The message names the setting, which tells a maintainer which setter was called under the
    // lock.
    EXPECT_NE(violations[0].find("Store::palmDetection"), std::string::npos) << violations[0];
}

TEST_F(StoreSettingsTest, SavedLayoutsAreLoadedAtCreationAndStoredOnEveryAssignment) {
    // The identifier is a valid literal, so the result can be dereferenced without a check. The
    // slots stay empty, as only storing and loading matter here.
    SavedWindowLayout layout{.id = *Uuid::fromString("E621E1F8-C36C-495A-93FC-0C247A3E6E5F"),
                             .name = "Work",
                             .slots = {}};
    auto s = launch();
    EXPECT_TRUE(s->savedWindowLayouts().empty());
    std::vector<Field> announced;
    auto connection = s->observeWillChange([&](Field field) { announced.push_back(field); });
    s->setSavedWindowLayouts({layout});
    EXPECT_EQ(announced, std::vector<Field>{Field::savedWindowLayouts});
    // A second store loads the list from the preferences while the first still exists, and must
    // find the identifier, name and slots equal.
    EXPECT_EQ(launch()->savedWindowLayouts(), std::vector<SavedWindowLayout>{layout});
}

TEST_F(StoreSettingsTest, OnlyAssigningTheSwipeDistanceReachesThePipeline) {
    store("swipeDistance", 0.2);
    // Three different distances keep the sources apart: 0.2 in the preferences, 0.15 in the
    // pipeline and 0.07 assigned later. The pipeline belongs to the fixture and outlives the
    // launch.
    pipeline.lock()->changeRecognizerOptions().swipeDistance = 0.15f;
    auto s = launch();
    EXPECT_EQ(pipeline.lock()->recognizerOptions().swipeDistance, 0.15f); // the delegate copies it at launch
    // Assigning is what passes the distance on. Creating the store left the pipeline at 0.15, even
    // though 0.2 was stored.
    s->setSwipeDistance(0.07);
    EXPECT_EQ(pipeline.lock()->recognizerOptions().swipeDistance, 0.07f);
}

} // namespace corvane
