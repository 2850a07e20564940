/*
 * Shows a live copy of a frozen window and passes input on the copy to the real one. ClickView
 * sorts presses into clicks, window drags and plain forwarding, and its callbacks lead to
 * Accessibility calls or to events posted straight to the owning process. update() places the
 * panel and, when the size differs from the captured one, runs the stream through restartStream(),
 * beginStream() and started(). Those steps are asynchronous: starting_ admits one restart at a
 * time, closed_ ends a chain still under way, and capture callbacks reach the mirror only through
 * the main queue and a weak reference.
 */
#include "Quillmont/windows/interaction/PinMirror.h"

#include "Quillmont/model/Log.h"
#include "platform/AXNames.h"
#include "platform/Accessibility.h"
#include "platform/EventServices.h"
#include "platform/Scheduler.h"
#include "platform/Screens.h"
#include "platform/Workspace.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace corvane {

namespace {

// The scale when the panel's screen does not say.
constexpr double fallbackScale = 2;

std::int32_t wheelDelta(double delta) {
    // Halves away from zero; deltas beyond the event's range are cut to it.
    double rounded = std::round(delta);
    // std::clamp would let NaN through, and casting it to an integer is undefined.
    if (std::isnan(rounded)) return 0;
    return static_cast<std::int32_t>(std::clamp(rounded, static_cast<double>(std::numeric_limits<std::int32_t>::min()),
                                                static_cast<double>(std::numeric_limits<std::int32_t>::max())));
}

} // namespace

void ClickView::mouseDown(Point point, Point pointerLocation, double boundsHeight) {
    mouseStart_ = pointerLocation;
    dragged_ = false;
    // y grows upward, so in a view 600 points high the strip is everything above y = 560.
    if (point.y > boundsHeight - stripHeight && dragStart) {
        windowStart_ = dragStart();
        // A press on the strip waits: it becomes a drag of the window or, released in place, a click.
        if (windowStart_) return;
    } else {
        // mouseUp() leaves the start position in place, so without this reset a press below the
        // strip would be handled as a drag of the earlier one.
        windowStart_.reset();
    }
    mouse(platform::MouseEventType::leftMouseDown, point);
}

void ClickView::mouseDragged(Point point, Point pointerLocation) {
    if (!windowStart_) {
        mouse(platform::MouseEventType::leftMouseDragged, point);
        return;
    }
    Size delta{pointerLocation.x - mouseStart_.x, pointerLocation.y - mouseStart_.y};
    // The two distances are added: 2 across and 1 up is still a click, 2 and 2 is a drag. Once
    // set, the flag holds until the next press, so coming back to the start does not turn the drag
    // into a click.
    if (std::abs(delta.width) + std::abs(delta.height) > dragThreshold) dragged_ = true;
    // The delta is measured from the press, not from the last event, so a dropped or late move
    // leaves no lasting error.
    if (dragged_ && onDrag) onDrag(*windowStart_, delta);
}

void ClickView::mouseUp(Point point) {
    if (!windowStart_) {
        mouse(platform::MouseEventType::leftMouseUp, point);
        return;
    }
    // The window was already moved through onDrag, and the application never got a press, so it
    // must not get a release either.
    if (dragged_) return;
    mouse(platform::MouseEventType::leftMouseDown, point);
    mouse(platform::MouseEventType::leftMouseUp, point);
}

void ClickView::scrollWheel(const ScrollInput& scroll) {
    if (onScroll) onScroll(scroll);
}

