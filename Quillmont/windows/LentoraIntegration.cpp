#include "Quillmont/windows/LentoraIntegration.h"

#include "Quillmont/windows/WindowManager.h"
#include "platform/Accessibility.h"
#include "platform/Preferences.h"
#include "platform/Services.h"
#include "platform/Workspace.h"

namespace corvane {

void LentoraIntegration::refresh(bool enabled, const AutoTilingOptions& autoTile,
                                 platform::Accessibility& accessibility, platform::Workspace& workspace,
                                 WindowManager& windowManager) {
    bool nowActive = enabled && accessibility.isTrusted() &&
                     workspace.applicationsWithBundleIdentifier(bundleIdentifier).empty();
    active_ = nowActive;
    // Called on every tick, so the auto-tiler gets its options (and its pass) each time.
    windowManager.configureAutoTiling(nowActive ? autoTile : offOptions());
}

void LentoraIntegration::refresh(bool enabled, const AutoTilingOptions& autoTile) {
    const auto& services = platform::Services::installed();
    refresh(enabled, autoTile, services.requireAccessibility(), services.requireWorkspace(), WindowManager::shared());
}

platform::Defaults LentoraIntegration::preferences(platform::Preferences& preferences) {
    if (auto suite = preferences.suite(bundleIdentifier)) return *suite;
    return preferences.standard();
}

} // namespace corvane
