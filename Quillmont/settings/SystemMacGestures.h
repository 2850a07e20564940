#pragma once

#include "Quillmont/settings/MacGestureSettings.h"
#include "Quillmont/shell/MacGestureDefaults.h"

namespace corvane {

namespace platform {
class ChildProcesses;
class Preferences;
}

// The settings window's view of macOS's own gestures on the system's preference domains.
// Main thread.
class SystemMacGestures final : public MacGestureSettings {
public:
    SystemMacGestures(platform::Preferences& preferences, platform::ChildProcesses& processes);

    std::vector<std::string> activeNames() override;
    bool turnOff() override;
    bool restore() override;
    bool backupExists() override;
    std::optional<std::string> conflict(const Gesture& gesture) override;

private:
    platform::Preferences& preferences_;
    MacGestureDefaults defaults_;
};

} // namespace corvane
