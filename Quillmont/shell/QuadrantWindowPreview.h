#pragma once

#include "Quillmont/actions/SystemProbes.h"
#include "Quillmont/input/WindowPlacementPreview.h"
#include "Quillmont/windows/interaction/SnapPreview.h"
#include "ZadizezIved/Geometry.h"
#include "ZadizezIved/Units.h"
#include "platform/Scheduler.h"
#include "platform/Screens.h"
#include "platform/Workspace.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace corvane {

namespace platform {
class Accessibility;
class Pointer;
class Preferences;
struct Services;
}

// QuadrantWindowPreview is what the settings call the "Window Placement Preview".
//
// While three fingers rest and the gesture they would fire is assigned one of the window manager's
// placement shortcuts, a translucent rectangle in the accent colour shows where the focused window
// will land. It is the same preview as drag snapping's (SnapPreview: growing in over 0.16 s,
// sliding to each new place, fading out over 0.12 s), on its own panel; this class decides where it
// goes. It shows only while the built-in window manager is active or the stand-alone one runs,
// which would carry the shortcut out. Every delay runs on the scheduler. Main thread.
class QuadrantWindowPreview final : public WindowPlacementPreview {
public:
    static constexpr Seconds showDuration = SnapPreview::showDuration;
    static constexpr Seconds hideDuration = SnapPreview::hideDuration;

    // The view must outlive the preview.
    QuadrantWindowPreview(const platform::Services& services, SnapPreviewView& view);
    QuadrantWindowPreview(const QuadrantWindowPreview&) = delete;
    QuadrantWindowPreview& operator=(const QuadrantWindowPreview&) = delete;

    void update(const std::optional<Gesture>& gesture, Store& store) override;
    void hide() override;
    std::optional<Placement> placement(const std::optional<Action>& action) const override;

    // The placement an action's shortcut stands for: its `keys` compared, as parsed key combos,
    // with the window manager's placement shortcuts; none without keys or for any other combo.
    static std::optional<Placement> placementFor(const std::optional<Action>& action);
    // Where a placement puts a window on a screen (screen coordinates), with `gap` around and
    // between the cells; `window` is the window's frame, for centring. Quarters, halves and the
    // centred frame are made integral, so the gaps round outward; none for quarters and halves
    // when the visible frame is too small for the gaps.
    static std::optional<Rect> frame(const Placement& placement, const platform::Screen& screen,
                                     const std::optional<Rect>& window, double gap);
    // The rectangle shown or fading in; none while hidden or fading out.
    const std::optional<Rect>& targetFrame() const { return targetFrame_; }
    // Raised by every new target and by every hide of a shown preview.
    std::int64_t generation() const { return static_cast<std::int64_t>(panel_.generation()); }

private:
    void show(const Rect& rect);
    // The focused (else main) window of the application, in screen coordinates.
    std::optional<Rect> focusedWindowFrame(const platform::RunningApplication& application);
    // The screen showing most of the window, else the one under the pointer, else the main one.
    std::optional<platform::Screen> screen(const std::optional<Rect>& window);

    platform::Scheduler& scheduler_;
    platform::Workspace& workspace_;
    platform::Accessibility& accessibility_;
    platform::Screens& screens_;
    platform::Pointer& pointer_;
    platform::Preferences& preferences_;
    SystemProbes probes_;
    std::optional<Rect> targetFrame_;
    // Starts afresh only from a panel off the screen; one still fading out glides back.
    SnapPreview panel_;
};

} // namespace corvane
