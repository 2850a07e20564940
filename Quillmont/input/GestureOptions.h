#pragma once

#include "Quillmont/model/ActionKind.h"
#include "Quillmont/model/StoreFields.h"
#include "ZadizezIved/GestureNameSet.h"
#include "ZadizezIved/Recognizer.h"

#include <functional>
#include <map>
#include <optional>
#include <string>

namespace corvane {

class GesturePipeline;
class SettingsModel;
class WindowPlacementPreview;

namespace platform {
class Accessibility;
class EventServices;
class SystemInfo;
}

// Derives the recognizers' option sets for one profile from the store's assignments and
// publishes them in the gesture pipeline, from where the frame callback copies them into every
// recognizer before each frame. The application delegate calls refresh() at launch, after a
// change of a store field the sets are derived from (storeFields), when another application
// becomes active, and, after any other store change and from its maintenance tick, when the
// frontmost application's profile or desktop-restore flag differs from the cached values.
// Main thread.
class GestureOptions {
public:
    // What the derivation reads besides the store; the delegate supplies its own.
    struct Sources {
        SettingsModel& store;
        GesturePipeline& pipeline;
        WindowPlacementPreview& preview;
        platform::SystemInfo& system;
        platform::Accessibility& accessibility;
        platform::EventServices& events;
        // Whether synthetic Dock swipes work on this system (the Dock pinch's probe).
        std::function<bool()> dockPinchProbeSucceeded;
    };

    // Everything refresh() publishes, derived without the lock.
    struct Sets {
        // The recognizers' action sets, edge and palm detection and whether continuous Dock
        // pinches may run; the pinch sets and the swipe distance are published on their own.
        Recognizer::Options recognizer;
        // Pinch name → the kind it serves, for the pinches assigned to show the apps, search
        // or show the desktop.
        std::map<std::string, ActionKind, std::less<>> pinchTable;
        bool previewEnabled = true;
    };

    // The first Dock-swipe capable system.
    static constexpr int continuousDockPinchMajorVersion = 27;
    // The store's fields the sets are derived from: the assignments (profiles among them) and the
    // recognition settings. A change of any other field leaves them as they are.
    static constexpr StoreFields storeFields{StoreField::actions, StoreField::showQuadrantWindowPreview,
                                             StoreField::animateSystemPinches, StoreField::palmDetection,
                                             StoreField::edgeDetection};

    explicit GestureOptions(Sources sources);

    // Derives the option sets for `profile` (none: the desktop) and publishes them. When the
    // profile differs from the one loaded, every single tap a recognizer holds back is
    // cancelled. `restoresDesktop`: the five-finger pinch in restores the desktop in this profile.
    void refresh(const std::optional<std::string>& profile, bool restoresDesktop);

    // The arguments of the last refresh().
    const std::optional<std::string>& cachedGestureProfileID() const { return cachedGestureProfileID_; }
    bool cachedDesktopRestore() const { return cachedDesktopRestore_; }

    // The derivation alone (reads the store, takes no lock).
    Sets derive(const std::optional<std::string>& profile, bool restoresDesktop) const;

private:
    bool continuousDockPinchesAllowed() const;

    Sources sources_;
    std::optional<std::string> cachedGestureProfileID_;
    bool cachedDesktopRestore_ = false;
};

} // namespace corvane
