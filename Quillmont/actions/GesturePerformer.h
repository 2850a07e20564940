#pragma once

#include "Quillmont/model/ActionKind.h"
#include "Quillmont/model/DesktopConventions.h"
#include "ZadizezIved/Gesture.h"
#include "ZadizezIved/KeyCombo.h"
#include "ZadizezIved/Signal.h"
#include "platform/MultitouchDevice.h"
#include "platform/Workspace.h"

#include <functional>
#include <optional>
#include <string>

namespace corvane {

class ActionFeedback;
class ActionRunner;
class KeyPoster;
class SettingsModel;
class SystemProbes;
class WindowServices;
struct Action;

namespace platform {
class Accessibility;
class Diagnostics;
struct Services;
}

// The one door through which a recognized gesture becomes an action: the store's gates, the
// five-finger pinch and spread over the search panel or a pushed-aside desktop, choosing the
// record, restoring saved layouts, the label for the badge and haptics, and handing the record
// to the action runner. Main thread.
class GesturePerformer {
public:
    // What performing a gesture needs besides the services: the settings (the assignments, the
    // pause, the saved layouts), the system-state probes (the profile, the search panel, a
    // pushed-aside desktop), the window side, and the parts that post keys, report and run.
    struct Parts {
        const SettingsModel& settings;
        SystemProbes& probes;
        WindowServices& windows;
        KeyPoster& keys;
        ActionFeedback& feedback;
        ActionRunner& runner;
    };

    GesturePerformer(Parts parts, const platform::Services& services);
    GesturePerformer(const GesturePerformer&) = delete;
    GesturePerformer& operator=(const GesturePerformer&) = delete;

    // A recognized gesture, under its name; the observers of performed gestures hear of it.
    void perform(const Gesture& gesture, std::optional<ActionKind> systemPinch,
                 std::optional<platform::MultitouchDevice> touchingDevice, bool global);
    // A trigger by its name alone (a finger snap).
    void perform(const std::string& trigger, std::optional<ActionKind> systemPinch,
                 std::optional<platform::MultitouchDevice> touchingDevice, bool global);

    // Calls the observer with each gesture performed, as it becomes the last gesture (unless
    // gestures are paused).
    Connection observePerformed(std::function<void(const Gesture&)> observer);

    // The label reported for a record of this kind; `keys` is its key text, read.
    std::string label(const Action& action, ActionKind kind, const std::optional<KeyCombo>& keys);

    // Whether a pinch restores the desktop instead of running its action: "5-pinch-in" on the
    // desktop while it opens the launcher or search and Show Desktop has pushed the windows aside.
    static bool restoresDesktop(const SettingsModel& settings, SystemProbes& probes, const std::string& gesture,
                                const std::optional<std::string>& profile);

private:
    // `gesture` is the recognized gesture named `trigger`, if there is one.
    void performTrigger(const std::string& trigger, const Gesture* gesture, std::optional<ActionKind> systemPinch,
                        std::optional<platform::MultitouchDevice> touchingDevice, bool global);
    // A five-finger pinch or spread while the search or apps panel shows; true when handled.
    bool handledBySearchPanel(const std::string& trigger);
    void restoreLayout(const Action& action);

    Parts parts_;
    platform::Workspace& workspace_;
    // How the badges name kinds and key combinations on this desktop.
    DesktopConventions desktop_;
    platform::Accessibility& accessibility_;
    platform::Diagnostics& diagnostics_;
    Signal<const Gesture&> performed_;
};

} // namespace corvane
