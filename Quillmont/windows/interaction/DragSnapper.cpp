/*
 * Turns global mouse events into window drops: snapping to a screen edge or palette layout,
 * inserting into or swapping within the tiled layout, or resizing a tile. A press picks the
 * window, drag events first establish that it moves and then keep a preview current, and the
 * release copies the state, resets it and acts on the copies. Option-insert comes before a tile
 * swap, and a swap before edge zones and the palette, in preview and drop alike. The pointer is
 * read with y upward, while window frames have y downward, hence the conversions through toAX()
 * and Geo.
 */
#include "Quillmont/windows/interaction/DragSnapper.h"

#include "Quillmont/input/GesturePipeline.h"
#include "Quillmont/input/Multitouch.h"
#include "Quillmont/model/SettingsTable.h"
#include "Quillmont/windows/AXReader.h"
#include "Quillmont/windows/Geo.h"
#include "ZadizezIved/KeyCombo.h"
#include "platform/AXNames.h"
#include "platform/Accessibility.h"
#include "platform/Pointer.h"
#include "platform/PreferenceValue.h"
#include "platform/Preferences.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace corvane {

// A missing view is replaced by a headless one. Both preview_ and palette_ are built from
// scheduler_, so it has to be declared ahead of them in the class: members initialise in
// declaration order.
DragSnapper::DragSnapper(const platform::Services& services, WindowManager& windowManager, DragTiling& tiling,
                         GesturePipeline& pipeline, Multitouch& multitouch, Views views)
    : inputMonitoring_(services.requireInputMonitoring()),
      mouse_(services.requirePointer()),
      accessibility_(services.requireAccessibility()),
      screens_(services.requireScreens()),
      preferences_(services.requirePreferences()),
      scheduler_(services.requireScheduler()),
      windowManager_(windowManager),
      tiling_(tiling),
      pipeline_(pipeline),
      multitouch_(multitouch),
      preview_(scheduler_, views.preview ? std::move(views.preview) : std::make_unique<HeadlessSnapPreview>()),
      palette_(scheduler_, views.palette ? std::move(views.palette) : std::make_unique<HeadlessLayoutPalette>(),
               std::move(views.reduceMotion)) {}

DragSnapper::DragSnapper(const platform::Services& services, WindowManager& windowManager, GesturePipeline& pipeline,
                         Multitouch& multitouch, Views views)
    : DragSnapper(services, windowManager, windowManager, pipeline, multitouch, std::move(views)) {}

DragSnapper::~DragSnapper() { stop(); }

void DragSnapper::start() {
    // The auto-tiler leaves the windows alone while a tiled window is dragged or a swap waits.
    tiling_.setTilingHold([weak = lifetime_.weak()] {
        // The hold can outlive this object; once the owner is gone it answers false and tiling
        // goes on.
        auto owner = weak.lock();
        return owner && (*owner)->holdsTiling();
    });
    // A second start() renews the hold but adds no second monitor, which would handle each event
    // twice.
    if (monitor_) return;
    monitor_ = inputMonitoring_.addGlobalMouseMonitor(lifetime_.guard(
        [](DragSnapper& snapper, const platform::MonitoredMouseEvent& event) { snapper.handle(event); }));
}

void DragSnapper::stop() {
    if (monitor_) {
        monitor_->cancel();
        monitor_.reset();
    }
    // Runs while the hold is still set, so a waiting swap is abandoned before the auto-tiler is
    // released.
    reset();
    tiling_.setTilingHold(nullptr);
}

// Returns to the state before a press; begin(), end() and stop() all pass through here.
// startFrame_ keeps its old value and means something only while window_ is set. Drops that end()
// has already scheduled are not touched, as they carry their own copies of the window and target.
void DragSnapper::reset() {
    if (pendingSwap_) {
        // Called off before the lift: the window goes back to its tile rather than stay dropped.
        tiling_.abandonTileSwap(*pendingSwap_);
    }
    swapTimer_.invalidate();
    swapTimer_ = {};
    pendingSwap_.reset();
    window_.reset();
    moving_ = false;
    canMove_ = false;
    canResize_ = false;
    previewedTileDrop_.reset();
    tiledSourceDisplay_.reset();
    previewedSwap_.reset();
    checks_ = 0;
    zone_.reset();
    zoneScreen_.reset();
    cancelPause();
    palette_.hide();
    preview_.hide();
}

