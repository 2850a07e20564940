#include "ZadizezIved/Recognizer.h"

#include <algorithm>
#include <cmath>

#include "ZadizezIved/internal/TapRegionAt.h"

namespace corvane {

namespace {

using Direction = Gesture::Direction;
using Edge = Gesture::Edge;
using PinchDirection = Gesture::PinchDirection;
using Phase = Recognizer::DockPinchPhase;

constexpr std::size_t maxTracePoints = 1024;
constexpr double traceSpacing = 0.003;
constexpr double holdDelay = 1.0;
constexpr double singleTapWindow = 0.28;
constexpr float doubleTapReach = 0.12f;
constexpr double releasedPinchLifetime = 3.0;
constexpr double fiveFingerDownConfirm = 0.035;
constexpr float flickMinTravel = 0.045f;
constexpr float edgeBand = 0.15f;
// One 32-bit float step below the float nearest to pi/7 (0.44879895).
constexpr float rotationMinAngle = 0.44879892f;

Gesture::Quadrant quadrantOf(float x, float y) {
    const bool left = x < 0.5f;
    if (y >= 0.5f) return left ? Gesture::Quadrant::upperLeft : Gesture::Quadrant::upperRight;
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

}  // namespace

// The quantities of one frame with accepted contacts, measured against the anchor.
struct Recognizer::FrameMeasures {
    std::int64_t n = 0;
    float cx = 0;
    float cy = 0;
    bool spreadMeasured = false;
    float r = 0;
    std::optional<Vector> v;
    float dx = 0;
    float dy = 0;
    float p = 0;
    Direction direction = Direction::left;
    bool downward = false;
    float dr = 0;
    float threshold = 0;
};

Recognizer::Recognizer() {
    traceActions_.reserve(Gesture::singleFingerCircles().size());
    tracePoints_.reserve(maxTracePoints);
}

bool Recognizer::acceptsContact(const Touch& touch) const {
    if (palmBlocked_) return false;
    // A position that is not a number would make the centroid one and fire spurious gestures.
    if (!std::isfinite(touch.x) || !std::isfinite(touch.y)) return false;
    if (palmDetection && !(touch.size <= palmSize)) return false;
    return touch.y >= restingEdge;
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
            return oneFingerActions.contains(gesture);
        case Kind::flick:
        case Kind::swipe:
        case Kind::edgeSwipe:
        case Kind::tap:
        case Kind::pinch: {
            const std::int64_t n = gesture.fingers();
            if (n == 1) return oneFingerActions.contains(gesture);
            if (n >= minFingers) return true;
            if (n == 2) return twoFingerActions.contains(gesture);
            return false;
        }
        case Kind::twoFingerRegionTap:
        case Kind::rotate:
            return 2 >= minFingers || twoFingerActions.contains(gesture);
        case Kind::quadrantDrag:
            return 3 >= minFingers;
    }
    return false;
}

void Recognizer::reset() {
    startTime_.reset();
    twoFingerTapRegion_.reset();
    pendingFlick_.reset();
    flickLiftTime_.reset();
    currentForceTarget_.reset();
    pressedTarget_.reset();
    peak_ = 0;
    fired_ = false;
    maxMove_ = 0;
    rotationAxis_.reset();
    anchor_.reset();
    threeFingerDestination_.reset();
    pendingThreeFingerSwipe_.reset();
    pendingFiveFingerDown_.reset();
    pendingQuadrantDrag_ = false;
    reversiblePinch_.reset();
    reversiblePinchActive_ = false;
    traceActions_.clear();  // keeps the storage for the next touch
    tracePoints_.clear();
    pendingEdgeSlide_.reset();
}

bool Recognizer::spreadMeasured(std::int64_t n) const {
    if (n == 4 || n == 5) return true;
    if (n != 2) return false;
    if (!twoFingerActions.empty() || minFingers < 3) return true;
    const auto retained = retainedPinch();
    return retained && retained->fingers() == 2;
}

std::optional<Gesture> Recognizer::feed(std::span<const Touch> touches, double now) {
    dockPinchFrame_.reset();
    if (releasedPinch_ && now > releasedPinch_->deadline) releasedPinch_.reset();

    if (palmDetection && std::any_of(touches.begin(), touches.end(),
                                     [&](const Touch& touch) { return touch.size > palmSize; })) {
        palmBlocked_ = true;
        releasedPinch_.reset();
        endDockPinch(true, now);
        pendingSingleTap_.reset();
        reset();
    }
    if (palmBlocked_) {
        acceptedContactCount_ = 0;
        if (touches.empty()) palmBlocked_ = false;
        return std::nullopt;
    }

    // A lone finger resting on the near edge still counts when a tap in its bottom-row cell is
    // assigned: that is the only way to reach those cells.
    bool restingFinger = false;
    if (touches.size() == 1 && peak_ <= 1) {
        const Touch& touch = touches[0];
        if (touch.y < restingEdge && (!palmDetection || touch.size <= palmSize)) {
            if (auto region = tapRegionAt(touch.x, touch.y)) {
                restingFinger = accepts(Gesture::regionTap(*region)) || accepts(Gesture::doubleTap(region));
            }
        }
    }

    FrameMeasures frame;
    float sumX = 0;
    float sumY = 0;
    const Touch* first = nullptr;
    const Touch* second = nullptr;
    for (const Touch& touch : touches) {
        if (!restingFinger && !acceptsContact(touch)) continue;
        ++frame.n;
        sumX += touch.x;
        sumY += touch.y;
        if (!first) {
            first = &touch;
        } else if (!second) {
            second = &touch;
        }
    }
    const std::int64_t n = frame.n;
    acceptedContactCount_ = n;
    if (n == 0) return lift(now);

    if (!startTime_) startTime_ = now;
    if (n > peak_) {
        endDockPinch(true, now);
        if (reversiblePinch_) {
            fired_ = reversiblePinchActive_;
            reversiblePinch_.reset();
            reversiblePinchActive_ = false;
        }
        pendingFlick_.reset();
        flickLiftTime_.reset();
    } else if (n < peak_) {
        if (!flickLiftTime_) flickLiftTime_ = now;
    } else {
        flickLiftTime_.reset();
    }
    const bool firstTwoFingerFrame = n == 2 && peak_ < 2;
    peak_ = std::max(peak_, n);
    if ((reversiblePinch_ || dockPinch_) && n < peak_) return std::nullopt;

    frame.cx = sumX / static_cast<float>(n);
    frame.cy = sumY / static_cast<float>(n);
    if (firstTwoFingerFrame) twoFingerTapRegion_ = Gesture::twoFingerRegionTap(tapRegionAt(frame.cx, frame.cy));

    if (n == 1 && peak_ == 1) {
        currentForceTarget_ = Gesture::forceTouch(tapRegionAt(frame.cx, frame.cy));
    } else {
        currentForceTarget_.reset();
        pressedTarget_.reset();
    }

    if (n == 3 && peak_ == 3) {
        threeFingerDestination_ = quadrantOf(frame.cx, frame.cy);
    } else if (peak_ >= 4) {
        threeFingerDestination_.reset();
    }

    frame.spreadMeasured = spreadMeasured(n);
    if (frame.spreadMeasured) {
        float sum = 0;
        for (const Touch& touch : touches) {
            if (!restingFinger && !acceptsContact(touch)) continue;
            const float ox = touch.x - frame.cx;
            const float oy = touch.y - frame.cy;
            sum += std::sqrt(ox * ox + oy * oy);
        }
        frame.r = sum / static_cast<float>(n);
    }
    if (n == 2) frame.v = Vector{second->x - first->x, second->y - first->y};

    if (peak_ == 1 && !fired_) {
        if (!anchor_) {
            traceActions_.clear();
            for (const Gesture& circle : Gesture::singleFingerCircles()) {
                if (accepts(circle)) traceActions_.push_back(circle);
            }
        }
        if (!traceActions_.empty() && tracePoints_.size() < maxTracePoints) {
            const TracePoint point{frame.cx, frame.cy};
            if (tracePoints_.empty() ||
                std::hypot(point.x - tracePoints_.back().x, point.y - tracePoints_.back().y) >= traceSpacing) {
                tracePoints_.push_back(point);
            }
        }
        pendingEdgeSlide_.reset();
    }

    // The first frame at a new finger count only anchors.
    if (!anchor_ || anchor_->count != n) {
        rotationAxis_ = frame.v;
        if (n == 3) pendingThreeFingerSwipe_.reset();
        anchor_ = Anchor{frame.cx, frame.cy, n, frame.r};
        flickAnchorTime_ = now;
        return std::nullopt;
    }

    frame.dx = frame.cx - anchor_->x;
    frame.dy = frame.cy - anchor_->y;
    const float ax = std::fabs(frame.dx);
    const float ay = std::fabs(frame.dy);
    frame.p = std::max(ax, ay);
    if (ax > ay) {
        frame.direction = frame.dx > 0 ? Direction::right : Direction::left;
    } else {
        frame.direction = frame.dy > 0 ? Direction::up : Direction::down;
    }
    frame.downward = ay >= ax && frame.dy < 0;
    frame.dr = frame.r - anchor_->radius;
    frame.threshold = std::max(0.035f, 0.2f * anchor_->radius);
    if (n == 5 && (frame.dr < 0 || discretePinches.contains(std::string_view("5-spread")))) {
        frame.threshold = std::max(0.024f, 0.13f * anchor_->radius);
    }
    maxMove_ = std::max({maxMove_, frame.p, std::fabs(frame.dr)});

    if (fired_ || n != peak_) return std::nullopt;
    if (n == 1) {
        if (auto hold = holdTest(now)) return hold;
    }
    if (n == 2 && rotationAxis_) {
        if (auto rotation = rotationTest(frame)) return rotation;
    }
    if (frame.spreadMeasured) {
        const Outcome pinch = pinchStage(frame, now);
        if (pinch.decided) return pinch.gesture;
    }
    return flickAndSwipeStage(frame, now);
}

std::optional<Gesture> Recognizer::holdTest(double now) {
    if (!startTime_ || now - *startTime_ < holdDelay || maxMove_ > tapMaxMove) return std::nullopt;
    Gesture candidate = Gesture::hold(tapRegionAt(anchor_->x, anchor_->y));
    if (!accepts(candidate)) candidate = Gesture::hold(std::nullopt);
    if (!accepts(candidate)) return std::nullopt;
    fired_ = true;
    return candidate;
}

std::optional<Gesture> Recognizer::rotationTest(const FrameMeasures& frame) {
    const float r0 = std::min(anchor_->radius, frame.r);
    if (!(r0 >= 0.025f) || dockPinch_ || reversiblePinch_ || !frame.v) return std::nullopt;
    const Vector a = *rotationAxis_;
    const Vector v = *frame.v;
    float dot = a.x * v.x + a.y * v.y;
    float cross = a.x * v.y - a.y * v.x;
    // Keeps the angle within ±pi/2, so two contacts trading places read as no turn.
    if (dot < 0) {
        dot = -dot;
        cross = -cross;
    }
    const float angle = std::atan2(cross, dot);
    const float arc = r0 * std::fabs(angle);
    maxMove_ = std::max(maxMove_, arc);
    const Gesture rotation =
        Gesture::rotate(angle >= 0 ? Gesture::Rotation::counterclockwise : Gesture::Rotation::clockwise);
    if (std::fabs(angle) >= rotationMinAngle && arc >= std::max(0.75f * frame.p, std::fabs(frame.dr)) &&
        accepts(rotation)) {
        fired_ = true;
        return rotation;
    }
    return std::nullopt;
}

Recognizer::Outcome Recognizer::pinchStage(const FrameMeasures& frame, double now) {
    const Gesture pinch = Gesture::pinch(frame.n, frame.dr >= 0 ? PinchDirection::outward : PinchDirection::inward);
    const float change = std::fabs(frame.dr);
    // Five fingers whose spread grows by less than half their travel are moving, not spreading.
    if (frame.n == 5 && frame.dr >= 0 && !dockPinch_ && !reversiblePinch_ && change < 0.5f * frame.p) return {};

    if (updateDockPinch(pinch, frame.dr, frame.threshold, frame.n == 5 ? 0.85f : 0.12f)) return {true, {}};

    if (reversiblePinch_) {
        const float ratio = pinch == *reversiblePinch_ ? change / frame.threshold : 0.0f;
        if (reversiblePinchActive_) {
            if (ratio > 0.45f) return {true, {}};
            reversiblePinchActive_ = false;
        } else {
            if (ratio < 1.0f) return {true, {}};
            reversiblePinchActive_ = true;
        }
        return {true, reversiblePinch_};
    }

    if (change < frame.threshold) return {};

    if (discretePinches.contains(pinch) && accepts(pinch)) {
        releasedPinch_.reset();
        fired_ = true;
        return {true, pinch};
    }
    if (releasedPinch_ && releasedPinch_->gesture.fingers() == pinch.fingers()) {
        if (releasedPinch_->gesture == pinch) return {true, {}};
        // The opposite pinch soon after a finished one runs the finished one's action again,
        // which undoes it, and keeps toggling within this touch.
        const Gesture released = releasedPinch_->gesture;
        releasedPinch_.reset();
        reversiblePinch_ = released;
        reversiblePinchActive_ = false;
        anchor_ = Anchor{frame.cx, frame.cy, frame.n, frame.r};
        flickAnchorTime_ = now;
        return {true, released};
    }
    if (interactivePinches.contains(pinch) && accepts(pinch)) {
        releasedPinch_.reset();
        reversiblePinch_ = pinch;
        reversiblePinchActive_ = true;
        return {true, pinch};
    }
    if (accepts(pinch)) {
        fired_ = true;
        return {true, pinch};
    }
    return {};
}

bool Recognizer::updateDockPinch(const Gesture& pinch, float change, float threshold, float startFraction) {
    const double progress = std::min(std::fabs(change) / threshold, 2.5f);
    if (dockPinch_) {
        // A normal pinch measures movement in its own sense, a resuming one movement against it.
        const bool inSense = (pinch == dockPinch_->gesture) != dockPinch_->resuming;
        const double next = inSense ? progress : 0.0;
        if (std::fabs(next - dockPinch_->progress) >= 0.005) {
            dockPinch_->phase = Phase::changed;
            dockPinch_->progress = next;
            dockPinchFrame_ = dockPinch_;
        }
        return true;
    }
    if (!continuousDockPinches || discretePinches.contains(pinch) || std::fabs(change) < startFraction * threshold) {
        return false;
    }
    if (interactivePinches.contains(pinch)) {
        releasedPinch_.reset();
        dockPinch_ = DockPinchFrame{pinch, Phase::began, progress, false};
        dockPinchFrame_ = dockPinch_;
        return true;
    }
    if (releasedPinch_ && releasedPinch_->gesture.fingers() == pinch.fingers() && releasedPinch_->gesture != pinch &&
        !discretePinches.contains(releasedPinch_->gesture)) {
        const Gesture released = releasedPinch_->gesture;
        releasedPinch_.reset();
        dockPinch_ = DockPinchFrame{released, Phase::began, progress, true};
        dockPinchFrame_ = dockPinch_;
        return true;
    }
    return false;
}

void Recognizer::endDockPinch(bool cancel, double now) {
    if (!dockPinch_) return;
    const bool cancelled = cancel || dockPinch_->progress < 1.0;
    if (!cancelled && !dockPinch_->resuming) releasedPinch_ = ReleasedPinch{dockPinch_->gesture, now + releasedPinchLifetime};
    dockPinch_->phase = cancelled ? Phase::cancelled : Phase::ended;
    dockPinchFrame_ = dockPinch_;
    dockPinch_.reset();
}

std::optional<Gesture> Recognizer::flickAndSwipeStage(const FrameMeasures& frame, double now) {
    const std::int64_t n = frame.n;
    const float ax = std::fabs(frame.dx);
    const float ay = std::fabs(frame.dy);

    std::optional<Gesture> edgeSlide;
    bool fromEdge = false;
    if (edgeDetection && n == 1) {
        for (Edge edge : Edge::allCases()) {
            const auto along = edge.directions();
            if (along[0] != frame.direction && along[1] != frame.direction) continue;
            if (inEdgeBand(edge, anchor_->x, anchor_->y) && inEdgeBand(edge, frame.cx, frame.cy)) {
                edgeSlide = Gesture::edgeSlide(edge, frame.direction);
                break;
            }
        }
    } else if (edgeDetection && n >= 2 && n <= 5) {
        fromEdge = startsAtEdge(frame.direction, anchor_->x, anchor_->y);
    }
    const Gesture swipe = fromEdge ? Gesture::edgeSwipe(n, frame.direction) : Gesture::swipe(n, frame.direction);

    const Gesture flick = Gesture::flick(n, frame.direction);
    if (flickActions.contains(flick) && now - flickAnchorTime_ <= flickDuration && frame.p >= flickMinTravel &&
        std::min(ax, ay) < 0.5f * frame.p && std::fabs(frame.dr) < 0.75f * frame.threshold) {
        std::optional<Gesture> fallback = n == 1 ? edgeSlide : std::optional<Gesture>(swipe);
        if (frame.p < swipeDistance || (fallback && !accepts(*fallback))) fallback.reset();
        pendingFlick_ = PendingFlick{flick, fallback, flickAnchorTime_ + flickDuration};
        return std::nullopt;
    }
    pendingFlick_.reset();

    if (frame.p < swipeDistance) {
        if (n == 5) pendingFiveFingerDown_.reset();
        if (n == 3) pendingThreeFingerSwipe_.reset();
        return std::nullopt;
    }

    if (n == 1) {
        // One finger never swipes; it may slide along an edge.
        if (!edgeSlide || !accepts(*edgeSlide)) return std::nullopt;
        if (!traceActions_.empty()) {
            pendingEdgeSlide_ = edgeSlide;  // a circle may still win at lift
            return std::nullopt;
        }
        fired_ = true;
        return edgeSlide;
    }

    if (!accepts(swipe)) return std::nullopt;

    if (n == 5 && frame.downward) {
        if (std::fabs(frame.dr) < 0.85f * frame.threshold) {
            const double since = pendingFiveFingerDown_ ? pendingFiveFingerDown_->since : now;
            pendingFiveFingerDown_ = PendingFiveFingerDown{swipe, since};
            if (now - since >= fiveFingerDownConfirm && std::fabs(frame.dr) <= 0.012f) {
                fired_ = true;
                return swipe;
            }
            return std::nullopt;
        }
        pendingFiveFingerDown_.reset();
        return std::nullopt;
    }

    if (n == 3 && (!quadrantActions.empty() || previewedThreeFingerSwipes.contains(swipe))) {
        pendingThreeFingerSwipe_ = swipe;
        pendingQuadrantDrag_ = std::min(ax, ay) >= 0.5f * frame.p;
        return std::nullopt;
    }

    fired_ = true;
    return swipe;
}

std::optional<Gesture> Recognizer::lift(double now) {
    if (dockPinch_) {
        endDockPinch(false, now);
        reset();
        return std::nullopt;
    }
    if (reversiblePinch_) {
        if (reversiblePinchActive_) releasedPinch_ = ReleasedPinch{*reversiblePinch_, now + releasedPinchLifetime};
        reset();
        return std::nullopt;
    }
    if (!fired_) {
        if (pendingFlick_ && flickActions.contains(pendingFlick_->gesture)) {
            // A flick counts when its fingers started leaving within the window.
            const double liftTime = flickLiftTime_.value_or(now);
            const std::optional<Gesture> result =
                pendingFlick_->deadline >= liftTime ? std::optional<Gesture>(pendingFlick_->gesture) : pendingFlick_->swipe;
            reset();
            return result;
        }
        if (pendingFiveFingerDown_) {
            const Gesture swipe = pendingFiveFingerDown_->gesture;
            reset();
            return swipe;
        }
    }
    if (auto threeFinger = pendingThreeFingerAction()) {
        reset();
        return threeFinger;
    }
    if (peak_ == 1 && !fired_ && !traceActions_.empty()) {
        if (auto rotation = classifyCircle(tracePoints_)) {
            const Gesture circle = Gesture::circle(*rotation);
            if (std::find(traceActions_.begin(), traceActions_.end(), circle) != traceActions_.end()) {
                reset();
                return circle;
            }
        }
        if (pendingEdgeSlide_) {
            const Gesture slide = *pendingEdgeSlide_;
            reset();
            return slide;
        }
    }
    if (startTime_ && !fired_ && now - *startTime_ <= tapMaxDuration && maxMove_ <= tapMaxMove) {
        if (peak_ == 2 && twoFingerTapRegion_ && twoFingerActions.contains(*twoFingerTapRegion_)) {
            const Gesture tap = *twoFingerTapRegion_;
            reset();
            return tap;
        }
        if (peak_ == 1 && anchor_) {
            const auto tap = finishSingleTap(anchor_->x, anchor_->y, now);
            reset();
            return tap;
        }
        const Gesture tap = Gesture::tap(peak_);
        reset();
        if (accepts(tap)) return tap;
        return std::nullopt;
    }
    reset();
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
    if (!plainDouble && !regionDouble) return single;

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

std::optional<Gesture::Quadrant> Recognizer::pendingQuadrant() const {
    if (peak_ != 3 || fired_ || !pendingThreeFingerSwipe_ || !pendingQuadrantDrag_ || !threeFingerDestination_) {
        return std::nullopt;
    }
    if (!quadrantActions.contains(Gesture::quadrantDrag(*threeFingerDestination_))) return std::nullopt;
    return threeFingerDestination_;
}

std::optional<Gesture> Recognizer::pendingThreeFingerAction() const {
    if (peak_ != 3 || fired_) return std::nullopt;
    if (auto quadrant = pendingQuadrant()) return Gesture::quadrantDrag(*quadrant);
    return pendingThreeFingerSwipe_;
}

std::optional<Gesture> Recognizer::retainedPinch() const {
    if (dockPinch_) return dockPinch_->gesture;
    if (reversiblePinch_) return reversiblePinch_;
    if (releasedPinch_) return releasedPinch_->gesture;
    return std::nullopt;
}

std::optional<Gesture> Recognizer::forceTouchTarget() const {
    if (palmBlocked_ || acceptedContactCount_ <= 0 || !currentForceTarget_) return std::nullopt;
    return pressedTarget_ ? pressedTarget_ : currentForceTarget_;
}

void Recognizer::updatePressureStage(int stage) {
    if (stage == 1) {
        if (!pressedTarget_) {
            pressedTarget_ = palmBlocked_ || acceptedContactCount_ <= 0 ? std::nullopt : currentForceTarget_;
        }
    } else if (stage == 0) {
        pressedTarget_.reset();
    }
}

std::optional<Gesture> Recognizer::forceClick(const GestureNameSet& assignedActions) {
    if (fired_ || palmBlocked_ || acceptedContactCount_ <= 0 || !currentForceTarget_) return std::nullopt;
    const Gesture target = pressedTarget_ ? *pressedTarget_ : *currentForceTarget_;
    if (!assignedActions.contains(target)) return std::nullopt;
    fired_ = true;
    pendingSingleTap_.reset();  // a force click is no tap
    return target;
}

} // namespace corvane
