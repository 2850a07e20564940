// Cost of Recognizer::feed per frame over recorded 1- to 5-finger streams. The frame path runs
// at trackpad rate under the pipeline's lock, so it must stay far below a microsecond and must
// not allocate; "allocs/frame" counts every heap allocation made while feeding.
#include "tests/support/CountingAllocations.h"

#include <benchmark/benchmark.h>

#include <string>

#include "ZadizezIved/Recognizer.h"
#include "tests/support/GestureStreams.h"

namespace corvane {

namespace {

void feedStream(benchmark::State& state, gesture_streams::Stream (*make)(), bool copyOptions) {
    const auto stream = make();
    const gesture_streams::Options options;
    Recognizer recognizer;
    options.applyTo(recognizer);
    const auto& frames = stream.frames;
    const double period = frames.back().time - frames.front().time + 10;
    double offset = 0;
    // One pass first, so one-time set-up is not counted.
    for (const auto& frame : frames) benchmark::DoNotOptimize(recognizer.feed(frame.touches, frame.time));
    offset += period;

    std::size_t next = 0;
    const auto allocationsBefore = allocationCount();
    for (auto _ : state) {
        const auto& frame = frames[next];
        if (copyOptions) options.applyTo(recognizer);
        benchmark::DoNotOptimize(recognizer.feed(frame.touches, frame.time + offset));
        if (++next == frames.size()) {
            next = 0;
            offset += period;
        }
    }
    const auto allocations = allocationCount() - allocationsBefore;
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["allocs/frame"] = benchmark::Counter(static_cast<double>(allocations) / iterations);
    state.counters["frames"] = benchmark::Counter(iterations, benchmark::Counter::kIsRate);
    state.SetLabel(stream.name);
}

gesture_streams::Stream oneFingerSwipes() { return gesture_streams::swipes(1); }
gesture_streams::Stream twoFingerSwipes() { return gesture_streams::swipes(2); }
gesture_streams::Stream threeFingerSwipes() { return gesture_streams::swipes(3); }
gesture_streams::Stream fourFingerSwipes() { return gesture_streams::swipes(4); }
gesture_streams::Stream fiveFingerSwipes() { return gesture_streams::swipes(5); }
gesture_streams::Stream twoFingerPinches() { return gesture_streams::pinches(2); }
gesture_streams::Stream fourFingerPinches() { return gesture_streams::pinches(4); }
gesture_streams::Stream fiveFingerPinches() { return gesture_streams::pinches(5); }

// Fingers that rest without moving for two seconds at a time: the most common frame of all.
gesture_streams::Stream resting(int fingers) {
    FrameScript script;
    script.down(fingers, 0.5f, 0.5f).hold(2.0).lift().wait(0.2);
    return {std::to_string(fingers) + " fingers resting", script.frames};
}
gesture_streams::Stream twoFingersResting() { return resting(2); }
gesture_streams::Stream fiveFingersResting() { return resting(5); }

} // namespace

BENCHMARK_CAPTURE(feedStream, taps, &gesture_streams::taps, false);
BENCHMARK_CAPTURE(feedStream, swipes1, &oneFingerSwipes, false);
BENCHMARK_CAPTURE(feedStream, swipes2, &twoFingerSwipes, false);
BENCHMARK_CAPTURE(feedStream, swipes3, &threeFingerSwipes, false);
BENCHMARK_CAPTURE(feedStream, swipes4, &fourFingerSwipes, false);
BENCHMARK_CAPTURE(feedStream, swipes5, &fiveFingerSwipes, false);
BENCHMARK_CAPTURE(feedStream, pinches2, &twoFingerPinches, false);
BENCHMARK_CAPTURE(feedStream, pinches4, &fourFingerPinches, false);
BENCHMARK_CAPTURE(feedStream, pinches5, &fiveFingerPinches, false);
BENCHMARK_CAPTURE(feedStream, circleTrace, &gesture_streams::circleTrace, false);
BENCHMARK_CAPTURE(feedStream, resting2, &twoFingersResting, false);
BENCHMARK_CAPTURE(feedStream, resting5, &fiveFingersResting, false);
// The options copied in before every frame, as the pipeline did before it counted publications.
BENCHMARK_CAPTURE(feedStream, swipes3_withOptionCopy, &threeFingerSwipes, true);
BENCHMARK_CAPTURE(feedStream, circleTrace_withOptionCopy, &gesture_streams::circleTrace, true);

} // namespace corvane

BENCHMARK_MAIN();
