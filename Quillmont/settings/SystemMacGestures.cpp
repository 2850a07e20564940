/*
 * Carries the settings window's requests to a single MacGestureDefaults and reduces its outcomes
 * to yes or no. Conflicts and the backup's presence are instead read through the preferences
 * directly, so that object must outlive this one.
 */
#include "Quillmont/settings/SystemMacGestures.h"

#include "Quillmont/model/SettingsTable.h"
#include "platform/Defaults.h"
#include "platform/Preferences.h"

namespace corvane {

SystemMacGestures::SystemMacGestures(platform::Preferences& preferences, platform::ChildProcesses& processes)
    : preferences_(preferences), defaults_(preferences, processes) {}

std::vector<std::string> SystemMacGestures::activeNames() { return defaults_.activeNames(); }

// Every outcome but done counts as failure here, while restore() fails only on failed.
bool SystemMacGestures::turnOff() { return defaults_.turnOff() == MacGestureDefaults::Outcome::done; }

// No backup means the settings are already back.
bool SystemMacGestures::restore() { return defaults_.restore() != MacGestureDefaults::Outcome::failed; }

bool SystemMacGestures::backupExists() {
    return preferences_.standard().dictionary(settings::macGesturesBackup.key).has_value();
}

std::optional<std::string> SystemMacGestures::conflict(const Gesture& gesture) {
    return systemGestureConflict(preferences_, gesture);
}

} // namespace corvane
