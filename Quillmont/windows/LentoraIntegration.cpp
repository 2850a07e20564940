#include "Quillmont/windows/LentoraIntegration.h"

#include "Quillmont/windows/Hotkeys.h"
#include "Quillmont/windows/WindowManager.h"
#include "platform/Accessibility.h"
#include "platform/Preferences.h"
#include "platform/Services.h"
#include "platform/Workspace.h"

namespace corvane {

void LentoraIntegration::refresh(bool enabled, const AutoTilingOptions& autoTile,
                                 platform::Accessibility& accessibility, platform::Workspace& workspace,
                                 WindowManager& windowManager, Hotkeys& hotkeys) {
    bool nowActive = enabled && accessibility.isTrusted() &&
                     workspace.applicationsWithBundleIdentifier(bundleIdentifier).empty();
    bool wasActive = active_;
    active_ = nowActive;
    if (nowActive && !wasActive) {
        hotkeys.registerAll();
    } else if (!nowActive && wasActive) {
        windowManager.exitFocusMode();
        hotkeys.unregisterAll();
        // Drag snapping's mouse monitor is removed here once drag snapping exists.
    }
    // While active (switched on now or staying on), drag snapping's mouse monitor is started here
    // on every refresh once it exists: it installs itself once and retries when the system gave
    // none.
    // Called on every tick, so the auto-tiler gets its options (and its pass) each time.
    windowManager.configureAutoTiling(nowActive ? autoTile : offOptions());
}

void LentoraIntegration::refresh(bool enabled, const AutoTilingOptions& autoTile) {
    const auto& services = platform::Services::installed();
    refresh(enabled, autoTile, services.requireAccessibility(), services.requireWorkspace(), WindowManager::shared(),
            Hotkeys::shared());
}

platform::Defaults LentoraIntegration::preferences(platform::Preferences& preferences) {
    if (auto suite = preferences.suite(bundleIdentifier)) return *suite;
    return preferences.standard();
}

} // namespace corvane