bool DragSnapper::enabled(platform::Preferences& preferences) { return settings::dragSnap.read(preferences); }

std::optional<LentoraAction> DragSnapper::zone(Point at, const std::vector<platform::Screen>& screens) {
    auto screen = Geo::screen(at, screens);
    if (!screen) return std::nullopt;
    // The full frame: menu bar and Dock included.
    const Rect& frame = screen->frame;
    // The corner height grows with the screen up to cornerLimit. The side strips are tested before
    // the top strip, so the top-left corner gives topLeft rather than maximize, and the bottom
    // edge between the strips gives nothing.
    const double corner = std::min(cornerShare * frame.height(), cornerLimit);
    auto along = [&](LentoraAction top, LentoraAction bottom, LentoraAction middle) {
        if (at.y >= frame.maxY() - corner) return top;
        if (at.y <= frame.minY() + corner) return bottom;
        return middle;
    };
    if (at.x <= frame.minX() + leftZoneWidth) {
        return along(LentoraAction::topLeft, LentoraAction::bottomLeft, LentoraAction::left);
    }
    if (at.x >= frame.maxX() - rightZoneWidth) {
        return along(LentoraAction::topRight, LentoraAction::bottomRight, LentoraAction::right);
    }
    if (at.y >= frame.maxY() - topZoneHeight) return LentoraAction::maximize;
    return std::nullopt;
}

void DragSnapper::handle(const platform::MonitoredMouseEvent& event) {
    // Either feature is enough to follow a drag: with only auto-tiling on, inserts, swaps and tile
    // resizes still work, and drag() leaves out the zones and the palette.
    if (!snappingEnabled() && !autoTilingOn()) return;
    const bool optionHeld = (event.modifierFlags & KeyCombo::maskAlternate) != 0;
    switch (event.type) {
    case platform::MonitoredEventType::leftMouseDown:
        begin();
        break;
    case platform::MonitoredEventType::leftMouseUp:
        end(optionHeld);
        break;
    case platform::MonitoredEventType::leftMouseDragged:
        drag(optionHeld);
        break;
    case platform::MonitoredEventType::flagsChanged:
        // Pressing or releasing option mid-drag switches between insert and the others at once.
        if (moving_) drag(optionHeld);
        break;
    }
}

// Finds the window under the press and decides what the drag may become. Each early return leaves
// window_ empty, which makes drag() and end() do nothing for the rest of this press.
void DragSnapper::begin() {
    reset();
    const Point at = pointer();
    const Point q = toAX(at);
    // The system takes the position as 32-bit floats.
    const Point asked{static_cast<float>(q.x), static_cast<float>(q.y)};
    auto hit = accessibility_.elementAtPosition(accessibility_.systemWideElement(), asked);
    if (!hit.ok() || !hit.value) return;
    AXReader reader(accessibility_);
    std::optional<platform::AXElement> element = reader.string(*hit.value, platform::AXAttribute::role) ==
                                                         platform::AXRole::window
                                                     ? hit.value
                                                     : reader.element(*hit.value, platform::AXAttribute::window);
    if (!element) return;
    // Dialogs, sheets, panels and palettes are never snapped.
    if (reader.string(*element, platform::AXAttribute::subrole) != platform::AXSubrole::standardWindow) return;
    LentoraWindow window{*element};
    auto frame = window.frame(accessibility_);
    if (!frame) return;

    // In accessibility coordinates minY is the top edge: a press at y 110 on a window starting at
    // y 100 is 10 points into it.
    canMove_ = q.y - frame->minY() < titleAreaHeight;
    // Distance to the nearest of the four edges. For a frame spanning x 100 to 500 and y 100 to
    // 400, a press at (498, 250) gives min(150, 150, 2, 398) = 2. The x needs no conversion, so
    // at.x serves here.
    const double edge = std::min({std::abs(q.y - frame->maxY()), std::abs(q.y - frame->minY()),
                                  std::abs(at.x - frame->maxX()), std::abs(at.x - frame->minX())});
    canResize_ = edge <= resizeBand && autoTilingOn();
    if (!canMove_ && !canResize_) return;
    window_ = window;
    startFrame_ = *frame;
    // Remembered from the press, because the drag itself may change the tiling; it decides later
    // between a swap and a plain float.
    tiledSourceDisplay_ = tiling_.tiledDisplay(window);
}

