#include "ZadizezIved/Recognizer.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "ZadizezIved/internal/TapRegionAt.h"

namespace corvane {

namespace {

using Direction = Gesture::Direction;
using Edge = Gesture::Edge;
using PinchDirection = Gesture::PinchDirection;
using Phase = Recognizer::DockPinchPhase;

// The one-finger trace: a point is kept once it lies this far from the last one (a trackpad
// fraction, measured in double precision).
constexpr std::size_t maxTracePoints = 1024;
constexpr double traceSpacing = 0.003;

// Taps and holds.
constexpr Seconds holdDelay = 1.0;
constexpr Seconds singleTapWindow = 0.28;
constexpr TrackpadFraction doubleTapReach = 0.12f;

// Flicks and swipes.
constexpr TrackpadFraction flickMinTravel = 0.045f;
// A flick's spread changes by less than this share of the pinch threshold.
constexpr float flickSpreadLimit = 0.75f;
// A movement is diagonal when its smaller component is at least this share of its larger one.
constexpr float diagonalShare = 0.5f;
// Width of the band along each edge where edge swipes start and edge slides run.
constexpr TrackpadFraction edgeBand = 0.15f;
// Three-finger quadrants split the trackpad here in both directions.
constexpr TrackpadFraction quadrantSplit = 0.5f;

// Five fingers moving down: the spread stays below this share of the pinch threshold and
// changes by at most the limit once the swipe has waited for its confirmation.
constexpr float fiveFingerDownSpreadShare = 0.85f;
constexpr TrackpadFraction fiveFingerDownMaxSpreadChange = 0.012f;
constexpr Seconds fiveFingerDownConfirm = 0.035;
// Five fingers whose spread grows by less than this share of their travel are moving, not
// spreading.
constexpr float fiveFingerSpreadShareOfTravel = 0.5f;

// The pinch threshold: max(floor, factor × anchor radius); lower for five fingers closing, or
// spreading while the five-finger spread fires once.
constexpr TrackpadFraction pinchThresholdFloor = 0.035f;
constexpr float pinchThresholdFactor = 0.2f;
constexpr TrackpadFraction fiveFingerThresholdFloor = 0.024f;
constexpr float fiveFingerThresholdFactor = 0.13f;

// A reversible pinch turns on at this share of the threshold and off again at or below the other.
constexpr float reversibleOnRatio = 1.0f;
constexpr float reversibleOffRatio = 0.45f;

// Continuous Dock pinches start at a share of the threshold, report progress up to the limit and
// report a change only when it moves by at least the step.
constexpr float dockPinchStartShare = 0.12f;
constexpr float fiveFingerDockPinchStartShare = 0.85f;
constexpr float dockPinchProgressLimit = 2.5f;
constexpr double dockPinchProgressStep = 0.005;
constexpr Seconds releasedPinchLifetime = 3.0;

// Rotations: a spread radius of at least the minimum, and an arc that outweighs this share of
// the travel.
constexpr TrackpadFraction rotationMinRadius = 0.025f;
constexpr float rotationTravelShare = 0.75f;
// In radians: one 32-bit float step below the float nearest to pi/7 (0.44879895).
constexpr float rotationMinAngle = 0.44879892f;

Gesture::Quadrant quadrantOf(float x, float y) {
    const bool left = x < quadrantSplit;
    if (y >= quadrantSplit) return left ? Gesture::Quadrant::upperLeft : Gesture::Quadrant::upperRight;
    return left ? Gesture::Quadrant::lowerLeft : Gesture::Quadrant::lowerRight;
}

bool inEdgeBand(Edge edge, float x, float y) {
    switch (static_cast<Edge::Value>(edge)) {
    case Edge::left:
        return x <= edgeBand;
    case Edge::right:
        return x >= 1 - edgeBand;
    case Edge::top:
        return y >= 1 - edgeBand;
    case Edge::bottom:
        return y <= edgeBand;
    }
    return false;
}

// Whether a swipe in `direction` starts in the band of the edge it moves away from.
bool startsAtEdge(Direction direction, float x, float y) {
    switch (static_cast<Direction::Value>(direction)) {
    case Direction::left:
        return x >= 1 - edgeBand;
    case Direction::right:
        return x <= edgeBand;
    case Direction::up:
        return y <= edgeBand;
    case Direction::down:
        return y >= 1 - edgeBand;
    }
    return false;
}

// A position that is not a number would make the centroid one and fire spurious gestures.
bool finitePosition(const Touch& touch) { return std::isfinite(touch.x) && std::isfinite(touch.y); }

// A contact with a position or size that is not a finite number measures nothing.
bool finiteContact(const Touch& touch) { return finitePosition(touch) && std::isfinite(touch.size); }

// More contacts than any trackpad reports, so that leaving contacts out never allocates.
constexpr std::size_t contactCapacity = 32;

} // namespace

// The quantities of one frame with accepted contacts, measured against the anchor.
struct Recognizer::FrameMeasures {
    double time = 0;
    std::int64_t fingerCount = 0;
    float centroidX = 0;
    float centroidY = 0;
    // The second accepted contact minus the first, with exactly two fingers.
    std::optional<Vector> twoFingerVector;
    bool firstTwoFingerFrame = false;
    bool spreadMeasured = false;
    // Mean distance of the contacts from the centroid; 0 when not measured.
    float spreadRadius = 0;
    // Centroid travel since the anchoring, and its larger component.
    float travelX = 0;
    float travelY = 0;
    float primaryTravel = 0;
    Direction direction = Direction::left;
    bool downward = false;
    float spreadChange = 0;
    float pinchThreshold = 0;
};

Recognizer::Recognizer() {
    touch_.trace.actions.reserve(Gesture::singleFingerCircles().size());
    touch_.trace.points.reserve(maxTracePoints);
    finiteTouches_.reserve(contactCapacity);
}

bool Recognizer::acceptsContact(const Touch& touch) const {
    if (palmBlocked_) return false;
    if (!finitePosition(touch)) return false;
    if (options.palmDetection && !(touch.size <= options.palmSize)) return false;
    return touch.y >= options.restingEdge;
}

bool Recognizer::accepts(const Gesture& gesture) const {
    using Kind = Gesture::Kind;
    switch (gesture.kind()) {
    case Kind::regionTap:
    case Kind::doubleTap:
    case Kind::hold:
    case Kind::circle:
    case Kind::forceTouch:
    case Kind::edgeSlide:
        return options.oneFingerActions.contains(gesture);
    case Kind::flick:
    case Kind::swipe:
    case Kind::edgeSwipe:
    case Kind::tap:
    case Kind::pinch: {
        const std::int64_t n = gesture.fingers();
        if (n == 1) return options.oneFingerActions.contains(gesture);
        if (n >= options.minFingers) return true;
        if (n == 2) return options.twoFingerActions.contains(gesture);
        return false;
    }
    case Kind::twoFingerRegionTap:
    case Kind::rotate:
        return 2 >= options.minFingers || options.twoFingerActions.contains(gesture);
    case Kind::quadrantDrag:
        return 3 >= options.minFingers;
    }
    return false;
}

void Recognizer::reject(Rejection::Reason reason, double time, double value, double limit,
                        std::optional<Gesture> gesture) const {
    if (observer_) observer_->rejected({reason, time, value, limit, gesture});
}

bool Recognizer::acceptsOrTells(const Gesture& gesture, double now) const {
    if (accepts(gesture)) return true;
    reject(Rejection::Reason::noAction, now, 0, 0, gesture);
    return false;
}

// The contacts that did not count, and why (a palm has said so already).
void Recognizer::tellLeftOut(std::span<const Touch> touches, bool restingFinger, double now) const {
    if (restingFinger) return;
    for (const Touch& touch : touches) {
        if (finitePosition(touch) && touch.y < options.restingEdge)
            reject(Rejection::Reason::restingEdge, now, touch.y, options.restingEdge);
    }
}

// Why a touch that made nothing else is no tap either.
void Recognizer::tellWhyNoTap(double now) const {
    if (!touch_.startTime || touch_.fired || touch_.peak > maximumFingers) return;
    const double held = now - *touch_.startTime;
    if (held > options.tapMaxDuration) reject(Rejection::Reason::tooLong, now, held, options.tapMaxDuration);
    if (touch_.maxMove > options.tapMaxMove) {
        reject(Rejection::Reason::tooFar, now, touch_.maxMove, options.tapMaxMove);
        if (touch_.largestStep > options.tapMaxMove) {
            reject(Rejection::Reason::jump, touch_.largestStepTime, touch_.largestStep, options.tapMaxMove);
        }
        if (touch_.peak >= 2 && touch_.maxMove < options.swipeDistance) {
            reject(Rejection::Reason::tooShort, now, touch_.maxMove, options.swipeDistance);
        }
    }
}

void Recognizer::reset() {
    Trace kept = std::move(touch_.trace);
    kept.actions.clear();
    kept.points.clear();
    touch_ = TouchState{};
    touch_.trace = std::move(kept);
}

bool Recognizer::spreadMeasured(std::int64_t fingerCount) const {
    if (fingerCount == 4 || fingerCount == 5) return true;
    if (fingerCount != 2) return false;
    if (!options.twoFingerActions.empty() || options.minFingers < 3) return true;
    const auto retained = retainedPinch();
    return retained && retained->fingers() == 2;
}

// ---- The frame ----

std::optional<Gesture> Recognizer::feed(std::span<const Touch> touches, double now) {
    // Such contacts are left out of the frame altogether: they neither count nor block as a palm,
    // and a frame of only such contacts is one without fingers.
    if (!std::all_of(touches.begin(), touches.end(), finiteContact)) {
        finiteTouches_.clear();
        std::copy_if(touches.begin(), touches.end(), std::back_inserter(finiteTouches_), finiteContact);
        if (observer_) {
            for (std::size_t left = touches.size() - finiteTouches_.size(); left > 0; --left)
                reject(Rejection::Reason::notFinite, now);
        }
        touches = finiteTouches_;
    }
    dockPinchFrame_.reset();
    if (releasedPinch_ && now > releasedPinch_->deadline) releasedPinch_.reset();
    if (palmGate(touches, now)) return std::nullopt;

    const bool restingFinger = restingFingerCounts(touches);
    if (observer_) tellLeftOut(touches, restingFinger, now);
    FrameMeasures frame = measureContacts(touches, restingFinger);
    frame.time = now;
    acceptedContactCount_ = frame.fingerCount;
    if (frame.fingerCount == 0) return lift(now);

    frame.firstTwoFingerFrame = frame.fingerCount == 2 && touch_.peak < 2;
    if (!followFingerCount(frame.fingerCount, now)) return std::nullopt;
    // No gesture has more fingers: the touch fires nothing, now or at its lift.
    if (frame.fingerCount > maximumFingers) {
        if (observer_ && !touch_.fired) {
            reject(Rejection::Reason::tooManyFingers, now, static_cast<double>(frame.fingerCount),
                   static_cast<double>(maximumFingers));
        }
        touch_.fired = true;
    }
    trackTouchTargets(frame);
    measureSpread(touches, restingFinger, frame);
    recordTrace(frame);
    if (anchorNewFingerCount(frame, now)) return std::nullopt;
    measureTravel(frame);
    return recognize(frame, now);
}

// A palm blocks every frame until one without contacts; true while blocked.
bool Recognizer::palmGate(std::span<const Touch> touches, double now) {
    if (options.palmDetection && std::any_of(touches.begin(), touches.end(),
                                             [&](const Touch& touch) { return touch.size > options.palmSize; })) {
        if (observer_) {
            for (const Touch& touch : touches) {
                if (touch.size > options.palmSize) reject(Rejection::Reason::palm, now, touch.size, options.palmSize);
            }
        }
        palmBlocked_ = true;
        releasedPinch_.reset();
        endDockPinch(true, now);
        pendingSingleTap_.reset();
        reset();
    }
    if (!palmBlocked_) return false;
    acceptedContactCount_ = 0;
    if (touches.empty()) palmBlocked_ = false;
    return true;
}

// A lone finger resting on the near edge still counts when a tap in its bottom-row cell is
// assigned: that is the only way to reach those cells.
bool Recognizer::restingFingerCounts(std::span<const Touch> touches) const {
    if (touches.size() != 1 || touch_.peak > 1) return false;
    const Touch& touch = touches[0];
    if (!finitePosition(touch) || !(touch.y < options.restingEdge)) return false;
    if (options.palmDetection && !(touch.size <= options.palmSize)) return false;
    const auto region = tapRegionAt(touch.x, touch.y);
    return region && (accepts(Gesture::regionTap(*region)) || accepts(Gesture::doubleTap(region)));
}

Recognizer::FrameMeasures Recognizer::measureContacts(std::span<const Touch> touches, bool restingFinger) const {
    FrameMeasures frame;
    float sumX = 0;
    float sumY = 0;
    const Touch* first = nullptr;
    const Touch* second = nullptr;
    for (const Touch& touch : touches) {
        if (!restingFinger && !acceptsContact(touch)) continue;
        ++frame.fingerCount;
        sumX += touch.x;
        sumY += touch.y;
        if (!first) {
            first = &touch;
        } else if (!second) {
            second = &touch;
        }
    }
    if (frame.fingerCount == 0) return frame;
    frame.centroidX = sumX / static_cast<float>(frame.fingerCount);
    frame.centroidY = sumY / static_cast<float>(frame.fingerCount);
    if (frame.fingerCount == 2) frame.twoFingerVector = Vector{second->x - first->x, second->y - first->y};
    return frame;
}

// The touch's start and peak. False when a pinch holds the touch and a finger has left it: such
// a frame does nothing more.
bool Recognizer::followFingerCount(std::int64_t fingerCount, double now) {
    if (!touch_.startTime) touch_.startTime = now;
    if (fingerCount > touch_.peak) {
        // A finger beyond the peak ends the pinch; a reversible one leaves the touch fired
        // while its action is on.
        if (const ReversiblePinch* reversible = reversiblePinch()) {
            touch_.fired = reversible->active;
            touch_.pinch = std::monostate{};
        }
        endDockPinch(true, now);
        touch_.pendingFlick.reset();
        touch_.flickLiftTime.reset();
    } else if (fingerCount < touch_.peak) {
        if (!touch_.flickLiftTime) touch_.flickLiftTime = now;
    } else {
        touch_.flickLiftTime.reset();
    }
    touch_.peak = std::max(touch_.peak, fingerCount);
    return !(pinchEngaged() && fingerCount < touch_.peak);
}

// The two-finger tap region, the force-touch targets and the three-finger destination.
void Recognizer::trackTouchTargets(const FrameMeasures& frame) {
    const std::int64_t n = frame.fingerCount;
    if (frame.firstTwoFingerFrame) {
        touch_.twoFingerTapRegion = Gesture::twoFingerRegionTap(tapRegionAt(frame.centroidX, frame.centroidY));
    }
    if (n == 1 && touch_.peak == 1) {
        touch_.currentForceTarget = Gesture::forceTouch(tapRegionAt(frame.centroidX, frame.centroidY));
    } else {
        touch_.currentForceTarget.reset();
        touch_.pressedTarget.reset();
    }
    if (n == 3 && touch_.peak == 3) {
        touch_.threeFingerDestination = quadrantOf(frame.centroidX, frame.centroidY);
    } else if (touch_.peak >= 4) {
        touch_.threeFingerDestination.reset();
    }
}

void Recognizer::measureSpread(std::span<const Touch> touches, bool restingFinger, FrameMeasures& frame) const {
    frame.spreadMeasured = spreadMeasured(frame.fingerCount);
    if (!frame.spreadMeasured) return;
    float sum = 0;
    for (const Touch& touch : touches) {
        if (!restingFinger && !acceptsContact(touch)) continue;
        const float ox = touch.x - frame.centroidX;
        const float oy = touch.y - frame.centroidY;
        sum += std::sqrt(ox * ox + oy * oy);
    }
    frame.spreadRadius = sum / static_cast<float>(frame.fingerCount);
}

// The one-finger trace, while the touch has only ever had one finger and nothing fired.
void Recognizer::recordTrace(const FrameMeasures& frame) {
    if (touch_.peak != 1 || touch_.fired) return;
    Trace& trace = touch_.trace;
    if (!touch_.anchor) {
        trace.actions.clear();
        for (const Gesture& circle : Gesture::singleFingerCircles()) {
            if (accepts(circle)) trace.actions.push_back(circle);
        }
    }
    if (!trace.actions.empty() && trace.points.size() < maxTracePoints) {
        const TracePoint point{frame.centroidX, frame.centroidY};
        if (trace.points.empty() ||
            std::hypot(point.x - trace.points.back().x, point.y - trace.points.back().y) >= traceSpacing) {
            trace.points.push_back(point);
        }
    }
    touch_.pendingEdgeSlide.reset();
}

// The first frame at a new finger count only anchors; true when this frame did.
bool Recognizer::anchorNewFingerCount(const FrameMeasures& frame, double now) {
    const std::int64_t n = frame.fingerCount;
    if (touch_.anchor && touch_.anchor->count == n) return false;
    touch_.rotationAxis = frame.twoFingerVector;
    if (n == 3) touch_.pendingThreeFingerSwipe.reset();
    touch_.anchor = Anchor{frame.centroidX, frame.centroidY, n, frame.spreadRadius};
    flickAnchorTime_ = now;
    return true;
}

void Recognizer::measureTravel(FrameMeasures& frame) {
    const Anchor& anchor = *touch_.anchor;
    frame.travelX = frame.centroidX - anchor.x;
    frame.travelY = frame.centroidY - anchor.y;
    const float ax = std::fabs(frame.travelX);
    const float ay = std::fabs(frame.travelY);
    frame.primaryTravel = std::max(ax, ay);
    // Equal components read as vertical.
    if (ax > ay) {
        frame.direction = frame.travelX > 0 ? Direction::right : Direction::left;
    } else {
        frame.direction = frame.travelY > 0 ? Direction::up : Direction::down;
    }
    frame.downward = ay >= ax && frame.travelY < 0;
    frame.spreadChange = frame.spreadRadius - anchor.radius;
    frame.pinchThreshold = std::max(pinchThresholdFloor, pinchThresholdFactor * anchor.radius);
    if (frame.fingerCount == 5 &&
        (frame.spreadChange < 0 || options.discretePinches.contains(Gesture::fiveFingerSpread))) {
        frame.pinchThreshold = std::max(fiveFingerThresholdFloor, fiveFingerThresholdFactor * anchor.radius);
    }
    const float moved = std::max({touch_.maxMove, frame.primaryTravel, std::fabs(frame.spreadChange)});
    if (observer_ && moved - touch_.maxMove > touch_.largestStep) {
        touch_.largestStep = moved - touch_.maxMove;
        touch_.largestStepTime = frame.time;
    }
    touch_.maxMove = moved;
}

// Hold, rotation, pinch, then flick and swipe; a fired touch, or one below its peak, fires nothing.
std::optional<Gesture> Recognizer::recognize(const FrameMeasures& frame, double now) {
    const std::int64_t n = frame.fingerCount;
    if (touch_.fired || n != touch_.peak) return std::nullopt;
    if (n == 1) {
        if (auto hold = holdTest(now)) return hold;
    }
    if (n == 2 && touch_.rotationAxis) {
        if (auto rotation = rotationTest(frame)) return rotation;
    }
    if (frame.spreadMeasured) {
        const Outcome pinch = pinchStage(frame, now);
        if (pinch.decided) return pinch.gesture;
    }
    return flickAndSwipeStage(frame, now);
}

// ---- Stages ----

std::optional<Gesture> Recognizer::holdTest(double now) {
    if (!touch_.startTime || now - *touch_.startTime < holdDelay || touch_.maxMove > options.tapMaxMove) {
        return std::nullopt;
    }
    Gesture candidate = Gesture::hold(tapRegionAt(touch_.anchor->x, touch_.anchor->y));
    if (!accepts(candidate)) candidate = Gesture::hold(std::nullopt);
    if (!acceptsOrTells(candidate, now)) return std::nullopt;
    touch_.fired = true;
    return candidate;
}

std::optional<Gesture> Recognizer::rotationTest(const FrameMeasures& frame) {
    const float r0 = std::min(touch_.anchor->radius, frame.spreadRadius);
    if (!(r0 >= rotationMinRadius) || pinchEngaged() || !frame.twoFingerVector) return std::nullopt;
    const Vector a = *touch_.rotationAxis;
    const Vector v = *frame.twoFingerVector;
    float dot = a.x * v.x + a.y * v.y;
    float cross = a.x * v.y - a.y * v.x;
    // Keeps the angle within ±pi/2, so two contacts trading places read as no turn.
    if (dot < 0) {
        dot = -dot;
        cross = -cross;
    }
    const float angle = std::atan2(cross, dot);
    const float arc = r0 * std::fabs(angle);
    touch_.maxMove = std::max(touch_.maxMove, arc);
    if (!(std::fabs(angle) >= rotationMinAngle &&
          arc >= std::max(rotationTravelShare * frame.primaryTravel, std::fabs(frame.spreadChange)))) {
        return std::nullopt;
    }
    const Gesture rotation = Gesture::rotate(angle >= 0 ? Gesture::Rotation::counterclockwise
                                                        : Gesture::Rotation::clockwise);
    if (!acceptsOrTells(rotation, frame.time)) return std::nullopt;
    touch_.fired = true;
    return rotation;
}

Recognizer::Outcome Recognizer::pinchStage(const FrameMeasures& frame, double now) {
    const std::int64_t n = frame.fingerCount;
    const float spreadChange = frame.spreadChange;
    const float threshold = frame.pinchThreshold;
    const Gesture pinch = Gesture::pinch(n, spreadChange >= 0 ? PinchDirection::outward : PinchDirection::inward);
    const float change = std::fabs(spreadChange);
    if (n == 5 && spreadChange >= 0 && !pinchEngaged() &&
        change < fiveFingerSpreadShareOfTravel * frame.primaryTravel) {
        return {};
    }

    if (updateDockPinch(pinch, spreadChange, threshold, n == 5 ? fiveFingerDockPinchStartShare : dockPinchStartShare)) {
        return {true, {}};
    }

    if (ReversiblePinch* reversible = reversiblePinch()) {
        const float ratio = pinch == reversible->gesture ? change / threshold : 0.0f;
        if (reversible->active) {
            if (ratio > reversibleOffRatio) return {true, {}};
            reversible->active = false;
        } else {
            if (ratio < reversibleOnRatio) return {true, {}};
            reversible->active = true;
        }
        return {true, reversible->gesture};
    }

    if (change < threshold) return {};

    if (options.discretePinches.contains(pinch) && accepts(pinch)) {
        releasedPinch_.reset();
        touch_.fired = true;
        return {true, pinch};
    }
    if (releasedPinch_ && releasedPinch_->gesture.fingers() == pinch.fingers()) {
        if (releasedPinch_->gesture == pinch) return {true, {}};
        // The opposite pinch soon after a finished one runs the finished one's action again,
        // which undoes it, and keeps toggling within this touch.
        const Gesture released = releasedPinch_->gesture;
        releasedPinch_.reset();
        touch_.pinch = ReversiblePinch{released, false};
        touch_.anchor = Anchor{frame.centroidX, frame.centroidY, n, frame.spreadRadius};
        flickAnchorTime_ = now;
        return {true, released};
    }
    if (options.interactivePinches.contains(pinch) && accepts(pinch)) {
        releasedPinch_.reset();
        touch_.pinch = ReversiblePinch{pinch, true};
        return {true, pinch};
    }
    if (acceptsOrTells(pinch, now)) {
        touch_.fired = true;
        return {true, pinch};
    }
    return {};
}

bool Recognizer::updateDockPinch(const Gesture& pinch, float change, float threshold, float startFraction) {
    const double progress = std::min(std::fabs(change) / threshold, dockPinchProgressLimit);
    if (DockPinchFrame* running = runningDockPinch()) {
        // A normal pinch measures movement in its own sense, a resuming one movement against it.
        const bool inSense = (pinch == running->gesture) != running->resuming;
        const double next = inSense ? progress : 0.0;
        if (std::fabs(next - running->progress) >= dockPinchProgressStep) {
            running->phase = Phase::changed;
            running->progress = next;
            dockPinchFrame_ = *running;
        }
        return true;
    }
    if (!options.continuousDockPinches || std::fabs(change) < startFraction * threshold ||
        options.discretePinches.contains(pinch)) {
        return false;
    }
    if (options.interactivePinches.contains(pinch)) {
        releasedPinch_.reset();
        touch_.pinch = DockPinchFrame{pinch, Phase::began, progress, false};
        dockPinchFrame_ = std::get<DockPinchFrame>(touch_.pinch);
        return true;
    }
    if (releasedPinch_ && releasedPinch_->gesture.fingers() == pinch.fingers() && releasedPinch_->gesture != pinch &&
        !options.discretePinches.contains(releasedPinch_->gesture)) {
        const Gesture released = releasedPinch_->gesture;
        releasedPinch_.reset();
        touch_.pinch = DockPinchFrame{released, Phase::began, progress, true};
        dockPinchFrame_ = std::get<DockPinchFrame>(touch_.pinch);
        return true;
    }
    return false;
}

void Recognizer::endDockPinch(bool cancel, double now) {
    DockPinchFrame* running = runningDockPinch();
    if (!running) return;
    const bool cancelled = cancel || running->progress < 1.0;
    if (!cancelled && !running->resuming) {
        releasedPinch_ = ReleasedPinch{running->gesture, now + releasedPinchLifetime};
    }
    running->phase = cancelled ? Phase::cancelled : Phase::ended;
    dockPinchFrame_ = *running;
    touch_.pinch = std::monostate{};
}

std::optional<Gesture> Recognizer::flickAndSwipeStage(const FrameMeasures& frame, double now) {
    const std::int64_t n = frame.fingerCount;
    const float ax = std::fabs(frame.travelX);
    const float ay = std::fabs(frame.travelY);
    const float travel = frame.primaryTravel;

    // The edge slide one finger may make, or whether the swipe starts at an edge.
    std::optional<Gesture> edgeSlide;
    bool fromEdge = false;
    if (options.edgeDetection && n == 1) {
        const Anchor& anchor = *touch_.anchor;
        for (Edge edge : Edge::allCases()) {
            const auto along = edge.directions();
            if (along[0] != frame.direction && along[1] != frame.direction) continue;
            if (inEdgeBand(edge, anchor.x, anchor.y) && inEdgeBand(edge, frame.centroidX, frame.centroidY)) {
                edgeSlide = Gesture::edgeSlide(edge, frame.direction);
                break;
            }
        }
    } else if (options.edgeDetection && n >= 2 && n <= 5) {
        fromEdge = startsAtEdge(frame.direction, touch_.anchor->x, touch_.anchor->y);
    }
    const Gesture swipe = fromEdge ? Gesture::edgeSwipe(n, frame.direction) : Gesture::swipe(n, frame.direction);

    // The numbers first: they decide most frames without a lookup.
    if (now - flickAnchorTime_ <= flickDuration && travel >= flickMinTravel &&
        std::min(ax, ay) < diagonalShare * travel &&
        std::fabs(frame.spreadChange) < flickSpreadLimit * frame.pinchThreshold) {
        const Gesture flick = Gesture::flick(n, frame.direction);
        if (options.flickActions.contains(flick)) {
            std::optional<Gesture> fallback = n == 1 ? edgeSlide : std::optional<Gesture>(swipe);
            if (travel < options.swipeDistance || (fallback && !accepts(*fallback))) fallback.reset();
            touch_.pendingFlick = PendingFlick{flick, fallback, flickAnchorTime_ + flickDuration};
            return std::nullopt;
        }
    }
    touch_.pendingFlick.reset();

    if (travel < options.swipeDistance) {
        if (n == 5) touch_.pendingFiveFingerDown.reset();
        if (n == 3) touch_.pendingThreeFingerSwipe.reset();
        return std::nullopt;
    }

    if (n == 1) {
        // One finger never swipes; it may slide along an edge.
        if (!edgeSlide || !acceptsOrTells(*edgeSlide, now)) return std::nullopt;
        if (!touch_.trace.actions.empty()) {
            touch_.pendingEdgeSlide = edgeSlide; // a circle may still win at lift
            return std::nullopt;
        }
        touch_.fired = true;
        return edgeSlide;
    }

    if (!acceptsOrTells(swipe, now)) return std::nullopt;

    if (n == 5 && frame.downward) {
        const float change = std::fabs(frame.spreadChange);
        if (change < fiveFingerDownSpreadShare * frame.pinchThreshold) {
            const double since = touch_.pendingFiveFingerDown ? touch_.pendingFiveFingerDown->since : now;
            touch_.pendingFiveFingerDown = PendingFiveFingerDown{swipe, since};
            if (now - since >= fiveFingerDownConfirm && change <= fiveFingerDownMaxSpreadChange) {
                touch_.fired = true;
                return swipe;
            }
            return std::nullopt;
        }
        touch_.pendingFiveFingerDown.reset();
        return std::nullopt;
    }

    if (n == 3 && (!options.quadrantActions.empty() || options.previewedThreeFingerSwipes.contains(swipe))) {
        touch_.pendingThreeFingerSwipe = swipe;
        touch_.pendingQuadrantDrag = std::min(ax, ay) >= diagonalShare * travel;
        return std::nullopt;
    }

    touch_.fired = true;
    return swipe;
}

// ---- Lift ----

std::optional<Gesture> Recognizer::lift(double now) {
    std::optional<Gesture> gesture = liftGesture(now);
    reset();
    return gesture;
}

// What the lift fires, in order of precedence; the touch state is reset afterwards.
std::optional<Gesture> Recognizer::liftGesture(double now) {
    if (runningDockPinch()) {
        endDockPinch(false, now);
        return std::nullopt;
    }
    if (const ReversiblePinch* reversible = reversiblePinch()) {
        if (reversible->active) releasedPinch_ = ReleasedPinch{reversible->gesture, now + releasedPinchLifetime};
        return std::nullopt;
    }
    if (!touch_.fired) {
        if (touch_.pendingFlick && options.flickActions.contains(touch_.pendingFlick->gesture)) {
            // A flick counts when its fingers started leaving within the window.
            const double liftTime = touch_.flickLiftTime.value_or(now);
            return touch_.pendingFlick->deadline >= liftTime ? std::optional<Gesture>(touch_.pendingFlick->gesture)
                                                             : touch_.pendingFlick->swipe;
        }
        if (touch_.pendingFiveFingerDown) return touch_.pendingFiveFingerDown->gesture;
    }
    if (auto threeFinger = pendingThreeFingerAction()) return threeFinger;
    if (touch_.peak == 1 && !touch_.fired && !touch_.trace.actions.empty()) {
        if (auto rotation = classifyCircle(touch_.trace.points)) {
            const Gesture circle = Gesture::circle(*rotation);
            const auto& actions = touch_.trace.actions;
            if (std::find(actions.begin(), actions.end(), circle) != actions.end()) return circle;
        }
        if (touch_.pendingEdgeSlide) return touch_.pendingEdgeSlide;
    }
    if (observer_) tellWhyNoTap(now);
    if (touch_.startTime && !touch_.fired && now - *touch_.startTime <= options.tapMaxDuration &&
        touch_.maxMove <= options.tapMaxMove) {
        if (touch_.peak == 2 && touch_.twoFingerTapRegion &&
            options.twoFingerActions.contains(*touch_.twoFingerTapRegion)) {
            return touch_.twoFingerTapRegion;
        }
        if (touch_.peak == 1 && touch_.anchor) return finishSingleTap(touch_.anchor->x, touch_.anchor->y, now);
        const Gesture tap = Gesture::tap(touch_.peak);
        if (acceptsOrTells(tap, now)) return tap;
    }
    return std::nullopt;
}

std::optional<Gesture> Recognizer::finishSingleTap(float x, float y, double now) {
    const auto region = tapRegionAt(x, y);
    std::optional<Gesture> single;
    if (region && accepts(Gesture::regionTap(*region))) {
        single = Gesture::regionTap(*region);
    } else if (accepts(Gesture::tap(1))) {
        single = Gesture::tap(1);
    }
    const bool plainDouble = accepts(Gesture::doubleTap(std::nullopt));
    const bool regionDouble = region && accepts(Gesture::doubleTap(region));
    // Without a double tap to wait for, the tap fires at once.
    if (!plainDouble && !regionDouble) {
        if (!single) reject(Rejection::Reason::noAction, now, 0, 0, Gesture::tap(1));
        return single;
    }

    if (pendingSingleTap_ && now <= pendingSingleTap_->deadline) {
        if (regionDouble && tapRegionAt(pendingSingleTap_->x, pendingSingleTap_->y) == region) {
            pendingSingleTap_.reset();
            return Gesture::doubleTap(region);
        }
        if (plainDouble && std::fabs(x - pendingSingleTap_->x) <= doubleTapReach &&
            std::fabs(y - pendingSingleTap_->y) <= doubleTapReach) {
            pendingSingleTap_.reset();
            return Gesture::doubleTap(std::nullopt);
        }
    }
    // This tap is held in its turn; a tap held before it is released now.
    std::optional<Gesture> released = pendingSingleTap_ ? pendingSingleTap_->gesture : std::nullopt;
    pendingSingleTap_ = PendingSingleTap{now + singleTapWindow, x, y, single};
    return released;
}

// ---- Held single tap ----

std::optional<double> Recognizer::pendingSingleTapDeadline() const {
    if (!pendingSingleTap_) return std::nullopt;
    return pendingSingleTap_->deadline;
}

std::optional<Gesture> Recognizer::flushSingleTap(double time) {
    if (!pendingSingleTap_ || time < pendingSingleTap_->deadline) return std::nullopt;
    const auto tap = pendingSingleTap_->gesture;
    pendingSingleTap_.reset();
    return tap;
}

void Recognizer::cancelPendingSingleTap() { pendingSingleTap_.reset(); }

// ---- Three-finger preview, pinches, force touch ----

std::optional<Gesture::Quadrant> Recognizer::pendingQuadrant() const {
    if (touch_.peak != 3 || touch_.fired || !touch_.pendingThreeFingerSwipe || !touch_.pendingQuadrantDrag ||
        !touch_.threeFingerDestination) {
        return std::nullopt;
    }
    if (!options.quadrantActions.contains(Gesture::quadrantDrag(*touch_.threeFingerDestination))) return std::nullopt;
    return touch_.threeFingerDestination;
}

std::optional<Gesture> Recognizer::pendingThreeFingerAction() const {
    if (touch_.peak != 3 || touch_.fired) return std::nullopt;
    if (auto quadrant = pendingQuadrant()) return Gesture::quadrantDrag(*quadrant);
    return touch_.pendingThreeFingerSwipe;
}

std::optional<Gesture> Recognizer::retainedPinch() const {
    if (const DockPinchFrame* running = runningDockPinch()) return running->gesture;
    if (const ReversiblePinch* reversible = reversiblePinch()) return reversible->gesture;
    if (releasedPinch_) return releasedPinch_->gesture;
    return std::nullopt;
}

std::optional<Gesture> Recognizer::forceTouchTarget() const {
    if (palmBlocked_ || acceptedContactCount_ <= 0 || !touch_.currentForceTarget) return std::nullopt;
    return touch_.pressedTarget ? touch_.pressedTarget : touch_.currentForceTarget;
}

void Recognizer::updatePressureStage(int stage) {
    if (stage == 1) {
        if (!touch_.pressedTarget) {
            touch_.pressedTarget = palmBlocked_ || acceptedContactCount_ <= 0 ? std::nullopt
                                                                              : touch_.currentForceTarget;
        }
    } else if (stage == 0) {
        touch_.pressedTarget.reset();
    }
}

std::optional<Gesture> Recognizer::forceClick(const GestureNameSet& assignedActions) {
    if (touch_.fired || palmBlocked_ || acceptedContactCount_ <= 0 || !touch_.currentForceTarget) return std::nullopt;
    const Gesture target = touch_.pressedTarget ? *touch_.pressedTarget : *touch_.currentForceTarget;
    if (!assignedActions.contains(target)) return std::nullopt;
    touch_.fired = true;
    pendingSingleTap_.reset(); // a force click is no tap
    return target;
}

} // namespace corvane
