#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "ZadizezIved/CircleClassifier.h"
#include "ZadizezIved/Gesture.h"
#include "ZadizezIved/GestureNameSet.h"
#include "ZadizezIved/RecognizerObserver.h"
#include "ZadizezIved/Touch.h"
#include "ZadizezIved/Units.h"

namespace corvane {

// The gesture recognizer of one trackpad. Fed one contact frame at a time, it returns at most one
// gesture per frame. Time comes only from the frame timestamps (seconds).
//
// Not thread-safe: the pipeline uses each recognizer under its one lock. The frame path does not
// allocate once the recognizer exists (option lookups use fixed name buffers, the trace keeps its
// storage), so `feed` is cheap enough to run under that lock at trackpad rate.
class Recognizer {
public:
    // Phase of a continuous Dock pinch; the raw value is the HID phase bit.
    class DockPinchPhase {
    public:
        enum Value : std::uint32_t { began = 1, changed = 2, ended = 4, cancelled = 8 };
        constexpr DockPinchPhase(Value value) : value_(value) {}
        constexpr operator Value() const { return value_; }
        constexpr std::uint32_t rawValue() const { return value_; }
        static constexpr std::optional<DockPinchPhase> fromRawValue(std::uint32_t raw) {
            switch (raw) {
            case began:
            case changed:
            case ended:
            case cancelled:
                return DockPinchPhase(static_cast<Value>(raw));
            default:
                return std::nullopt;
            }
        }

    private:
        Value value_;
    };

    // One step of a continuous pinch, for the synthetic Dock pinch.
    struct DockPinchFrame {
        // The pinch followed; for a resuming pinch, the released pinch being undone.
        Gesture gesture;
        DockPinchPhase phase;
        // |spread change| / threshold, at most 2.5; 0 while moving against the pinch (for a
        // resuming pinch: while moving in `gesture`'s own sense). 1.0 = the threshold reached.
        double progress = 0;
        // Undoes a pinch released within the last 3 s, moving opposite to `gesture`.
        bool resuming = false;

        friend bool operator==(const DockPinchFrame&, const DockPinchFrame&) = default;
    };

    // The swipe distance when the user chose none: a trackpad fraction, in double precision as
    // the setting holds it.
    static constexpr double defaultSwipeDistance = 0.12;

    // What the application tells the recognizer, written before each frame. The option sets
    // hold gesture names as `Gesture::name` writes them.
    struct Options {
        // Gestures with at least this many fingers always pass the gate; one- and two-finger
        // gestures need their name in the action sets below.
        std::int64_t minFingers = 3;
        // Edge swipes (2–5 fingers) and edge slides (1 finger).
        bool edgeDetection = false;
        // Palm blocking and refusal of oversize contacts.
        bool palmDetection = true;
        // Quadrant drags with an action; when not empty every three-finger swipe is held until lift.
        GestureNameSet quadrantActions;
        // Three-finger swipes the placement preview can show; held until lift.
        GestureNameSet previewedThreeFingerSwipes;
        // Flicks with an action; only these are ever recognised as flicks.
        GestureNameSet flickActions;
        // One-finger gestures with an action.
        GestureNameSet oneFingerActions;
        // Two-finger gestures with an action; when empty, two-finger spread is not measured.
        GestureNameSet twoFingerActions;
        // Pinches that toggle (reversible pinch) and may drive a continuous Dock pinch.
        GestureNameSet interactivePinches;
        // Allows continuous Dock-pinch frames.
        bool continuousDockPinches = false;
        // Pinches that fire once and never start a Dock pinch ("5-spread" here also lowers the
        // five-finger spread threshold).
        GestureNameSet discretePinches;
        // Minimum travel of swipes, edge swipes and edge slides.
        TrackpadFraction swipeDistance = static_cast<TrackpadFraction>(defaultSwipeDistance);
        // Largest movement a tap or hold may show.
        TrackpadFraction tapMaxMove = 0.03f;
        // Longest tap.
        Seconds tapMaxDuration = 0.25;
        // Contact size above which a contact is a palm (in the unit the framework reports sizes).
        float palmSize = 2.2f;
        // Contacts nearer the near edge than this rest on it and are refused.
        TrackpadFraction restingEdge = 0.05f;

        // Which publication of the application's options these are: the application counts
        // its changes, so that a recognizer copies each publication once.
        std::uint64_t publication = 0;

        friend bool operator==(const Options&, const Options&) = default;
    };

