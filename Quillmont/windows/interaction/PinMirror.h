#pragma once

#include "Quillmont/windows/interaction/DotPlacement.h"
#include "Quillmont/windows/interaction/PinPanels.h"
#include "ZadizezIved/Geometry.h"
#include "ZadizezIved/Lifetime.h"
#include "ZadizezIved/Units.h"
#include "platform/AXElement.h"
#include "platform/InputEvent.h"
#include "platform/ScreenRecordingAccess.h"
#include "platform/WindowCapture.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace corvane {

class Log;

namespace platform {
class Accessibility;
class EventServices;
class Scheduler;
class Screens;
class Workspace;
}

// One scroll on the mirror, as the panel reports it.
struct ScrollInput {
    // Trackpads report precise (pixel) deltas, wheel mice lines.
    bool hasPreciseScrollingDeltas = false;
    double scrollingDeltaX = 0;
    double scrollingDeltaY = 0;
    // Where the pointer is, in the panel (origin bottom-left).
    Point location;
};

// The mirror's mouse input, turned into what the real window should get: a press anywhere is
// forwarded as it happens, except on the top 40-point strip, where a drag moves the real window
// and a press without a drag is forwarded as a click when released. Points are in the panel
// (origin bottom-left); pointer locations on the screen (origin bottom-left, y up).
class ClickView {
public:
    // How tall the strip along the top is, and how far the pointer must move to drag it.
    static constexpr Points stripHeight = 40;
    static constexpr Points dragThreshold = 3;

    // Moves the real window: its position when the drag began, and the pointer's movement
    // since then (y up).
    std::function<void(Point start, Size delta)> onDrag;
    // The real window's position (Accessibility coordinates) as a strip drag begins.
    std::function<std::optional<Point>()> dragStart;
    std::function<void(platform::MouseEventType type, Point point)> onMouse;
    std::function<void(const ScrollInput& scroll)> onScroll;

    void mouseDown(Point point, Point pointerLocation, double boundsHeight);
    void mouseDragged(Point point, Point pointerLocation);
    void mouseUp(Point point);
    void scrollWheel(const ScrollInput& scroll);

private:
    void mouse(platform::MouseEventType type, Point point) const {
        if (onMouse) onMouse(type, point);
    }

    Point mouseStart_;
    std::optional<Point> windowStart_;
    bool dragged_ = false;
};

// The mirror of one frozen window: a floating panel exactly over the real window's frame that
// shows a live capture of it, forwards presses, strip drags and scrolls to it, and carries the
// dot that unfreezes it. The frozen-window controller updates it every tick and closes it when
// the window is unfrozen. Main thread; capture answers and frames are handed to the main queue.
class PinMirror {
public:
    struct Ports {
        platform::Accessibility& accessibility;
        platform::Workspace& workspace;
        platform::EventServices& events;
        platform::WindowCapture& capture;
        platform::ScreenRecordingAccess& screenRecording;
        platform::Scheduler& clock;
        platform::Screens& screens;
        Log& log;
    };

    // How often (in updates) the dot's spot is looked up again.
    static constexpr std::int64_t spotInterval = 60;
    // How long the copy stays shown after a press on it is released.
    static constexpr Seconds interactionGrace = 0.1;

    // `unpin` is called (on a later turn of the main queue) when the dot is pressed.
    PinMirror(std::uint32_t id, std::int32_t pid, platform::AXElement el, const Ports& ports,
              std::unique_ptr<MirrorPanelView> panel, std::function<void(std::uint32_t)> unpin);
    ~PinMirror();
    PinMirror(const PinMirror&) = delete;
    PinMirror& operator=(const PinMirror&) = delete;

    // The controller's decision for this tick, with the real window's frame (screen coordinates).
    void update(const Rect& frame, bool visible);
    // Hides the panel and stops the capture, also one still starting.
    void close();
    // "panelVisible=… frame=(…) level=… stream=… streamSize=(…)" for the controller's log.
    std::string debugState() const;

    std::uint32_t id() const { return id_; }
    MirrorPanelView& panel() { return *panel_; }
    ClickView& view() { return view_; }
    bool hasStream() const { return stream_.has_value(); }
    bool isStarting() const { return starting_; }
    Size streamSize() const { return streamSize_; }
    bool isInteracting() const { return interacting_; }
    const DotSpot& spot() const { return spot_; }

private:
    void restartStream(Size size);
    void beginStream(Size pixels);
    void started(const platform::WindowCapture::StartResult& result);
    void forwardMouse(platform::MouseEventType type, Point point);
    void forwardScroll(const ScrollInput& scroll);
    Point globalPoint(Point point) const;

    std::uint32_t id_;
    std::int32_t pid_;
    platform::AXElement el_;
    Ports ports_;
    std::unique_ptr<MirrorPanelView> panel_;
    ClickView view_;
    std::optional<platform::WindowCapture::StreamID> stream_;
    Size streamSize_;
    bool starting_ = false;
    bool closed_ = false;
    DotSpot spot_;
    std::int64_t spotTick_ = 0;
    bool interacting_ = false;
    std::function<void(std::uint32_t)> unpin_;
    Lifetime<PinMirror> lifetime_{*this};
};

} // namespace corvane
