#pragma once

#include "ZadizezIved/Gesture.h"
#include "platform/ChildProcesses.h"
#include "platform/PreferenceValue.h"
#include "platform/Preferences.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corvane {

// The system's own trackpad gestures (swipes between pages and spaces, Mission Control, the
// four- and five-finger pinches, the swipe in from the right edge) can take the same finger
// movements as the program's. This switches them off by rewriting the system's preference
// domains, keeps the values it replaced in the program's own defaults, and puts them back.
// The presence of the backup is the record that the system gestures are switched off. Main
// thread.
class MacGestureDefaults {
public:
    // One preference that is switched off.
    struct Entry {
        std::string domain;
        std::string key;
        platform::PreferenceValue off;
    };

    // How writing values into the system's domains went.
    enum class Outcome {
        // Every value was written and every domain synchronised.
        done,
        // A domain did not synchronise; the backup is kept so that nothing is lost.
        failed,
        // restore() found no backup: nothing was written.
        nothingToRestore,
    };

    // The backup's value for a preference that had none.
    static constexpr std::string_view unsetMarker = "__unset__";
    static constexpr std::string_view builtInDomain = "com.apple.AppleMultitouchTrackpad";
    static constexpr std::string_view bluetoothDomain = "com.apple.driver.AppleBluetoothMultitouch.trackpad";
    static constexpr std::string_view dockDomain = "com.apple.dock";

    // The 18 preferences, in order: seven trackpad keys in the built-in trackpad's domain, the
    // same seven in the Bluetooth trackpad's, the global two-finger page swipe and three Dock keys.
    static const std::vector<Entry>& entries();
    // The backup's key for an entry: domain, "|", key.
    static std::string itemKey(const Entry& entry);

    MacGestureDefaults(platform::Preferences& preferences, platform::ChildProcesses& processes);

    // Backs up the current values (once; a backup without an item for some entry gains it, the
    // items it holds are never replaced) and switches every entry off, then restarts the Dock.
    Outcome turnOff();
    // Writes the backed-up values back (a preference that had none is removed again), restarts
    // the Dock and deletes the backup, unless writing failed. An entry the backup holds no item
    // for was never switched off by the program and is left as it is.
    Outcome restore();
    // Display names of the system gestures that are on, in a fixed order.
    std::vector<std::string> activeNames();

private:
    // Writes the values (none removes the key), synchronises each domain written and restarts the
    // Dock. Whether every domain synchronised.
    bool apply(const std::vector<std::pair<const Entry*, std::optional<platform::PreferenceValue>>>& values);
    // Synchronises the domain, then reads the key as a switch: a number (or Boolean) whose
    // integer value is not 0 is on.
    bool isOn(std::string_view domain, std::string_view key);

    platform::Preferences& preferences_;
    platform::ChildProcesses& processes_;
};

// The system gesture one of the program's gestures collides with, as the text the settings show
// ("Also assigned to Secondary Click in macOS Trackpad settings."); none when the gesture has no
// system counterpart or that is off in both trackpad domains.
std::optional<std::string> systemGestureConflict(platform::Preferences& preferences, const Gesture& gesture);

} // namespace corvane