    Recognizer();
    Recognizer(const Recognizer&) = delete;
    Recognizer& operator=(const Recognizer&) = delete;

    Options options;

    // The flick window.
    static constexpr Seconds flickDuration = 0.18;
    // Gestures have one to five fingers. A touch that ever has more contacts (ten fingers on a
    // touchpad with ten slots, a forearm) makes no gesture until every finger has lifted.
    static constexpr std::int64_t maximumFingers = 5;

    // ---- Why nothing happened ----

    // Tells `observer` (not owned; none: nobody) why contacts were left out and touches made no
    // gesture, from the next frame on. Without one, nothing is measured for it.
    void setObserver(RecognizerObserver* observer) { observer_ = observer; }
    RecognizerObserver* observer() const { return observer_; }

    // ---- Frames ----

    // Consumes one frame (possibly empty: every finger lifted) and returns the gesture to fire
    // now, if any.
    std::optional<Gesture> feed(std::span<const Touch> touches, double now);

    // Whether one raw contact counts as a finger.
    bool acceptsContact(const Touch& touch) const;

    // The Dock-pinch frame produced by the latest `feed`, if any.
    const std::optional<DockPinchFrame>& dockPinchFrame() const { return dockPinchFrame_; }
    // Contacts accepted in the latest frame; at least 1 while the device is touched.
    std::int64_t acceptedContactCount() const { return acceptedContactCount_; }
    // Quadrant of the three-finger centroid during a three-finger touch.
    std::optional<Gesture::Quadrant> threeFingerDestination() const { return touch_.threeFingerDestination; }

    // ---- Held single tap (released at its deadline, by the next tap, or dropped) ----

    std::optional<double> pendingSingleTapDeadline() const;
    // The held tap's gesture (possibly none) once `time` reaches its deadline; the tap is removed.
    std::optional<Gesture> flushSingleTap(double time);
    void cancelPendingSingleTap();

    // ---- Three-finger preview ----

    // The quadrant of a held diagonal three-finger drag whose quadrant drag has an action.
    std::optional<Gesture::Quadrant> pendingQuadrant() const;
    // What the three fingers would fire at lift: the quadrant drag, else the held swipe.
    std::optional<Gesture> pendingThreeFingerAction() const;

    // The running Dock pinch's gesture, else the reversible pinch, else the released pinch.
    std::optional<Gesture> retainedPinch() const;

    // ---- Force touch (pressure events) ----

    // The force-touch gesture a force click would fire now, if any.
    std::optional<Gesture> forceTouchTarget() const;
    // Stage 1 freezes the target where the press began; stage 0 releases it.
    void updatePressureStage(int stage);
    // Fires the target when `assignedActions` names it; at most once per touch.
    std::optional<Gesture> forceClick(const GestureNameSet& assignedActions);

private:
    struct Anchor {
        float x;
        float y;
        std::int64_t count;
        float radius;
    };
    struct Vector {
        float x;
        float y;
    };
    struct PendingFlick {
        Gesture gesture;
        std::optional<Gesture> swipe;
        double deadline;
    };
    struct PendingFiveFingerDown {
        Gesture gesture;
        double since;
    };
    struct PendingSingleTap {
        double deadline;
        float x;
        float y;
        std::optional<Gesture> gesture;
    };
    // A finished pinch that the opposite pinch may undo until the deadline.
    struct ReleasedPinch {
        Gesture gesture;
        double deadline;
    };
    // An interactive pinch of this touch that toggles its action each time the fingers cross
    // its threshold; `active` while the action is on.
    struct ReversiblePinch {
        Gesture gesture;
        bool active;
    };
    // What the touch's pinch does: nothing yet, toggle, or drive a continuous Dock pinch.
    using PinchMode = std::variant<std::monostate, ReversiblePinch, DockPinchFrame>;

    // The one-finger trace the circle classifier reads at lift.
    struct Trace {
        // The circles that may fire during this touch.
        std::vector<Gesture> actions;
        std::vector<TracePoint> points;
    };

