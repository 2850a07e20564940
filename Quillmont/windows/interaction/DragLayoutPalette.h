#pragma once

#include "Quillmont/windows/LentoraAction.h"
#include "Quillmont/windows/interaction/LayoutPanelContent.h"
#include "Quillmont/windows/interaction/SnapPanels.h"
#include "Quillmont/windows/interaction/Timeline.h"
#include "ZadizezIved/Geometry.h"
#include "ZadizezIved/Units.h"
#include "platform/Scheduler.h"

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>

namespace corvane {

// The palette of seven layouts that opens under the pointer when the user pauses during a drag.
// It never takes the mouse: drag snapping hit-tests its buttons with selection(at:), which also
// highlights the button under the pointer. Opening it slides it 8 points away from the pointer
// while it fades in, unless the user asked for reduced motion. Until given a view of its own it
// shows on a headless one. Main thread.
class DragLayoutPalette {
public:
    // The palette's layouts, left to right.
    static constexpr std::array<LentoraAction, 7> actions = {
        LentoraAction::left,        LentoraAction::topLeft,  LentoraAction::bottomLeft, LentoraAction::maximize,
        LentoraAction::bottomRight, LentoraAction::topRight, LentoraAction::right,
    };
    static constexpr Size panelSize{430, 60};
    static constexpr Size buttonSize = LayoutPanelContent::buttonSize;
    // Buttons sit 2 points apart, 6 points from the sides and 5 from the top and bottom.
    static constexpr Points buttonStride = 60;
    static constexpr Points sideMargin = 6;
    static constexpr Points bottomMargin = 5;
    // The palette keeps this far inside the visible frame, and this far from the pointer.
    static constexpr Points screenMargin = 8;
    static constexpr Points pointerGap = 16;
    static constexpr Seconds revealDuration = 0.17;
    static constexpr Points revealOffset = 8;

    // Whether the user asked for reduced motion, read at each opening.
    using ReduceMotion = std::function<bool()>;

    explicit DragLayoutPalette(platform::Scheduler& scheduler,
                               std::unique_ptr<LayoutPaletteView> view = std::make_unique<HeadlessLayoutPalette>(),
                               ReduceMotion reduceMotion = {});
    DragLayoutPalette(const DragLayoutPalette&) = delete;
    DragLayoutPalette& operator=(const DragLayoutPalette&) = delete;

    // Opens the palette at the pointer, inside the visible frame of the pointer's screen (both in
    // screen coordinates): centred under the pointer, or above it near the bottom of the frame.
    void show(Point near, const Rect& in);
    // Closes the palette and clears its highlight; nothing while it is closed.
    void hide();
    // The layout under the pointer (screen coordinates), highlighting its button; none between or
    // outside the buttons (every highlight cleared) and while the palette is not on the screen.
    std::optional<LentoraAction> selection(Point at);

    bool isPresented() const { return isPresented_; }
    // The pointer position the palette was last opened at.
    Point anchor() const { return anchor_; }
    Rect panelFrame() const { return frame_; }
    bool isPanelVisible() const { return view_->isVisible(); }
    std::optional<std::size_t> highlighted() const { return highlighted_; }
    LayoutPaletteView& view() { return *view_; }
    // Shows the palette on another view from now on; an open palette closes first.
    void setView(std::unique_ptr<LayoutPaletteView> view);
    void setReduceMotion(ReduceMotion reduceMotion) { reduceMotion_ = std::move(reduceMotion); }

    // A button's frame in the palette (origin bottom-left).
    static Rect buttonFrame(std::size_t index);
    // Where the palette opens for a pointer in a visible frame.
    static Rect placement(Point pointer, const Rect& visibleFrame);
    // Whether it opens below the pointer (else above it).
    static bool hangsBelow(Point pointer, const Rect& visibleFrame);

private:
    void highlight(std::optional<std::size_t> button);

    std::unique_ptr<LayoutPaletteView> view_;
    ReduceMotion reduceMotion_;
    Point anchor_;
    bool isPresented_ = false;
    Rect frame_{Point{}, panelSize};
    std::optional<std::size_t> highlighted_;
    Timeline reveal_;
};

} // namespace corvane
