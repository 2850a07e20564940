#pragma once

#include "ZadizezIved/Lifetime.h"
#include "ZadizezIved/Units.h"
#include "platform/Dock.h"
#include "platform/PowerManagement.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace corvane {

class KeyPoster;
class SettingsModel;

namespace platform {
class Accessibility;
class ChildProcesses;
class Diagnostics;
class Dock;
class Scheduler;
class Workspace;
struct RunningApplication;
struct Services;
}

// The system actions that are neither key combinations nor plain application launches: sleep,
// the notifications, the ChatGPT voice mode and the Dock's launcher and Show Desktop toggles.
// They report failures only through the store's sleep status or one line on standard output.
// Main thread.
class SystemActions {
public:
    SystemActions(SettingsModel& store, const platform::Services& services, KeyPoster& keys);
    SystemActions(const SystemActions&) = delete;
    SystemActions& operator=(const SystemActions&) = delete;

    // Names what keeps the Mac awake (in the sleep status), then asks pmset to sleep now. Both
    // wait for the power manager's answer on the main queue, never holding it up.
    void requestSleep();
    // Presses the menu-bar clock, which opens the notifications.
    void showNotifications();
    // Asks the session manager to lock the screen (logind, on Linux); its refusal, or a system
    // where none locks it, is one line.
    void lockScreen();
    // Opens the ChatGPT desktop application and, once it is frontmost, sends it its voice
    // shortcut; gives up 1.5 s after it opened.
    void startChatGPTVoice();
    // Sends the Dock the notification, or, where the Dock's function cannot be found, opens a
    // new instance of the launcher application with the arguments.
    void toggleDockAction(const std::string& name, const std::string& launcher,
                          const std::vector<std::string>& arguments);

    // The names of the power assertions that keep the system awake, sorted, each once (none
    // when the power manager had no answer).
    static std::vector<std::string> sleepBlockers(const std::optional<platform::PowerAssertionsByProcess>& byProcess);
    // Bytes as UTF-8 text, each invalid sequence replaced by U+FFFD, without the blanks and
    // line ends at either end.
    static std::string trimmedText(const std::string& bytes);

    // How often and how long the voice shortcut waits for the application to come to the front.
    static constexpr Seconds voicePollInterval = 0.125;
    static constexpr int voicePollLimit = 12;

private:
    void sleepWith(const std::vector<std::string>& blockers);
    void sleepRequestEnded(int status, std::string errorText);
    void sendVoiceShortcut(std::int32_t processIdentifier, int attempt);

    SettingsModel& store_;
    platform::Workspace& workspace_;
    platform::Accessibility& accessibility_;
    platform::ChildProcesses& processes_;
    platform::PowerManagement& power_;
    platform::Dock& dock_;
    platform::Diagnostics& diagnostics_;
    platform::Scheduler& scheduler_;
    KeyPoster& keys_;
    // The Dock's notification function, looked up on first use and kept.
    std::optional<std::optional<platform::DockNotificationFunction>> sendDockNotification_;
    Lifetime<SystemActions> lifetime_{*this};
};

} // namespace corvane