    // What one touch builds up, from its first accepted contact to its lift. The lift resets it
    // as a whole; only the trace's storage is kept for the next touch.
    struct TouchState {
        std::optional<double> startTime;
        // The largest finger count of the touch.
        std::int64_t peak = 0;
        // A gesture fired; nothing else fires until lift.
        bool fired = false;
        // The largest movement measure: centroid travel, spread change, rotation arc.
        float maxMove = 0;
        // Centroid, count and spread where the current finger count began.
        std::optional<Anchor> anchor;
        // The two-finger vector at the anchoring.
        std::optional<Vector> rotationAxis;
        std::optional<Gesture> twoFingerTapRegion;
        std::optional<Gesture> currentForceTarget;
        std::optional<Gesture> pressedTarget;
        PinchMode pinch;
        std::optional<PendingFlick> pendingFlick;
        // When the finger count first fell below the peak.
        std::optional<double> flickLiftTime;
        std::optional<Gesture::Quadrant> threeFingerDestination;
        std::optional<Gesture> pendingThreeFingerSwipe;
        // The held three-finger swipe moved diagonally.
        bool pendingQuadrantDrag = false;
        std::optional<PendingFiveFingerDown> pendingFiveFingerDown;
        // An edge slide held until lift because a circle may still win.
        std::optional<Gesture> pendingEdgeSlide;
        // For the observer only: the largest growth of maxMove from one frame to the next, and when.
        float largestStep = 0;
        double largestStepTime = 0;
        Trace trace;
    };

    // What a stage of the frame algorithm decided.
    struct Outcome {
        bool decided = false; // false: the frame goes on to the next stage
        std::optional<Gesture> gesture;
    };
    struct FrameMeasures;

    bool accepts(const Gesture& gesture) const;
    void reset();
    // Tells the observer, if there is one.
    void reject(Rejection::Reason reason, double time, double value = 0, double limit = 0,
                std::optional<Gesture> gesture = std::nullopt) const;
    // Whether `gesture` has an action; tells the observer when it has none.
    bool acceptsOrTells(const Gesture& gesture, double now) const;
    void tellLeftOut(std::span<const Touch> touches, bool restingFinger, double now) const;
    void tellWhyNoTap(double now) const;

    // The stages of a frame, in order.
    bool palmGate(std::span<const Touch> touches, double now);
    bool restingFingerCounts(std::span<const Touch> touches) const;
    FrameMeasures measureContacts(std::span<const Touch> touches, bool restingFinger) const;
    bool followFingerCount(std::int64_t fingerCount, double now);
    void trackTouchTargets(const FrameMeasures& frame);
    void measureSpread(std::span<const Touch> touches, bool restingFinger, FrameMeasures& frame) const;
    void recordTrace(const FrameMeasures& frame);
    bool anchorNewFingerCount(const FrameMeasures& frame, double now);
    void measureTravel(FrameMeasures& frame);
    std::optional<Gesture> recognize(const FrameMeasures& frame, double now);

    std::optional<Gesture> holdTest(double now);
    std::optional<Gesture> rotationTest(const FrameMeasures& frame);
    Outcome pinchStage(const FrameMeasures& frame, double now);
    std::optional<Gesture> flickAndSwipeStage(const FrameMeasures& frame, double now);
    std::optional<Gesture> lift(double now);
    std::optional<Gesture> liftGesture(double now);
    std::optional<Gesture> finishSingleTap(float x, float y, double now);

    bool updateDockPinch(const Gesture& pinch, float change, float threshold, float startFraction);
    void endDockPinch(bool cancel, double now);
    bool spreadMeasured(std::int64_t fingerCount) const;
    DockPinchFrame* runningDockPinch() { return std::get_if<DockPinchFrame>(&touch_.pinch); }
    const DockPinchFrame* runningDockPinch() const { return std::get_if<DockPinchFrame>(&touch_.pinch); }
    ReversiblePinch* reversiblePinch() { return std::get_if<ReversiblePinch>(&touch_.pinch); }
    const ReversiblePinch* reversiblePinch() const { return std::get_if<ReversiblePinch>(&touch_.pinch); }
    bool pinchEngaged() const { return !std::holds_alternative<std::monostate>(touch_.pinch); }

    // State that outlives a touch.
    std::optional<DockPinchFrame> dockPinchFrame_;
    std::optional<ReleasedPinch> releasedPinch_;
    std::optional<PendingSingleTap> pendingSingleTap_;
    std::int64_t acceptedContactCount_ = 0;
    // A palm was seen; frames are ignored until one without contacts.
    bool palmBlocked_ = false;
    double flickAnchorTime_ = 0;
    // The frame without its contacts that are not finite, when it has such contacts.
    std::vector<Touch> finiteTouches_;
    RecognizerObserver* observer_ = nullptr;

    TouchState touch_;
};

} // namespace corvane