PinMirror::PinMirror(std::uint32_t id, std::int32_t pid, platform::AXElement el, const Ports& ports,
                     std::unique_ptr<MirrorPanelView> panel, std::function<void(std::uint32_t)> unpin)
    : id_(id), pid_(pid), el_(el), ports_(ports), panel_(std::move(panel)), unpin_(std::move(unpin)) {
    view_.onMouse = lifetime_.guard(
        [](PinMirror& mirror, platform::MouseEventType type, Point point) { mirror.forwardMouse(type, point); });
    view_.onScroll = lifetime_.guard(
        [](PinMirror& mirror, const ScrollInput& scroll) { mirror.forwardScroll(scroll); });
    // An empty answer, when the mirror is gone or the position cannot be read, makes ClickView
    // forward the strip press at once like any other.
    view_.dragStart = [weak = lifetime_.weak()]() -> std::optional<Point> {
        auto owner = weak.lock();
        if (!owner) return std::nullopt;
        PinMirror& mirror = **owner;
        auto position = mirror.ports_.accessibility.copyAttributeValue(mirror.el_, platform::AXAttribute::position);
        if (!position.ok() || !position.value || !position.value->point()) return std::nullopt;
        return *position.value->point();
    };
    view_.onDrag = lifetime_.guard([](PinMirror& mirror, Point start, Size delta) {
        // The pointer moved in screen coordinates (y up); the window is placed in Accessibility
        // coordinates (y down).
        (void)mirror.ports_.accessibility.setAttributeValue(mirror.el_, platform::AXAttribute::position,
                                                            Point{start.x + delta.width, start.y - delta.height});
    });
    // The dot's press unfreezes on a later turn: unfreezing closes this panel, which must not
    // vanish under its own press.
    panel_->connect(view_, lifetime_.guard([](PinMirror& mirror) {
        mirror.ports_.clock.post(mirror.lifetime_.guard([](PinMirror& self) {
            if (self.unpin_) self.unpin_(self.id_);
        }));
    }));
    spot_ = DotPlacement::spot(ports_.accessibility, el_);
    panel_->setDotPinned(true);
}

PinMirror::~PinMirror() {
    // Normally closed by the controller already; no capture may outlive its mirror.
    if (stream_) ports_.capture.stopStream(*stream_, {});
}

void PinMirror::update(const Rect& frame, bool visible) {
    // Hiding leaves the stream and its size alone, so a copy shown again at the same size needs no
    // new capture. During a press and shortly after, the panel stays despite the caller's wish, so
    // the press can finish on it.
    if (!visible && !interacting_) {
        panel_->orderOut();
        return;
    }
    // Asked on each shown update, so the copy disappears or returns as the access changes.
    if (!ports_.screenRecording.preflightAccess()) {
        panel_->orderOut();
        return;
    }
    if (panel_->frame() != frame) panel_->setFrame(frame);
    if (++spotTick_ % spotInterval == 0) spot_ = DotPlacement::spot(ports_.accessibility, el_);
    // The dot is placed in the panel's own coordinates, from the bottom left: with a frame 500
    // high, fromTop 10 and height 14, it starts at y = 476.
    panel_->setDotFrame(
        Rect(spot_.left(frame.size.width), frame.size.height - spot_.fromTop - spot_.height, spot_.side, spot_.height));
    if (!panel_->isVisible()) panel_->orderFrontRegardless();
    // Only a change of size restarts the capture; a window that merely moves keeps its stream.
    if (streamSize_ != frame.size) restartStream(frame.size);
}

void PinMirror::close() {
    closed_ = true;
    panel_->orderOut();
    if (auto stream = std::exchange(stream_, std::nullopt)) ports_.capture.stopStream(*stream, {});
}

std::string PinMirror::debugState() const {
    return std::string("panelVisible=") + (panel_->isVisible() ? "true" : "false") +
           " frame=" + Log::describe(panel_->frame()) + " level=" + std::to_string(panel_->level()) +
           " stream=" + (stream_ ? "true" : "false") + " streamSize=" + Log::describe(streamSize_);
}

// From here until the start is answered, starting_ stays true, and each way out of the chain on a
// living mirror must clear it, or the size could never change again.
void PinMirror::restartStream(Size size) {
    // One restart at a time; the next update starts another when the size still differs.
    if (starting_) return;
    starting_ = true;
    streamSize_ = size;
    double scale = panel_->backingScaleFactor().value_or(fallbackScale);
    Size pixels{size.width * scale, size.height * scale};
    // Emptied before the stop is requested, so close() or the destructor cannot stop the same
    // stream a second time while the stop is pending.
    auto old = std::exchange(stream_, std::nullopt);
    if (!old) {
        beginStream(pixels);
        return;
    }
    // The new stream begins only after the old one has reported its stop. For a window of 800 by
    // 600 at scale 2 it is then asked for at 1600 by 1200 pixels.
    ports_.capture.stopStream(*old, [weak = lifetime_.weak(), &clock = ports_.clock, pixels] {
        clock.post([weak, pixels] {
            if (auto owner = weak.lock()) (*owner)->beginStream(pixels);
        });
    });
}

