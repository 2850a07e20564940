#pragma once

#include "Quillmont/windows/DragSnapping.h"
#include "Quillmont/windows/DragTiling.h"
#include "Quillmont/windows/LentoraAction.h"
#include "Quillmont/windows/LentoraWindow.h"
#include "Quillmont/windows/WindowManager.h"
#include "Quillmont/windows/interaction/DragLayoutPalette.h"
#include "Quillmont/windows/interaction/SnapPanels.h"
#include "Quillmont/windows/interaction/SnapPreview.h"
#include "ZadizezIved/Geometry.h"
#include "ZadizezIved/Lifetime.h"
#include "ZadizezIved/Units.h"
#include "platform/InputMonitoring.h"
#include "platform/Scheduler.h"
#include "platform/Screens.h"
#include "platform/Services.h"
#include "platform/Subscription.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace corvane {

class GesturePipeline;
class Multitouch;

namespace platform {
class Accessibility;
class Pointer;
class Preferences;
}

// Drag snapping: while the built-in window manager is active, a global mouse monitor follows
// every press, drag and release of the left button on other applications' windows and turns a
// drag into one of five outcomes:
//
// - edge snapping: the pointer reaches a screen edge or corner; the preview shows the half,
//   quarter or full-screen cell, and the release snaps the window there;
// - the layout palette: the pointer rests for half a second away from the edges; the palette of
//   seven layouts opens under it, and releasing over one of them snaps the window to it;
// - tile swap (auto-tiling on): a tiled window dragged over another tile swaps places with it
//   once the button is up and no finger rests on a trackpad;
// - tile insert (auto-tiling on, option held): the window joins the tiled display under the
//   pointer at the previewed cell;
// - tile resize (auto-tiling on): a press near a tiled window's edge that resizes it re-divides
//   the layout on release.
//
// The snapper never moves a window itself: it decides, shows the preview and the palette, and
// calls the window manager. Its previews change in this order of precedence: insert, swap tile,
// edge zone, palette hover, palette wait. Work after a release waits 0.06 s so that the
// application finishes the drag first. Main thread only; the gesture pipeline's touching
// trackpads are read under recognizerLock.
class DragSnapper : public DragSnapping {
public:
    // A press less than this far below a window's top edge may move it.
    static constexpr Points titleAreaHeight = 60;
    // A press within this distance of a window edge may resize a tiled window.
    static constexpr Points resizeBand = 12;
    // Drag events the move test looks at in one press, at most.
    static constexpr int maximumChecks = 30;
    // A window moves when its origin changed by more than this and its size by less.
    static constexpr Points moveTolerance = 2;
    // The edge zones: the left edge, the right edge and the top edge, in points from the edge.
    static constexpr Points leftZoneWidth = 5;
    static constexpr Points rightZoneWidth = 6;
    static constexpr Points topZoneHeight = 6;
    // A corner zone's height: this share of the screen's height, at most cornerLimit points.
    static constexpr double cornerShare = 0.2;
    static constexpr Points cornerLimit = 140;
    // Moves after a release wait this long; a swap looks for lift-off this often.
    static constexpr Seconds dropDelay = 0.06;
    static constexpr Seconds liftCheckInterval = 0.06;
    // The palette opens when the pointer has stayed within pauseRadius of one spot this long.
    static constexpr Seconds pauseDelay = 0.5;
    static constexpr Points pauseRadius = 5;
    // The open palette keeps its hover area this far around its panel and its anchor.
    static constexpr Points paletteHoverMargin = 16;
    // The event mask of the monitor: left mouse down, up and dragged, and flags changed.
    static constexpr std::uint64_t eventMask = 0x1046;

    // Where the preview and the palette are drawn (headless ones when left out), and whether
    // the user asked for reduced motion (the palette then opens without sliding).
    struct Views {
        std::unique_ptr<SnapPreviewView> preview;
        std::unique_ptr<LayoutPaletteView> palette;
        DragLayoutPalette::ReduceMotion reduceMotion;
    };

    DragSnapper(const platform::Services& services, WindowManager& windowManager, DragTiling& tiling,
                GesturePipeline& pipeline, Multitouch& multitouch, Views views = {});
    // Over the window manager's own tiled layouts.
    DragSnapper(const platform::Services& services, WindowManager& windowManager, GesturePipeline& pipeline,
                Multitouch& multitouch, Views views = {});
    ~DragSnapper() override;
    DragSnapper(const DragSnapper&) = delete;
    DragSnapper& operator=(const DragSnapper&) = delete;

