// The recognizer's limits, each pinned from both sides: a case runs one scenario twice, once with
// the measured quantity exactly on its limit or just inside it, once one representable step
// outside, and names what came of each run.
//
// The positions and times are chosen so that the recognizer's own arithmetic reproduces them
// exactly: centroids of stacked contacts, differences of numbers within a factor of two of each
// other, and sums of a number with itself.

#include "ZadizezIved/CircleClassifier.h"
#include "ZadizezIved/Recognizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace corvane {

namespace {

double above(double value) { return std::nextafter(value, std::numeric_limits<double>::infinity()); }
double below(double value) { return std::nextafter(value, -std::numeric_limits<double>::infinity()); }
float above(float value) { return std::nextafter(value, std::numeric_limits<float>::infinity()); }

// A step of a three-contact centroid near 0.5: the smallest change three stacked contacts
// reproduce exactly.
const float centroidStep = std::ldexp(1.0f, -23);

// A recognizer fed frames at exact timestamps, collecting the names of what fires.
struct Pad {
    Recognizer recognizer;
    std::vector<std::string> names;

    Pad& frame(double time, const std::vector<Touch>& touches) {
        if (auto gesture = recognizer.feed(touches, time)) names.push_back(gesture->name());
        return *this;
    }
    Pad& lift(double time) { return frame(time, {}); }

