/*
 * Switches the macOS trackpad gestures off and back on by walking one fixed table of preferences,
 * entries(). turnOff() first stores the values it is about to replace as a dictionary in the
 * program's own defaults, and restore() reads that dictionary back. Both turn the table into pairs
 * of entry and optional value and hand them to apply(), which writes, synchronises and restarts
 * the Dock. activeNames() and systemGestureConflict() only read, to tell the user what is still
 * on.
 */
#include "Quillmont/shell/MacGestureDefaults.h"

#include "Quillmont/model/SettingsTable.h"
#include "platform/Defaults.h"

#include <array>
#include <cmath>
#include <set>

namespace corvane {

namespace {

// The order matters: conflictingPreference() picks from this array by position, with 0 and 1 for
// the three- and four-finger horizontal swipes, 2 and 3 for the vertical ones, and 4 and 5 for the
// pinches. Inserting a key in the middle would shift those lookups.
constexpr std::array<std::string_view, 7> trackpadKeys = {
    "TrackpadThreeFingerHorizSwipeGesture",
    "TrackpadFourFingerHorizSwipeGesture",
    "TrackpadThreeFingerVertSwipeGesture",
    "TrackpadFourFingerVertSwipeGesture",
    "TrackpadFourFingerPinchGesture",
    "TrackpadFiveFingerPinchGesture",
    "TrackpadTwoFingerFromRightEdgeSwipeGesture",
};

constexpr std::string_view pageSwipeKey = "AppleEnableSwipeNavigateWithScrolls";

struct Group {
    std::string_view name;
    std::vector<std::string_view> keys;
};

// One group is one name in activeNames(), shown once however many of its keys are on. The list
// order is the order of the names.
const std::vector<Group>& groups() {
    static const std::vector<Group> list = {
        {"Swipe between pages or spaces",
         {"TrackpadThreeFingerHorizSwipeGesture", "TrackpadFourFingerHorizSwipeGesture"}},
        {"Mission Control or App Exposé",
         {"TrackpadThreeFingerVertSwipeGesture", "TrackpadFourFingerVertSwipeGesture"}},
        {"Apps", {"TrackpadFourFingerPinchGesture"}},
        {"Show Desktop", {"TrackpadFiveFingerPinchGesture"}},
        {"Notification Center", {"TrackpadTwoFingerFromRightEdgeSwipeGesture"}},
    };
    return list;
}

bool horizontal(Gesture::Direction direction) {
    return direction == Gesture::Direction::left || direction == Gesture::Direction::right;
}

// The preference a gesture collides with and the name the conflict text gives it.
std::optional<std::pair<std::string_view, std::string_view>> conflictingPreference(const Gesture& gesture) {
    constexpr std::string_view swipe = "a macOS swipe on this axis";
    constexpr std::string_view tapToClick = "Tap to Click";
    constexpr std::string_view secondaryClick = "Secondary Click";
    switch (gesture.kind()) {
    case Gesture::Kind::flick:
    case Gesture::Kind::swipe:
    // Only three and four fingers have a system swipe here. A four-finger swipe to the left is
    // horizontal and gives trackpadKeys[1]; a two-finger swipe gives nothing.
    case Gesture::Kind::edgeSwipe: {
        bool across = horizontal(gesture.direction());
        if (gesture.fingers() == 3) {
            return std::pair{across ? trackpadKeys[0] : trackpadKeys[2], swipe};
        }
        if (gesture.fingers() == 4) {
            return std::pair{across ? trackpadKeys[1] : trackpadKeys[3], swipe};
        }
        return std::nullopt;
    }
    case Gesture::Kind::tap:
        if (gesture.fingers() == 1) return std::pair{std::string_view("Clicking"), tapToClick};
        if (gesture.fingers() == 2) return std::pair{std::string_view("TrackpadRightClick"), secondaryClick};
        return std::nullopt;
    // These kinds map to a click preference without looking at the finger count.
    case Gesture::Kind::regionTap:
    case Gesture::Kind::doubleTap:
        return std::pair{std::string_view("Clicking"), tapToClick};
    case Gesture::Kind::twoFingerRegionTap:
        return std::pair{std::string_view("TrackpadRightClick"), secondaryClick};
    case Gesture::Kind::pinch:
        if (gesture.fingers() == 4) {
            return std::pair{trackpadKeys[4], std::string_view("the macOS four-finger pinch or spread")};
        }
        if (gesture.fingers() == 5) {
            return std::pair{trackpadKeys[5], std::string_view("the macOS five-finger pinch or spread")};
        }
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

} // namespace

// Built once on first use and never changed afterwards, so turnOff() and restore() can pass
// pointers to its elements to apply(). The trackpad keys are switched off with the number 0, the
// page swipe and Dock keys with a Boolean false.
const std::vector<MacGestureDefaults::Entry>& MacGestureDefaults::entries() {
    static const std::vector<Entry> list = [] {
        std::vector<Entry> result;
        for (auto domain : {builtInDomain, bluetoothDomain}) {
            for (auto key : trackpadKeys) {
                result.push_back({std::string(domain), std::string(key), platform::PreferenceValue(0)});
            }
        }
        result.push_back({std::string(platform::Preferences::anyApplication), std::string(pageSwipeKey),
                          platform::PreferenceValue(false)});
        for (auto key : {"showAppExposeGestureEnabled", "showLaunchpadGestureEnabled", "showDesktopGestureEnabled"}) {
            result.push_back({std::string(dockDomain), key, platform::PreferenceValue(false)});
        }
        return result;
    }();
    return list;
}

std::string MacGestureDefaults::itemKey(const Entry& entry) { return entry.domain + "|" + entry.key; }

MacGestureDefaults::MacGestureDefaults(platform::Preferences& preferences, platform::ChildProcesses& processes)
    : preferences_(preferences), processes_(processes) {}

// Stores the backup before the first system preference is written, so a failed apply() still
// leaves the old values available to restore().
MacGestureDefaults::Outcome MacGestureDefaults::turnOff() {
    platform::Defaults standard = preferences_.standard();
    auto existing = standard.dictionary(settings::macGesturesBackup.key);
    platform::PreferenceDictionary backup = existing ? *existing : platform::PreferenceDictionary{};
    bool added = false;
    for (const auto& entry : entries()) {
        // An existing item holds the value from before the first switch-off: never replaced.
        auto item = itemKey(entry);
        // Example: a key held 2 and was switched off, so it now reads 0. A second call finds the
        // item and keeps 2; without this check it would back up the 0, and restore() would leave
        // the gesture off.
        if (backup.count(item)) continue;
        auto value = preferences_.value(entry.domain, entry.key);
        backup.insert_or_assign(item, value ? *value : platform::PreferenceValue(std::string(unsetMarker)));
        added = true;
    }
    // Skips the write when the stored backup already covers every entry.
    if (!existing || added) standard.set(settings::macGesturesBackup.key, backup);

    std::vector<std::pair<const Entry*, std::optional<platform::PreferenceValue>>> values;
    for (const auto& entry : entries()) values.emplace_back(&entry, entry.off);
    return apply(values) ? Outcome::done : Outcome::failed;
}

// Can be repeated after a failure: the backup is removed only once apply() succeeds, so the next
// call writes the same values again.
MacGestureDefaults::Outcome MacGestureDefaults::restore() {
    platform::Defaults standard = preferences_.standard();
    auto backup = standard.dictionary(settings::macGesturesBackup.key);
    if (!backup) return Outcome::nothingToRestore;

    std::vector<std::pair<const Entry*, std::optional<platform::PreferenceValue>>> values;
    for (const auto& entry : entries()) {
        auto item = backup->find(itemKey(entry));
        if (item == backup->end()) continue;
        // The marker is text standing for "no value". It becomes an empty optional, which makes
        // apply() remove the key instead of writing the marker into a system domain.
        const auto* text = item->second.text();
        if (text && *text == unsetMarker) {
            values.emplace_back(&entry, std::nullopt);
        } else {
            values.emplace_back(&entry, item->second);
        }
    }
    if (!apply(values)) return Outcome::failed;
    standard.remove(settings::macGesturesBackup.key);
    return Outcome::done;
}

bool MacGestureDefaults::apply(
    const std::vector<std::pair<const Entry*, std::optional<platform::PreferenceValue>>>& values) {
    // Collects each domain once, so that the many keys of a trackpad domain lead to a single
    // synchronisation after all writes.
    std::set<std::string> domains;
    for (const auto& [entry, value] : values) {
        preferences_.setValue(entry->domain, entry->key, value);
        domains.insert(entry->domain);
    }
    // A write that could not be stored shows as a failed synchronisation of its domain.
    bool synchronized = true;
    // The call stands on the left of && so that it runs for each domain even after an earlier one
    // failed; the other way round, the first failure would skip the rest.
    for (const auto& domain : domains) synchronized = preferences_.synchronize(domain) && synchronized;
    // The Dock reads its gesture settings when it starts; whether the restart began is not
    // awaited.
    (void)processes_.launch(platform::ProcessLaunch{"/usr/bin/killall", {"Dock"}}, nullptr);
    return synchronized;
}

bool MacGestureDefaults::isOn(std::string_view domain, std::string_view key) {
    (void)preferences_.synchronize(domain);
    auto value = preferences_.value(domain, key);
    if (!value) return false;
    auto number = value->numberIncludingBoolean();
    // The fraction is dropped before the comparison, so 2 is on and 0.5 is off. The finite check
    // is needed because NaN compares unequal to 0 and would otherwise count as on.
    return number && std::isfinite(*number) && std::trunc(*number) != 0;
}

std::vector<std::string> MacGestureDefaults::activeNames() {
    std::vector<std::string> names;
    for (const auto& group : groups()) {
        // One key in one trackpad domain is enough to turn the group on. Since each read
        // overwrites this flag, both loops must stop at the first hit, or a later key that is off
        // would hide it.
        bool on = false;
        for (auto key : group.keys) {
            for (auto domain : {builtInDomain, bluetoothDomain}) {
                on = isOn(domain, key);
                if (on) break;
            }
            if (on) break;
        }
        if (on) names.emplace_back(group.name);
    }
    if (isOn(platform::Preferences::anyApplication, pageSwipeKey)) {
        // Goes to the front after the groups are done, so the two-finger page swipe leads the list
        // when it is on.
        names.insert(names.begin(), "Swipe between pages (two fingers)");
    }
    return names;
}

// Reads each trackpad domain through its own suite and stops at the first nonzero value, so a
// gesture enabled for just one of the two trackpads is reported too. A domain whose suite cannot
// be had is skipped.
std::optional<std::string> systemGestureConflict(platform::Preferences& preferences, const Gesture& gesture) {
    auto preference = conflictingPreference(gesture);
    if (!preference) return std::nullopt;
    auto [key, name] = *preference;
    for (auto domain : {MacGestureDefaults::builtInDomain, MacGestureDefaults::bluetoothDomain}) {
        auto suite = preferences.suite(domain);
        if (suite && suite->integerValue(key) != 0) {
            return "Also assigned to " + std::string(name) + " in macOS Trackpad settings.";
        }
    }
    return std::nullopt;
}

} // namespace corvane
