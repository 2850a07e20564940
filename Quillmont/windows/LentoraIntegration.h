#pragma once

#include "Quillmont/model/AutoTilingOptions.h"
#include "platform/Workspace.h"

#include <vector>

namespace corvane {

class Hotkeys;
class WindowManager;

namespace platform {
class Accessibility;
}

// The built-in window manager's standing: whether it is active, and where its own settings live.
class LentoraIntegration {
public:
    // The bundle identifier of the stand-alone Lentora application, which is also the name of
    // the settings suite the two share (settings::File::lentora).
    static constexpr const char* bundleIdentifier = "app.lentora.Lentora";

    // The integration switch, run at launch, on every maintenance tick, after the menu's
    // auto-tiling toggles and (with `enabled` false) at termination: the built-in window
    // manager is active exactly while `enabled`, trusted and without a running stand-alone
    // application. Switching on registers the hot keys; switching off leaves focus mode,
    // unregisters them and stops the window manager's drag snapper, which runs (its mouse monitor
    // installed once) on every call while active. The window manager's isActive() is set first; it then
    // gets `autoTile` while active, offOptions() otherwise. Main thread.
    static void refresh(bool enabled, const AutoTilingOptions& autoTile, platform::Accessibility& accessibility,
                        platform::Workspace& workspace, WindowManager& windowManager, Hotkeys& hotkeys);
    // The same with whether the stand-alone application runs, as the caller found out (from a
    // listing of the running applications it took once).
    static void refresh(bool enabled, const AutoTilingOptions& autoTile, platform::Accessibility& accessibility,
                        bool standaloneRunning, WindowManager& windowManager, Hotkeys& hotkeys);
    // Whether the stand-alone application is among the running ones.
    static bool standaloneRuns(const std::vector<platform::RunningApplication>& running);

    // Auto-tiling switched off, as the window manager gets it while inactive.
    static AutoTilingOptions offOptions() { return AutoTilingOptions{}; }
};

} // namespace corvane
