#pragma once

#include "Quillmont/model/ActionKind.h"
#include "Quillmont/model/DesktopConventions.h"
#include "platform/Defaults.h"
#include "platform/MultitouchDevice.h"
#include "platform/Workspace.h"

#include <array>
#include <functional>
#include <optional>
#include <string>

namespace corvane {

class AllApplications;
class AutoScroller;
class KeyPoster;
class SettingsModel;
class ShortcutLoop;
class SystemActions;
class WindowServices;
struct Action;
struct KeyCombo;

namespace platform {
class ChildProcesses;
class Diagnostics;
class Files;
struct Services;
}

// Runs one assignment for a gesture: the kinds with behaviour of their own by their preset, each
// through its handler in a table, and every other record down one path that posts its key
// combination (the way the kind asks for), then opens its application and runs its shell
// command. Main thread.
class ActionRunner {
public:
    // What running an action needs besides the services: the settings (the assignments, the
    // apps launcher, whether auto scroll runs), the system actions, auto scroll, the window side,
    // the key poster, the all-applications actions and the shortcut loop.
    struct Parts {
        const SettingsModel& settings;
        SystemActions& system;
        AutoScroller& autoScroll;
        WindowServices& windows;
        KeyPoster& keys;
        AllApplications& allApplications;
        ShortcutLoop& shortcutLoop;
    };

    // One run of a record: `keys` is parsedKeys(action); `frontmost` the application that was
    // frontmost when the gesture was recognized; only shortcut loops use the touching device.
    struct Run {
        const Action& action;
        const std::optional<KeyCombo>& keys;
        const std::string& gesture;
        const std::optional<platform::RunningApplication>& frontmost;
        std::optional<platform::MultitouchDevice> touchingDevice;
    };
    using Handler = std::function<void(const Run&)>;

    // Browsers whose scroll companion takes over auto scroll by a shortcut.
    static constexpr const char* browserCompanionApps[] = {
        "com.apple.Safari",
        "com.apple.SafariTechnologyPreview",
        "com.brave.Browser",
        "com.google.Chrome",
        "com.google.Chrome.canary",
        "org.mozilla.firefox",
        "org.mozilla.firefoxdeveloperedition",
        "com.operasoftware.Opera",
        "com.operasoftware.OperaGX",
        "com.microsoft.edgemac",
        "com.vivaldi.Vivaldi",
        "company.thebrowser.Browser",
        "app.zen-browser.zen",
        "org.chromium.Chromium",
        // The same browsers on a Linux desktop, by their desktop file IDs.
        "firefox",
        "firefox-esr",
        "google-chrome",
        "google-chrome-beta",
        "chromium",
        "chromium-browser",
        "brave-browser",
        "microsoft-edge",
        "opera",
        "vivaldi-stable",
    };

    ActionRunner(Parts parts, const platform::Services& services);
    ActionRunner(const ActionRunner&) = delete;
    ActionRunner& operator=(const ActionRunner&) = delete;

    // Where the record's application is: its bundle identifier's installed application, else
    // its path.
    static std::optional<std::string> applicationLocation(const Action& action, platform::Workspace& workspace);

    // The record's key text as parseKeyCombo reads it: read once per gesture, for the badge's
    // label, the keys posted and a shortcut loop alike.
    static std::optional<KeyCombo> parsedKeys(const std::optional<Action>& action);

    // `keys` is parsedKeys(action); `frontmost` is the application that was frontmost when the
    // gesture was recognized; only shortcut loops use the touching device.
    void run(const std::optional<Action>& action, const std::optional<KeyCombo>& keys, const std::string& gesture,
             const std::optional<platform::RunningApplication>& frontmost,
             std::optional<platform::MultitouchDevice> touchingDevice);

    // Gives records whose preset is `kind` a handler of their own, replacing the one they had
    // (a host registers its counterparts this way); a null handler sends them down the generic
    // path.
    void handle(ActionKind kind, Handler handler);

private:
    // The three ways of posting a key combination.
    enum class Posting {
        systemState,   // as if typed, for shortcuts the system answers
        toApplication, // to the application whose profile assigned it
        plain,
    };

    void registerBuiltInHandlers();
    void runGeneric(const Action& action, const std::optional<KeyCombo>& keys, const std::string& gesture,
                    const std::optional<platform::RunningApplication>& frontmost);
    Posting posting(const Action& action, const std::string& gesture,
                    const std::optional<platform::RunningApplication>& frontmost);
    bool isOwnProfileShortcut(const Action& action, const std::string& gesture,
                              const std::optional<platform::RunningApplication>& frontmost);
    void openApplication(const Action& action, const std::string& gesture);
    void runShell(const std::string& command, const std::string& gesture);
    void quit(const std::optional<platform::RunningApplication>& frontmost, const std::string& gesture);
    void autoScroll(bool up, const std::optional<platform::RunningApplication>& frontmost);
    bool isFrontmost(const std::optional<platform::RunningApplication>& application);

    Parts parts_;
    platform::Workspace& workspace_;
    platform::ChildProcesses& processes_;
    platform::Files& files_;
    platform::Diagnostics& diagnostics_;
    platform::Defaults defaults_;
    // By preset kind; empty entries take the generic path.
    std::array<Handler, ActionKind::count> handlers_;
    // What the kinds of action do on this desktop.
    DesktopConventions desktop_;
};

} // namespace corvane