void PinMirror::beginStream(Size pixels) {
    // close() may have run while the old stream was stopping.
    if (closed_) {
        starting_ = false;
        return;
    }
    // The callbacks can come after the mirror is gone, so they hold it weakly. They hold the
    // scheduler and the capture service by reference, and both must outlive any answer still to
    // come.
    auto weak = lifetime_.weak();
    auto& clock = ports_.clock;
    auto& capture = ports_.capture;
    auto frames = [weak, &clock](std::shared_ptr<const platform::CapturedFrame> frame) {
        if (!frame) return;
        clock.post([weak, frame = std::move(frame)] {
            if (auto owner = weak.lock()) (*owner)->panel_->showFrame(frame);
        });
    };
    auto answer = [weak, &clock, &capture](platform::WindowCapture::StartResult result) {
        clock.post([weak, &capture, result = std::move(result)] {
            auto owner = weak.lock();
            if (!owner || (*owner)->closed_) {
                // The mirror closed while its stream started: nothing may keep capturing for it.
                if (result.outcome == platform::WindowCapture::StartResult::Outcome::started) {
                    // Neither close() nor the destructor could stop this stream, as its ID becomes
                    // known only with this answer.
                    capture.stopStream(result.stream, {});
                }
                if (owner) (*owner)->starting_ = false;
                return;
            }
            (*owner)->started(result);
        });
    };
    capture.startStream(id_, static_cast<int>(pixels.width), static_cast<int>(pixels.height), std::move(frames),
                        std::move(answer));
}

void PinMirror::started(const platform::WindowCapture::StartResult& result) {
    using Outcome = platform::WindowCapture::StartResult::Outcome;
    starting_ = false;
    if (result.outcome == Outcome::started) {
        stream_ = result.stream;
        return;
    }
    // Without a stream the size is forgotten, so the next shown update tries again.
    if (result.outcome == Outcome::failed) ports_.log.write("pin mirror failed: " + result.error);
    // An empty size differs from that of a real window, which is what makes update() retry.
    // Outcomes other than a failure come here without a log line.
    streamSize_ = Size{};
}

void PinMirror::forwardMouse(platform::MouseEventType type, Point point) {
    if (type == platform::MouseEventType::leftMouseUp) {
        ports_.clock.after(interactionGrace, lifetime_.guard([](PinMirror& mirror) { mirror.interacting_ = false; }));
    }
    if (type == platform::MouseEventType::leftMouseDown) {
        // Set before the real window is activated and raised, so that an update which then finds
        // the copy unneeded does not hide it in the middle of the press.
        interacting_ = true;
        if (ports_.workspace.runningApplication(pid_)) (void)ports_.workspace.activate(pid_, true);
        (void)ports_.accessibility.performAction(el_, platform::AXAction::raise);
    }
    auto event = ports_.events.createMouseEvent(std::nullopt, type, globalPoint(point), platform::MouseButton::left);
    if (!event) return;
    event->fields.setInteger(platform::eventField::mouseEventClickState, 1);
    // The pointer is really over the copy, so the event names the real window by its number and
    // goes directly to its process.
    event->fields.setInteger(platform::eventField::mouseEventWindowUnderMousePointer, id_);
    event->fields.setInteger(platform::eventField::mouseEventWindowUnderMousePointerThatCanHandleThisEvent, id_);
    ports_.events.post(*event, platform::EventTarget::process(pid_));
}

void PinMirror::forwardScroll(const ScrollInput& scroll) {
    auto units = scroll.hasPreciseScrollingDeltas ? platform::ScrollUnit::pixel : platform::ScrollUnit::line;
    // The vertical delta comes first, then the horizontal one. Unlike a press, a scroll neither
    // activates nor raises the window.
    auto event = ports_.events.createScrollEvent(std::nullopt, units,
                                                 {wheelDelta(scroll.scrollingDeltaY),
                                                  wheelDelta(scroll.scrollingDeltaX)});
    if (!event) return;
    event->location = globalPoint(scroll.location);
    event->fields.setInteger(platform::eventField::mouseEventWindowUnderMousePointer, id_);
    event->fields.setInteger(platform::eventField::mouseEventWindowUnderMousePointerThatCanHandleThisEvent, id_);
    ports_.events.post(*event, platform::EventTarget::process(pid_));
}

Point PinMirror::globalPoint(Point point) const {
    auto screens = ports_.screens.screens();
    double height = screens.empty() ? 0 : screens.front().frame.size.height;
    Rect frame = panel_->frame();
    // Turns a panel point (y up) into an event position (y down from the top of the first screen).
    // With that screen 900 high and the panel at (100, 200), the point (10, 50) becomes (110,
    // 650).
    return Point{frame.origin.x + point.x, height - (frame.origin.y + point.y)};
}

} // namespace corvane
