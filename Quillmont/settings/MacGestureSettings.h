#pragma once

#include "ZadizezIved/Gesture.h"

#include <optional>
#include <string>
#include <vector>

namespace corvane {

// What the settings window needs of macOS's own trackpad gestures: which are still on, switching
// them off, and which of them takes the same movement as one of the program's gestures. The
// application gives the settings window the real defaults; tests give a recording double.
// Main thread.
class MacGestureSettings {
public:
    virtual ~MacGestureSettings() = default;

    // Display names of the macOS gestures that are on, in a fixed order; empty when none is.
    virtual std::vector<std::string> activeNames() = 0;
    // Switches every one of them off, keeping a backup of the settings they replace. False when
    // some setting could not be stored (the backup is then kept too).
    virtual bool turnOff() = 0;
    // Puts the backed-up settings back and drops the backup. False when some setting could not
    // be stored; the backup then stays for another try. With no backup there is nothing to do.
    virtual bool restore() = 0;
    // Whether a backup exists: the program has switched them off and not restored them since.
    virtual bool backupExists() = 0;
    // "Also assigned to … in macOS Trackpad settings." when a macOS gesture that is on uses the
    // same movement as the gesture; else none.
    virtual std::optional<std::string> conflict(const Gesture& gesture) = 0;
};

} // namespace corvane