    // Installs the global monitor unless one is installed (the integration switch, while the
    // window manager is active); a monitor the system refuses is tried again at the next call.
    // The auto-tiler is held while holdsTiling() from then on until stop().
    void start() override;
    // Removes the monitor and ends the current press (the window manager became inactive).
    void stop() override;
    // Ends whatever the current press shows: previews, palette, pending palette and swap wait.
    // Also called when the user switches "dragSnap" off.
    void reset();
    bool isMonitoring() const { return monitor_.has_value(); }

    // The user's switch for edge snapping and the palette: "dragSnap" of the window manager's
    // settings when it is a Boolean, else true. Read afresh at every use.
    static bool enabled(platform::Preferences& preferences);
    // The edge zone under a point (screen coordinates) of the screens; none away from the edges
    // and along the bottom edge.
    static std::optional<LentoraAction> zone(Point at, const std::vector<platform::Screen>& screens);

    // Whether the auto-tiler must leave the windows alone: a tiled window is being dragged, or a
    // swap waits for lift-off.
    bool holdsTiling() const { return (moving_ && tiledSourceDisplay_) || static_cast<bool>(swapTimer_); }

    // The state of the current press.
    bool isArmed() const { return window_.has_value(); }
    bool isMoving() const { return moving_; }
    bool canMove() const { return canMove_; }
    bool canResize() const { return canResize_; }
    std::optional<LentoraAction> previewedZone() const { return zone_; }
    const std::optional<DragTiling::TileDrop>& previewedTileDrop() const { return previewedTileDrop_; }
    const std::optional<DragTiling::TileSwapTarget>& previewedSwap() const { return previewedSwap_; }
    bool waitsForLift() const { return static_cast<bool>(swapTimer_); }
    SnapPreview& preview() { return preview_; }
    DragLayoutPalette& palette() { return palette_; }

private:
    void handle(const platform::MonitoredMouseEvent& event);
    // The three phases of a press.
    void begin();
    void drag(bool optionHeld);
    void end(bool optionHeld);

    // The move test of one drag event; true once the window moves.
    bool testMove();
    // Previews of the tiled setups; true when one of them took the event.
    bool previewInsert(Point at);
    bool previewSwap(Point at);
    void previewZoneOrPalette(Point at);
    void cancelPause();
    void schedulePause(Point at);
    void updatePreview(std::optional<LentoraAction> zone, const std::optional<platform::Screen>& screen);
    void clearZone();
    void finishSwapAfterLift(const DragTiling::TileSwapTarget& target, const LentoraWindow& window);
    // Whether a finger rests on a trackpad that counts (under recognizerLock).
    bool fingerTouches();

    bool autoTilingOn() const;
    bool snappingEnabled() const { return enabled(preferences_); }
    std::vector<platform::Screen> screens() const;
    // The pointer now, in screen coordinates, and its Accessibility form.
    Point pointer() const;
    Point toAX(Point at) const;

    platform::InputMonitoring& inputMonitoring_;
    platform::Pointer& mouse_;
    platform::Accessibility& accessibility_;
    platform::Screens& screens_;
    platform::Preferences& preferences_;
    platform::Scheduler& scheduler_;
    WindowManager& windowManager_;
    DragTiling& tiling_;
    GesturePipeline& pipeline_;
    Multitouch& multitouch_;

    std::optional<platform::Subscription> monitor_;
    std::optional<LentoraWindow> window_;
    Rect startFrame_;
    bool moving_ = false;
    bool canMove_ = false;
    bool canResize_ = false;
    std::optional<DragTiling::TileDrop> previewedTileDrop_;
    std::optional<std::uint32_t> tiledSourceDisplay_;
    std::optional<DragTiling::TileSwapTarget> previewedSwap_;
    platform::Timer swapTimer_;
    // The swap that waits for lift-off, while swapTimer_ runs.
    std::optional<DragTiling::TileSwapTarget> pendingSwap_;
    int checks_ = 0;
    std::optional<LentoraAction> zone_;
    std::optional<platform::Screen> zoneScreen_;
    SnapPreview preview_;
    DragLayoutPalette palette_;
    platform::WorkItem pause_;
    std::optional<Point> pausePoint_;
    Lifetime<DragSnapper> lifetime_{*this};
};

} // namespace corvane
