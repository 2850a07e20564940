/*
 * Scripts touches into lists of frames, each list under a name, and supplies a recognizer
 * configuration to play them against. Every builder starts a FrameScript of its own, chains
 * touches, moves and pauses on it and returns the frames gathered, so no builder depends on
 * another having run. all() joins the builders' results into one list for callers that want the
 * whole range. The options are separate from the streams: a caller hands them to a recognizer with
 * applyTo().
 */
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "FrameScript.h"
#include "ZadizezIved/Recognizer.h"

namespace corvane {

// Recorded frame streams of everyday use, 1 to 5 fingers, for allocation tests and benchmarks.
namespace gesture_streams {

struct Stream {
    std::string name;
    std::vector<FrameScript::Frame> frames;
};

// Options as a user with most gestures assigned would have them.
struct Options {
    Recognizer::Options options;

    Options() {
        options.edgeDetection = true;
        options.palmDetection = true;
        options.continuousDockPinches = true;
        options.interactivePinches = {"4-pinch-in", "5-pinch-in", "2-pinch-in"};
        options.discretePinches = {"5-spread", "2-spread"};
        // The braces hold addresses, so the gesture lists are walked in place rather than copied.
        for (const auto* list :
             {&Gesture::singleFingerTaps(), &Gesture::singleFingerDoubleTaps(), &Gesture::singleFingerHolds(),
              &Gesture::singleFingerEdgeSlides(), &Gesture::singleFingerCircles()}) {
            for (const auto& gesture : *list) options.oneFingerActions.insert(gesture);
        }
        for (const auto* list : {&Gesture::twoFingerRotations(), &Gesture::twoFingerRegionalTaps()}) {
            for (const auto& gesture : *list) options.twoFingerActions.insert(gesture);
        }
        for (auto name : {"2-tap", "2-pinch-in", "2-spread"}) options.twoFingerActions.insert(name);
        for (auto direction : Gesture::Direction::allCases()) {
            options.twoFingerActions.insert(Gesture::swipe(2, direction));
            options.twoFingerActions.insert(Gesture::edgeSwipe(2, direction));
            // Three-finger swipes go only into the previewed set, unlike the two-finger ones
            // above, which are entered as actions.
            options.previewedThreeFingerSwipes.insert(Gesture::swipe(3, direction));
        }
        options.flickActions = {"1-flick-left", "4-flick-up"};
        for (const auto& gesture : Gesture::threeFingerQuadrantDrags()) options.quadrantActions.insert(gesture);
    }

    // What the pipeline does before every frame: copy the current options in.
    void applyTo(Recognizer& recognizer) const { recognizer.options = options; }
};

inline Stream taps() {
    FrameScript s;
    // Nine spots, corners and edges included, each tapped twice 0.1 apart; the 0.5 pause then
    // separates one spot's pair from the next.
    for (float x : {0.1f, 0.5f, 0.9f}) {
        for (float y : {0.1f, 0.5f, 0.9f}) s.tap(x, y).wait(0.1).tap(x, y).wait(0.5);
    }
    s.tap(0.5f, 0.5f, 2).wait(0.3).tap(0.1f, 0.9f, 2).wait(0.3).tap(0.5f, 0.5f, 3).wait(0.3);
    s.down(1, 0.1f, 0.9f).hold(1.1).lift();
    return {"taps", s.frames};
}

// One and two fingers give six strokes, the other counts five: the last two lines add strokes that
// start near the left edge, at x = 0.1.
inline Stream swipes(int fingers) {
    FrameScript s;
    const float travel = 0.25f;
    s.down(fingers, 0.5f, 0.5f).move(-travel, 0).lift().wait(0.2);
    s.down(fingers, 0.5f, 0.5f).move(travel, 0).lift().wait(0.2);
    s.down(fingers, 0.5f, 0.5f).move(0, travel).hold(0.1).lift().wait(0.2);
    s.down(fingers, 0.5f, 0.5f).move(0, -travel).hold(0.1).lift().wait(0.2);
    s.down(fingers, 0.4f, 0.4f).move(0.2f, 0.2f).lift().wait(0.2);
    if (fingers == 2) s.down(fingers, 0.1f, 0.5f, 0.03f).move(0.2f, 0).lift().wait(0.2);
    if (fingers == 1) s.down(1, 0.1f, 0.3f).move(0, 0.2f).lift().wait(0.2);
    return {std::to_string(fingers) + "-finger swipes", s.frames};
}

inline Stream pinches(int fingers) {
    FrameScript s;
    const float spread = 0.1f;
    s.down(fingers, 0.5f, 0.5f, spread).spread(-0.5f * spread, 20).hold(0.1).lift().wait(0.5);
    s.down(fingers, 0.5f, 0.5f, 0.5f * spread).spread(0.5f * spread, 20).hold(0.1).lift().wait(4);
    s.down(fingers, 0.5f, 0.5f, spread).spread(-0.3f * spread, 10).spread(0.3f * spread, 10).lift().wait(0.5);
    if (fingers == 2) s.down(2, 0.5f, 0.5f, 0.06f).rotate(0.8f, 10).lift().wait(0.5);
    return {std::to_string(fingers) + "-finger pinches", s.frames};
}

// A long one-finger trace: three slow turns, then a tap.
inline Stream circleTrace() {
    FrameScript s;
    s.down(1, 0.7f, 0.5f).path(900, [](float t) {
        // At t = 0 the angle is 0 and the point (0.7, 0.5), exactly where the finger went down, so
        // the trace begins without a jump.
        const float a = 3 * 2 * 3.14159265f * t;
        return std::pair{0.5f + 0.2f * std::cos(a), 0.5f + 0.2f * std::sin(a)};
    });
    s.lift().wait(0.5).tap(0.5f, 0.5f).wait(0.5);
    return {"circle trace", s.frames};
}

inline std::vector<Stream> all() {
    std::vector<Stream> streams{taps(), circleTrace()};
    for (int n = 1; n <= 5; ++n) streams.push_back(swipes(n));
    // These are the finger counts that the pinch names in Options use.
    for (int n : {2, 4, 5}) streams.push_back(pinches(n));
    return streams;
}

} // namespace gesture_streams

} // namespace corvane
