#pragma once

#include "platform/Defaults.h"

namespace platform {
class Preferences;
}

// The built-in window manager's standing: whether it is active, and where its own settings live.
class LentoraIntegration {
public:
    // The bundle identifier of the stand-alone Lentora application, which is also the name of
    // the settings suite the two share.
    static constexpr const char* bundleIdentifier = "app.lentora.Lentora";

    // True while the built-in window manager runs: it is enabled, the program is trusted for
    // Accessibility and the stand-alone application is not running. False at start. Main thread.
    static bool active() { return active_; }
    // Only the integration switch's refresh sets it.
    static void setActive(bool active) { active_ = active; }

    // The window manager's settings: the suite named after the stand-alone application, or the
    // standard user defaults when the suite cannot be opened.
    static platform::Defaults preferences(platform::Preferences& preferences);

private:
    static inline bool active_ = false;
};