// Compares the window's present frame with the one at the press and returns true once, when the
// drag first counts as a move. Needs window_ to be set, which drag() checks first.
bool DragSnapper::testMove() {
    // A press that has not turned into a move after this many events shows nothing more.
    if (!canMove_ || checks_ >= maximumChecks) return false;
    auto frame = window_->frame(accessibility_);
    if (!frame) return false;
    ++checks_;
    // Pulling the left edge changes minX as well as the width, so the position alone cannot tell a
    // move from a resize.
    const bool sameSize = std::abs(frame->width() - startFrame_.width()) < moveTolerance &&
                          std::abs(frame->height() - startFrame_.height()) < moveTolerance;
    const bool moved = std::abs(frame->minX() - startFrame_.minX()) > moveTolerance ||
                       std::abs(frame->minY() - startFrame_.minY()) > moveTolerance;
    // A window whose size changes is being resized, never moved.
    if (!sameSize || !moved) return false;
    moving_ = true;
    // The press that began the drag brought the window to the front: no choice of it.
    tiling_.beginDrag(*window_);
    // A tiled window is not floated yet: it may still be swapped or reinserted, and end() floats
    // it only when neither happens.
    if (!tiledSourceDisplay_) {
        windowManager_.floatWindow(*window_);
        // A window still on its snapped cell gets its size from before the snap back.
        tiling_.unsnapForDrag(*window_, *frame, toAX(pointer()));
    }
    return true;
}

void DragSnapper::drag(bool optionHeld) {
    if (!window_) return;
    if (!moving_ && !testMove()) return;
    const Point at = pointer();
    if (optionHeld && autoTilingOn()) {
        // While option is held over a tiled setup, neither swap, zone nor palette counts.
        previewInsert(at);
        return;
    }
    // Option was released, so the insert preview goes before the other modes are tried; otherwise
    // end() could still see an outdated drop.
    if (previewedTileDrop_) {
        previewedTileDrop_.reset();
        preview_.hide();
    }
    if (tiledSourceDisplay_ && previewSwap(at)) return;
    if (previewedSwap_) {
        // No swap tile under the pointer any more.
        previewedSwap_.reset();
        preview_.hide();
    }
    if (snappingEnabled()) previewZoneOrPalette(at);
}

bool DragSnapper::previewInsert(Point at) {
    cancelPause();
    palette_.hide();
    // Set when a zone or swap was showing until now. Without it, finding no drop here would leave
    // that preview on the screen.
    const bool changed = zone_.has_value() || previewedSwap_.has_value();
    zone_.reset();
    zoneScreen_.reset();
    previewedSwap_.reset();
    const auto old = std::exchange(previewedTileDrop_, tiling_.tileDrop(at, *window_));
    if (previewedTileDrop_) {
        if (old && old->frame == previewedTileDrop_->frame && !changed) return true;
        preview_.show(Geo::toCocoa(previewedTileDrop_->frame, screens()));
    } else if (old || changed) {
        preview_.hide();
    }
    return true;
}

// Returns true when a swap tile lies under the pointer, which keeps drag() from trying zones. The
// zone is cleared without hiding the preview, because the preview is then reused for the tile.
bool DragSnapper::previewSwap(Point at) {
    auto target = tiling_.tileSwapTarget(at, *tiledSourceDisplay_);
    if (!target) return false;
    cancelPause();
    palette_.hide();
    zone_.reset();
    zoneScreen_.reset();
    if (!previewedSwap_ || previewedSwap_->frame != target->frame) {
        // Over the window's own tile nothing is shown; an unreadable number counts as another's.
        auto number = AXReader(accessibility_).windowNumber(window_->el);
        if (number && *number == target->windowID) {
            preview_.hide();
        } else {
            preview_.show(Geo::toCocoa(target->frame, screens()));
        }
    }
    // Kept even over the window's own tile, so that drag() knows to hide and forget it once the
    // pointer leaves the tiles.
    previewedSwap_ = target;
    return true;
}

