#include "Quillmont/windows/LentoraIntegration.h"

#include "Quillmont/model/SettingsTable.h"
#include "Quillmont/windows/Hotkeys.h"
#include "Quillmont/windows/WindowManager.h"
#include "platform/Accessibility.h"
#include "platform/Workspace.h"

#include <algorithm>

namespace corvane {

static_assert(settings::lentoraSuiteName == LentoraIntegration::bundleIdentifier);

void LentoraIntegration::refresh(bool enabled, const AutoTilingOptions& autoTile,
                                 platform::Accessibility& accessibility, platform::Workspace& workspace,
                                 WindowManager& windowManager, Hotkeys& hotkeys) {
    // The applications are listed only when the answer matters.
    bool standaloneRunning = enabled && accessibility.isTrusted() &&
                             !workspace.applicationsWithBundleIdentifier(bundleIdentifier).empty();
    refresh(enabled, autoTile, accessibility, standaloneRunning, windowManager, hotkeys);
}

bool LentoraIntegration::standaloneRuns(const std::vector<platform::RunningApplication>& running) {
    return std::any_of(running.begin(), running.end(), [](const platform::RunningApplication& application) {
        return application.bundleIdentifier == bundleIdentifier;
    });
}

void LentoraIntegration::refresh(bool enabled, const AutoTilingOptions& autoTile,
                                 platform::Accessibility& accessibility, bool standaloneRunning,
                                 WindowManager& windowManager, Hotkeys& hotkeys) {
    bool nowActive = enabled && !standaloneRunning && accessibility.isTrusted();
    bool wasActive = windowManager.isActive();
    windowManager.setActive(nowActive);
    if (nowActive && !wasActive) {
        hotkeys.registerAll();
    } else if (!nowActive && wasActive) {
        windowManager.exitFocusMode();
        hotkeys.unregisterAll();
        if (auto* snapper = windowManager.dragSnapper()) snapper->stop();
    }
    // While active (switched on now or staying on): the snapper installs its mouse monitor once
    // and asks again while the system gives none.
    if (nowActive) {
        if (auto* snapper = windowManager.dragSnapper()) snapper->start();
    }
    // Called on every tick, so the auto-tiler gets its options (and its pass) each time.
    windowManager.configureAutoTiling(nowActive ? autoTile : offOptions());
}

} // namespace corvane
