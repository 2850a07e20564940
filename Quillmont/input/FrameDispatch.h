#pragma once

#include "Quillmont/input/GesturePipeline.h"
#include "Quillmont/model/ActionKind.h"
#include "ZadizezIved/Gesture.h"
#include "ZadizezIved/Recognizer.h"
#include "ZadizezIved/Touch.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace corvane {

struct FrameRoute;

// The road of a contact frame: the callback the multitouch framework calls on its own thread
// for every frame of every started trackpad, and the two main-queue continuations that act on
// what the frame produced.
//
// Under recognizerLock the callback keeps the touch bookkeeping, drops frames while gestures
// are paused or the device does not count, feeds the device's recognizer with the current
// option sets, and notes what the main thread must hear of. Only after releasing the lock does
// it schedule: deliverFrameResult at once when something happened (a gesture, a Dock-pinch
// frame, a change of the pending three-finger gesture, the last finger lifting), and
// deliverHeldSingleTap at the deadline of a single tap the recognizer holds back, once per
// deadline. A steady frame schedules nothing.
//
// The continuations act only for the very recognizer that produced the result: a pipeline
// reset in between replaces it, and the result is dropped.
class FrameDispatch {
public:
    // What the main thread does with one frame.
    struct FrameResult {
        std::shared_ptr<Recognizer> recognizer{};
        // The pending three-finger gesture changed (pending is the new one).
        bool previewChanged = false;
        std::optional<Gesture> pending{};
        std::optional<Recognizer::DockPinchFrame> frame{};
        // The kind the Dock pinch serves for `frame`.
        std::optional<ActionKind> frameKind{};
        // The last accepted finger left in this frame.
        bool lifted = false;
        std::optional<Gesture> gesture{};
        // The kind that accompanies `gesture` when it is the pinch the recognizer retains.
        std::optional<ActionKind> gestureKind{};
        // Fingers still rest on the device after the frame.
        bool stillDown = false;
    };

    // A single tap held back until its deadline (a time on the frame clock).
    struct HeldTap {
        std::shared_ptr<Recognizer> recognizer;
        double deadline = 0;
        // The profile in force when the frame arrived.
        std::optional<std::string> profile;
        // From the frame's arrival, in seconds.
        double delay = 0;
    };

    // What a frame leaves to schedule once the lock is released.
    struct Outcome {
        std::optional<FrameResult> result;
        std::optional<HeldTap> heldTap;
    };

    // The contact-frame function registered with every device (framework thread). Reaches the
    // pipeline through its context (GestureInput::pipelineFor()) and does nothing without one
    // or without its route. Always returns 0.
    static std::int32_t onFrame(void* context, MultitouchDevice device, const void* records, std::int32_t count,
                                double timestamp, std::int32_t frameNumber);
    // The same for a framework that hands over typed touches (this host's touchpads): no records
    // to decode, the count is the touches'.
    static std::int32_t onTouches(void* context, MultitouchDevice device, std::span<const Touch> touches,
                                  double timestamp, std::int32_t frameNumber);

    // One frame's work under recognizerLock (the caller holds it): `count` as the framework
    // reported it, `timestamp` on the frame clock, `now` the system uptime, `builtIn` whether
    // the device is the built-in trackpad.
    static Outcome process(GesturePipeline::State& state, MultitouchDevice device, std::span<const Touch> touches,
                           std::int32_t count, double timestamp, double now, bool builtIn);

    // Both callbacks' work once the touches are known: `count` as the framework reported it.
    static void dispatch(void* context, MultitouchDevice device, std::span<const Touch> touches, std::int32_t count,
                         double timestamp);

    // Schedules an outcome's continuations on the route's main queue (lock released).
    static void schedule(Outcome outcome, const std::shared_ptr<GesturePipeline>& pipeline,
                         const std::shared_ptr<const FrameRoute>& route, MultitouchDevice device);

    // Main queue: performs a held single tap at its deadline, unless it was consumed, cancelled
    // or replaced, or the frontmost application's profile changed since its frame.
    static void deliverHeldSingleTap(GesturePipeline& pipeline, const FrameRoute& route, MultitouchDevice device,
                                     const HeldTap& tap);
    // Main queue: updates the placement preview, drives the Dock pinch, stops a loop that
    // repeats while this device is touched, and performs the gesture.
    static void deliverFrameResult(GesturePipeline& pipeline, const FrameRoute& route, MultitouchDevice device,
                                   const FrameResult& result);

    // How long after its frame a held tap comes due: at once when its deadline has passed (or
    // is no number).
    static double heldTapDelay(double deadline, double timestamp);

    // Labels of the Dock pinch's completed action.
    static constexpr std::string_view showAppsLabel = "Show/Hide Apps";
    static constexpr std::string_view closeAppsLabel = "Close Apps";
};

} // namespace corvane