void DragSnapper::previewZoneOrPalette(Point at) {
    const auto list = screens();
    auto screen = Geo::screen(at, list);
    if (!screen) {
        cancelPause();
        palette_.hide();
        clearZone();
        return;
    }
    // An edge zone wins over an open palette and closes it, even when the pointer is still on the
    // panel.
    if (auto edge = zone(at, list)) {
        cancelPause();
        palette_.hide();
        updatePreview(edge, screen);
        return;
    }
    if (palette_.isPresented() && palette_.isPanelVisible()) {
        // Joining the panel with the anchor lets the pointer cross the gap between them. Opened
        // below a pointer at y 500, the panel spans 424 to 484 and the union 424 to 501, before
        // the margin is added.
        const Rect hover = palette_.panelFrame()
                               .unionWith(Rect(palette_.anchor(), Size{1, 1}))
                               .insetBy(-paletteHoverMargin, -paletteHoverMargin);
        if (hover.contains(at)) {
            // The palette stays open, also between its buttons, where the preview is hidden.
            updatePreview(palette_.selection(at), screen);
            return;
        }
    }
    palette_.hide();
    clearZone();
    // Distance is measured from where the wait began, not from the last event: small jitter keeps
    // the timer running, while a slow creep adds up and restarts it.
    if (pausePoint_ && std::hypot(at.x - pausePoint_->x, at.y - pausePoint_->y) < pauseRadius) return;
    schedulePause(at);
}

void DragSnapper::schedulePause(Point at) {
    cancelPause();
    pausePoint_ = at;
    // Drag events come only while the pointer moves, so a pointer at rest lets this run.
    pause_ = scheduler_.after(pauseDelay, lifetime_.guard([](DragSnapper& snapper) {
        // Checked again when the delay is over, since the drag may have ended by then.
        if (!snapper.moving_ || !(snapper.mouse_.pressedButtons() & platform::Pointer::leftButton)) return;
        snapper.cancelPause();
        const Point now = snapper.pointer();
        const auto list = snapper.screens();
        if (zone(now, list)) return;
        // Opens where the pointer is now, which may be slightly off the point the wait began at,
        // and within the visible frame.
        if (auto screen = Geo::screen(now, list)) snapper.palette_.show(now, screen->visibleFrame);
    }));
}

void DragSnapper::cancelPause() {
    pause_.cancel();
    pause_ = {};
    // With an old point left behind, previewZoneOrPalette() would take a wait to be running and
    // schedule none near it.
    pausePoint_.reset();
}

void DragSnapper::updatePreview(std::optional<LentoraAction> zone, const std::optional<platform::Screen>& screen) {
    // An unchanged zone on the same screen leaves the panel alone.
    if (zone == zone_ && screen == zoneScreen_) return;
    zone_ = zone;
    zoneScreen_ = screen;
    // Between palette buttons the zone is empty but the screen stays recorded, which is why
    // clearZone() looks at both.
    if (!zone || !screen) {
        preview_.hide();
        return;
    }
    const auto list = screens();
    // Exactly the cell the drop makes: the visible frame's cell without a gap.
    auto cell = windowManager_.target(*zone, Geo::toAX(screen->visibleFrame, list), std::nullopt, 0.0);
    if (!cell) {
        preview_.hide();
        return;
    }
    preview_.show(Geo::toCocoa(*cell, list));
}

void DragSnapper::clearZone() {
    // Leaves the preview alone when no zone was recorded, so repeated drag events do not hide it
    // over and over.
    if (!zone_ && !zoneScreen_) return;
    zone_.reset();
    zoneScreen_.reset();
    preview_.hide();
}