    std::string fired() const {
        std::string text;
        for (const auto& name : names) text += (text.empty() ? "" : " ") + name;
        return text.empty() ? "nothing" : text;
    }
    std::string accepted() const { return "accepted " + std::to_string(recognizer.acceptedContactCount()); }
};

// n contacts on one point; for the values used here their centroid is exactly the point.
std::vector<Touch> stacked(int n, float x, float y) {
    return std::vector<Touch>(static_cast<std::size_t>(n), Touch{x, y, 1});
}

// n contacts evenly on a circle of `radius` around (x, y); one contact sits on the point.
std::vector<Touch> around(int n, float x, float y, float radius) {
    if (n == 1) return stacked(1, x, y);
    std::vector<Touch> touches;
    for (int k = 0; k < n; ++k) {
        const float angle = 2 * 3.14159265f * static_cast<float>(k) / static_cast<float>(n);
        touches.push_back(Touch{x + radius * std::cos(angle), y + radius * std::sin(angle), 1});
    }
    return touches;
}

std::vector<Touch> moved(std::vector<Touch> touches, float dx, float dy) {
    for (auto& touch : touches) {
        touch.x += dx;
        touch.y += dy;
    }
    return touches;
}

// A one-finger double tap whose taps come down `dx` and `dy` apart, starting at (0.12, 0.12).
std::string doubleTapAcross(float dx, float dy) {
    Pad pad;
    pad.recognizer.options.oneFingerActions = {"1-tap", "1-double-tap"};
    pad.frame(10.0, stacked(1, 0.12f, 0.12f)).lift(10.05);
    pad.frame(10.1, stacked(1, 0.12f + dx, 0.12f + dy)).lift(10.15);
    return pad.fired();
}

// Three fingers that move left by 0.13 as a pending "3-flick-left", anchored at `anchorTime`;
// `finish` ends the touch.
std::string pendingThreeFingerFlick(double anchorTime,
                                    const std::function<void(Pad&, const std::vector<Touch>&)>& finish) {
    Pad pad;
    pad.recognizer.options.flickActions = {"3-flick-left"};
    const auto start = around(3, 0.5f, 0.5f, 0.03f);
    pad.frame(anchorTime, start);
    finish(pad, moved(start, -0.13f, 0));
    return pad.fired();
}

struct BoundaryCase {
    const char* name;
    // Runs the scenario with the quantity on or just inside its limit (true), or just outside it.
    std::function<std::string(bool inside)> run;
    std::string inside;
    std::string outside;
};

void PrintTo(const BoundaryCase& boundary, std::ostream* out) { *out << boundary.name; }

const std::vector<BoundaryCase>& boundaryCases() {
    static const std::vector<BoundaryCase> cases{
        {"TapLastsAtMostTapMaxDuration",
         [](bool inside) {
             Pad pad;
             pad.recognizer.options.oneFingerActions = {"1-tap"};
             pad.frame(10.0, stacked(1, 0.5f, 0.5f)).lift(inside ? 10.25 : above(10.25));
             return pad.fired();
         },
         "1-tap", "nothing"},
        {"TapMovesAtMostTapMaxMove",
         [](bool inside) {
             Pad pad;
             pad.recognizer.options.oneFingerActions = {"1-tap"};
             // 0.06 - 0.03 is exactly 0.03 in floats.
             const float to = inside ? 0.03f : std::nextafter(0.03f, 0.0f);
             pad.frame(10.0, stacked(1, 2 * 0.03f, 0.5f)).frame(10.01, stacked(1, to, 0.5f)).lift(10.02);
             return pad.fired();
         },
         "1-tap", "nothing"},
        {"HoldNeedsOneSecond",
         [](bool inside) {
             Pad pad;
             pad.recognizer.options.oneFingerActions = {"1-hold"};
             pad.frame(10.0, stacked(1, 0.5f, 0.5f)).frame(inside ? 11.0 : below(11.0), stacked(1, 0.5f, 0.5f));
             return pad.fired();
         },
         "1-hold", "nothing"},
        {"SwipeTravelsAtLeastSwipeDistance",
         [](bool inside) {
             Pad pad;
             pad.recognizer.options.swipeDistance = inside ? 0.125f : above(0.125f);
             pad.frame(10.0, stacked(3, 0.5f, 0.5f)).frame(10.01, stacked(3, 0.375f, 0.5f)).lift(10.02);
             return pad.fired();
         },
         "3-swipe-left", "nothing"},
        {"QuadrantSplitsAtOneHalfUpperAndRight",
         [](bool inside) {
             Pad pad;
             const float at = inside ? 0.5f : 0.5f - centroidStep;
             pad.frame(10.0, stacked(3, at, at));
             const auto quadrant = pad.recognizer.threeFingerDestination();
             return quadrant ? std::string(quadrant->rawValue()) : "none";
         },
         "upper-right", "lower-left"},
        {"EqualTravelIsVertical",
         [](bool inside) {
             Pad pad;
             const float x = inside ? 0.625f : 0.625f + centroidStep;
             pad.frame(10.0, stacked(3, 0.5f, 0.5f)).frame(10.01, stacked(3, x, 0.625f));
             return pad.fired();
         },
         "3-swipe-up", "3-swipe-right"},
        {"ReleasedPinchLivesUntilItsDeadline",
         [](bool inside) {
             Pad pad;
             pad.recognizer.options.interactivePinches = {"4-pinch-in"};
             pad.frame(10.0, around(4, 0.5f, 0.5f, 0.1f)).frame(10.01, around(4, 0.5f, 0.5f, 0.05f)).lift(11.0);
             pad.lift(inside ? 14.0 : above(14.0)); // released at the lift, for 3 s
             const auto retained = pad.recognizer.retainedPinch();
             return pad.fired() + ", retained " + (retained ? retained->name() : "nothing");
         },
         "4-pinch-in, retained 4-pinch-in", "4-pinch-in, retained nothing"},
        {"PalmScanBlocksOnlyAboveThePalmSize",
         [](bool inside) {
             Pad pad;
             pad.frame(10.0, {{0.5f, 0.5f, 1}, {0.3f, 0.3f, inside ? 2.2f : above(2.2f)}});
             return pad.accepted();
         },
         "accepted 2", "accepted 0"},
        {"DoubleTapReachesAcross", [](bool inside) { return doubleTapAcross(inside ? 0.12f : above(0.12f), 0); },
         "1-double-tap", "1-tap"},
        {"DoubleTapReachesAlong", [](bool inside) { return doubleTapAcross(0, inside ? 0.12f : above(0.12f)); },
         "1-double-tap", "1-tap"},
        {"FiveFingerSwipeDownConfirmsAfterItsDelay",
         [](bool inside) {
             Pad pad;
             const auto start = around(5, 0.5f, 0.6f, 0.06f);
             pad.frame(0.025, start).frame(0.035, moved(start, 0, -0.15f)); // pending from 0.035
             pad.frame(inside ? 2 * 0.035 : below(2 * 0.035), moved(start, 0, -0.15f));
             return pad.fired();
         },
         "5-swipe-down", "nothing"},
        {"TraceKeepsAtMostItsCap",
         [](bool inside) {
             // A circle of 1,024 or 1,023 points, then the finger crosses the middle: a full trace
             // no longer takes the crossing point, so the circle stands.
             Pad pad;
             pad.recognizer.options.oneFingerActions = {"1-circle-counterclockwise"};
             const int points = inside ? 1024 : 1023;
             double time = 10.0;
             for (int k = 0; k < points; ++k, time += 0.01) {
                 const float angle = 0.02f * static_cast<float>(k);
                 pad.frame(time, stacked(1, 0.5f + 0.2f * std::cos(angle), 0.5f + 0.2f * std::sin(angle)));
             }
             pad.frame(time, stacked(1, 0.5f, 0.5f)).lift(time + 0.01);
             return pad.fired();
         },
         "1-circle-counterclockwise", "nothing"},
        {"FlickTravelsAtLeastItsMinimum",
         [](bool inside) {
             Pad pad;
             pad.recognizer.options.flickActions = {"1-flick-left"};
             // 0.09 - 0.045 is exactly 0.045 in floats.
             const float to = inside ? 0.045f : above(0.045f);
             pad.frame(10.0, stacked(1, 2 * 0.045f, 0.5f)).frame(10.01, stacked(1, to, 0.5f)).lift(10.02);
             return pad.fired();
         },
         "1-flick-left", "nothing"},
        {"FlickMovesWithinItsWindow",
         [](bool inside) {
             return pendingThreeFingerFlick(0.18, [&](Pad& pad, const std::vector<Touch>& away) {
                 const double at = inside ? 2 * 0.18 : above(2 * 0.18);
                 pad.frame(at, away).lift(at);
             });
         },
         "3-flick-left", "3-swipe-left"},
        {"FlickLiftsByItsDeadline",
         [](bool inside) {
             return pendingThreeFingerFlick(0.18, [&](Pad& pad, const std::vector<Touch>& away) {
                 pad.frame(0.2, away).lift(inside ? 2 * 0.18 : above(2 * 0.18));
             });
         },
         "3-flick-left", "3-swipe-left"},
        {"FlickSurvivesAFingerLeavingButNotOneAdded",
         [](bool inside) {
             return pendingThreeFingerFlick(10.0, [&](Pad& pad, const std::vector<Touch>& away) {
                 pad.frame(10.01, away);
                 auto changed = away;
                 if (inside) {
                     changed.pop_back();
                 } else {
                     changed.push_back(Touch{0.3f, 0.3f, 1});
                 }
                 pad.frame(10.02, changed).lift(10.03);
             });
         },
         "3-flick-left", "nothing"},
        {"RestingFingerCountsOnlyWhileThePeakIsOne",
         [](bool inside) {
             Pad pad;
             pad.recognizer.options.oneFingerActions = {"1-region-tap-bottom-left"};
             const std::vector<Touch> first = inside ? std::vector<Touch>{{0.1f, 0.3f, 1}}
                                                     : std::vector<Touch>{{0.1f, 0.3f, 1}, {0.3f, 0.3f, 1}};
             pad.frame(10.0, first).frame(10.01, {{0.1f, 0.02f, 1}});
             return pad.accepted();
         },
         "accepted 1", "accepted 0"},
        {"CircleKeepsOutOfItsCentre",
         [](bool inside) {
             // A turn of radius 0.5 around the origin, so normalised points are the points; after
             // its first point the trace dips to 0.12 from the centre.
             std::vector<TracePoint> trace;
             for (int k = 0; k <= 64; ++k) {
                 const double angle = 2 * 3.141592653589793 * k / 64;
                 trace.push_back({0.5 * std::cos(angle), 0.5 * std::sin(angle)});
                 if (k == 0) trace.push_back({inside ? 0.12 : below(0.12), 0});
             }
             const auto rotation = classifyCircle(trace);
             return rotation ? std::string(rotation->rawValue()) : "nothing";
         },
         "counterclockwise", "nothing"},
    };
    return cases;
}

class RecognizerBoundaryTest : public ::testing::TestWithParam<BoundaryCase> {};

TEST_P(RecognizerBoundaryTest, JustInsideAndJustOutside) {
    const BoundaryCase& boundary = GetParam();
    EXPECT_EQ(boundary.run(true), boundary.inside) << "just inside";
    EXPECT_EQ(boundary.run(false), boundary.outside) << "just outside";
}

INSTANTIATE_TEST_SUITE_P(Limits, RecognizerBoundaryTest, ::testing::ValuesIn(boundaryCases()),
                         [](const ::testing::TestParamInfo<BoundaryCase>& each) {
                             return std::string(each.param.name);
                         });

} // namespace

} // namespace corvane
