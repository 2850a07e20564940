// What the recognizer tells an observer about contacts it left out and touches that made no
// gesture, and that telling it changes nothing the recognizer decides.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "ZadizezIved/Recognizer.h"
#include "support/FrameScript.h"
#include "support/GestureStreams.h"

namespace corvane {

namespace {

using Reason = Rejection::Reason;

// Keeps a copy of each rejection in the order the recognizer told it. One touch can be rejected
// for several reasons, so tests search the list by reason instead of expecting a single entry.
struct HeardRejections final : RecognizerObserver {
    std::vector<Rejection> heard;
    void rejected(const Rejection& rejection) override { heard.push_back(rejection); }

    // Gives the earliest rejection with this reason, or nothing if it was not heard. The result is
    // a copy, so it stays valid after the list is cleared.
    std::optional<Rejection> first(Reason reason) const {
        for (const Rejection& rejection : heard) {
            if (rejection.reason == reason) return rejection;
        }
        return std::nullopt;
    }
};

using Frames = std::vector<FrameScript::Frame>;

// Three fingers in a row at x, x + 0.1, x + 0.2.
std::vector<Touch> three(float x, float y = 0.5f, float size = 1.0f) {
    // The size goes to the middle contact alone, so three(0.4f, 0.5f, 3.5f) is one palm between
    // two ordinary fingers at 0.4 and 0.6.
    return {{x, y, 1.0f}, {x + 0.1f, y, size}, {x + 0.2f, y, 1.0f}};
}

// Frames the default options make nothing of, each for one reason.
struct RejectionCase {
    const char* what;
    Frames frames;
    Reason reason;
    // The measured quantity, in the unit of the reason: a contact size, a position, a finger
    // count, seconds or a distance. It is 0, like the limit, where the reason compares nothing, as
    // for notFinite and noAction.
    double value;
    double limit;
};

// The order matters: the test below takes the jump by index 6 and the missing action as the last
// entry, so a new case must not shift either. Three cases share the same frames, because one step
// from 0.4 to 0.45 is at once too far for a tap (0.05 > 0.03), a jump, and too short for a swipe
// (0.05 < 0.12).
std::vector<RejectionCase> rejectionCases() {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    return {
        {"a palm", {{three(0.4f, 0.5f, 3.5f), 0}, {{}, 0.1}}, Reason::palm, 3.5, 2.2},
        {"a thumb on the near edge", {{{{0.5f, 0.02f, 1}}, 0}, {{}, 0.1}}, Reason::restingEdge, 0.02, 0.05},
        {"a contact without a position", {{{{nan, 0.5f, 1}}, 0}, {{}, 0.1}}, Reason::notFinite, 0, 0},
        {"six fingers",
         {{{{0.1f, 0.5f, 1}, {0.2f, 0.5f, 1}, {0.3f, 0.5f, 1}, {0.4f, 0.5f, 1}, {0.5f, 0.5f, 1}, {0.6f, 0.5f, 1}}, 0},
          {{}, 0.1}},
         Reason::tooManyFingers,
         6,
         5},
        {"a tap held too long",
         {{three(0.4f), 0}, {three(0.4f), 0.2}, {three(0.4f), 0.4}, {{}, 0.4}},
         Reason::tooLong,
         0.4,
         0.25},
        {"a tap that moved too far",
         {{three(0.4f), 0}, {three(0.4f), 0.02}, {three(0.45f), 0.04}, {{}, 0.06}},
         Reason::tooFar,
         0.05,
         0.03},
        {"a tap that jumped",
         {{three(0.4f), 0}, {three(0.4f), 0.02}, {three(0.45f), 0.04}, {{}, 0.06}},
         Reason::jump,
         0.05,
         0.03},
        {"a swipe too short",
         {{three(0.4f), 0}, {three(0.4f), 0.02}, {three(0.45f), 0.04}, {{}, 0.06}},
         Reason::tooShort,
         0.05,
         0.12},
        {"a one-finger tap without an action", {{{{0.5f, 0.5f, 1}}, 0}, {{}, 0.05}}, Reason::noAction, 0, 0},
    };
}

} // namespace

TEST(RecognizerObserver, HearsWhyEachTouchMadeNoGesture) {
    for (const RejectionCase& c : rejectionCases()) {
        // A fresh recognizer for each case keeps a palm or a held tap of one case from affecting
        // the next.
        Recognizer recognizer;
        HeardRejections observer;
        recognizer.setObserver(&observer);
        for (const auto& frame : c.frames) EXPECT_FALSE(recognizer.feed(frame.touches, frame.time)) << c.what;
        auto heard = observer.first(c.reason);
        ASSERT_TRUE(heard.has_value()) << c.what;
        // The positions are floats, so 0.45f - 0.4f is not exactly 0.05 and needs a tolerance.
        EXPECT_NEAR(heard->value, c.value, 1e-5) << c.what;
        EXPECT_NEAR(heard->limit, c.limit, 1e-5) << c.what;
    }
    // The jump is told with the frame it happened in; the missing action with its gesture.
    auto cases = rejectionCases();
    Recognizer recognizer;
    HeardRejections observer;
    recognizer.setObserver(&observer);
    for (const auto& frame : cases[6].frames) recognizer.feed(frame.touches, frame.time);
    // The step happens in the frame at 0.04 and the lift follows at 0.06, so this time shows that
    // the jump is not put off until the lift.
    EXPECT_DOUBLE_EQ(observer.first(Reason::jump)->time, 0.04);
    observer.heard.clear();
    for (const auto& frame : cases.back().frames) recognizer.feed(frame.touches, frame.time);
    EXPECT_EQ(observer.first(Reason::noAction)->gesture, Gesture::tap(1));
}

TEST(RecognizerObserver, ATouchThatMadeItsGestureHearsNothingOfTaps) {
    Recognizer recognizer;
    HeardRejections observer;
    recognizer.setObserver(&observer);
    const Frames tap{{three(0.4f), 0}, {three(0.4f), 0.05}, {{}, 0.1}};
    std::optional<Gesture> made;
    // Each frame overwrites the result, so what remains is the answer to the last frame, the lift.
    for (const auto& frame : tap) made = recognizer.feed(frame.touches, frame.time);
    EXPECT_EQ(made, Gesture::tap(3));
    EXPECT_TRUE(observer.heard.empty());
}

TEST(RecognizerObserver, DecidesAlikeWithAndWithoutAnObserver) {
    const gesture_streams::Options everyday;
    auto streams = gesture_streams::all();
    gesture_streams::Stream rejected{"rejected", {}};
    double offset = 0;
    for (const RejectionCase& c : rejectionCases()) {
        // The frame is taken by value because its time is shifted here.
        for (auto frame : c.frames) {
            frame.time += offset;
            rejected.frames.push_back(frame);
        }
        // The longest case lasts 0.4 s, so steps of 10 s keep the times rising and the touches
        // well apart.
        offset += 10;
    }
    streams.push_back(rejected);
    // The first pass runs with the everyday options, the second with the defaults.
    for (bool assigned : {true, false}) {
        Recognizer watched;
        Recognizer unwatched;
        HeardRejections observer;
        watched.setObserver(&observer);
        double streamOffset = 0;
        std::size_t frames = 0;
        for (const auto& stream : streams) {
            for (const auto& frame : stream.frames) {
                if (assigned) {
                    everyday.applyTo(watched);
                    everyday.applyTo(unwatched);
                }
                const double time = frame.time + streamOffset;
                // Stops at the first difference, since two recognizers that have parted would fail
                // each later comparison as well.
                ASSERT_EQ(watched.feed(frame.touches, time), unwatched.feed(frame.touches, time))
                    << stream.name << " frame " << frames;
                EXPECT_EQ(watched.dockPinchFrame(), unwatched.dockPinchFrame());
                EXPECT_EQ(watched.acceptedContactCount(), unwatched.acceptedContactCount());
                EXPECT_EQ(watched.pendingSingleTapDeadline(), unwatched.pendingSingleTapDeadline());
                EXPECT_EQ(watched.pendingThreeFingerAction(), unwatched.pendingThreeFingerAction());
                // Flushing comes last because it can use up the held tap, whose deadline is
                // compared above.
                EXPECT_EQ(watched.flushSingleTap(time), unwatched.flushSingleTap(time));
                ++frames;
            }
            streamOffset += 1000;
        }
        // Without a single rejection heard, the equal results would say nothing about the
        // observer's influence.
        EXPECT_FALSE(observer.heard.empty());
    }
}

} // namespace corvane