// Copies everything it needs, then calls reset(), then acts. The order matters: reset() empties
// the fields read here, and a swap has to be registered afterwards or reset() would abandon it.
void DragSnapper::end(bool optionHeld) {
    const Point at = pointer();
    const auto window = window_;
    const bool wasMoving = moving_;
    const bool couldResize = canResize_;
    const Rect from = startFrame_;
    const auto drop = previewedTileDrop_;
    const auto tiled = tiledSourceDisplay_;
    const bool insert = optionHeld && autoTilingOn();
    const auto list = screens();
    // Looked up again at the release point instead of trusting previewedSwap_, which dates from
    // the last drag event.
    const auto swap = tiled ? tiling_.tileSwapTarget(at, *tiled) : std::nullopt;
    // Taken before reset() closes the palette.
    auto action = zone(at, list);
    if (!action) action = palette_.selection(at);
    const auto screen = Geo::screen(at, list);
    reset();
    if (!window) return;

    if (!wasMoving) {
        if (couldResize) {
            // The release ended no move, so it may have ended a resize; the tiling gets the frame
            // from the press to compare with.
            scheduler_.after(dropDelay, lifetime_.guard([window = *window, from](DragSnapper& snapper) {
                snapper.tiling_.resizeTiledWindow(window, from);
            }));
        }
        return;
    }
    if (insert) {
        // No snap while option is held.
        if (drop && Geo::toCocoa(drop->frame, list).contains(at)) {
            // Auto-tiling may be switched off during the delay, so it is asked again. A window on
            // another screen is placed on the drop's frame before it joins that screen's tiling.
            scheduler_.after(dropDelay, lifetime_.guard([window = *window, drop = *drop](DragSnapper& snapper) {
                if (!snapper.autoTilingOn()) return;
                auto& manager = snapper.windowManager_;
                if (window.screen(snapper.accessibility_, snapper.screens_) != drop.screen) {
                    manager.place(window, drop.frame);
                }
                manager.joinTiling(window, drop.screen, drop.index);
            }));
        } else if (tiled) {
            tiling_.finishFloatingDrag(*window);
        }
        return;
    }
    if (swap) {
        finishSwapAfterLift(*swap, *window);
        return;
    }
    // A tiled window dragged away from its tiles floats now.
    if (tiled) tiling_.finishFloatingDrag(*window);
    if (snappingEnabled() && action) {
        // Both conditions are checked again after the delay. The gap of 0.0 matches the one in
        // updatePreview(), so the window lands on the previewed cell.
        scheduler_.after(dropDelay, lifetime_.guard([window = *window, action = *action, screen](DragSnapper& snapper) {
            if (!snapper.snappingEnabled() || !snapper.windowManager_.isActive()) return;
            snapper.windowManager_.snap(window, action, screen, 0.0);
        }));
    }
}

// Polls until no finger counts as touching and no mouse button is down, then commits. pendingSwap_
// marks the wait, letting reset() call it off.
void DragSnapper::finishSwapAfterLift(const DragTiling::TileSwapTarget& target, const LentoraWindow& window) {
    swapTimer_.invalidate();
    pendingSwap_ = target;
    // No time limit: the next press ends the wait without a swap.
    swapTimer_ = scheduler_.every(liftCheckInterval, lifetime_.guard([target, window](DragSnapper& snapper) {
        if (snapper.fingerTouches() || snapper.mouse_.pressedButtons() != 0) return;
        snapper.swapTimer_.invalidate();
        snapper.swapTimer_ = {};
        // Cleared before the commit, so a later reset() does not abandon a swap already carried
        // out.
        snapper.pendingSwap_.reset();
        snapper.tiling_.commitTileSwap(target, window);
    }));
}

// Without a lookup function no device can be recognised as built in, so any touching trackpad
// counts, even if the ignore setting is on.
bool DragSnapper::fingerTouches() {
    // Looked up before the lock; the lookup itself is called under it.
    const Multitouch::BuiltInFunction* builtIn = multitouch_.builtIn();
    auto state = pipeline_.lock();
    for (MultitouchDevice device : state->touchingTrackpads) {
        // The built-in trackpad does not count while the system ignores it.
        const bool ignored = state->ignoreBuiltInTrackpad && builtIn && (*builtIn)(device);
        if (!ignored) return true;
    }
    return false;
}

bool DragSnapper::autoTilingOn() const { return windowManager_.autoTiling().isOn(); }

std::vector<platform::Screen> DragSnapper::screens() const { return screens_.screens(); }

Point DragSnapper::pointer() const { return mouse_.location(); }

// Flips y around the height of the first listed screen: at 900 points high, y 850 becomes 50. With
// no screens the height is 0 and y is merely negated.
Point DragSnapper::toAX(Point at) const {
    const auto list = screens();
    const double height = list.empty() ? 0 : list.front().frame.height();
    return {at.x, height - at.y};
}

} // namespace corvane
