// Replay at length: recordings of 10 and 60 minutes (three-finger swipes and resting fingers,
// 100 frames a second throughout) run through the whole program as corvane-replay runs them:
// checked in a first pass, then played entry by entry with nothing kept. Reported per length:
// frames per second (both passes and the program's own work), and the peak of heap bytes in use
// during the session above what was in use before it, which must not grow with the length.
#include "Quillmont/replay/Recording.h"
#include "Quillmont/replay/ReplaySession.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace corvane::heap {

std::atomic<std::size_t> live{0};
std::atomic<std::size_t> peak{0};

void* allocate(std::size_t size) {
    void* p = std::malloc(size == 0 ? 1 : size);
    if (!p) throw std::bad_alloc();
    std::size_t now = live.fetch_add(malloc_usable_size(p), std::memory_order_relaxed) + malloc_usable_size(p);
    std::size_t high = peak.load(std::memory_order_relaxed);
    while (now > high && !peak.compare_exchange_weak(high, now, std::memory_order_relaxed)) {
    }
    return p;
}

void release(void* p) {
    if (!p) return;
    live.fetch_sub(malloc_usable_size(p), std::memory_order_relaxed);
    std::free(p);
}

} // namespace corvane::heap

void* operator new(std::size_t size) { return corvane::heap::allocate(size); }
void* operator new[](std::size_t size) { return corvane::heap::allocate(size); }
void operator delete(void* p) noexcept { corvane::heap::release(p); }
void operator delete[](void* p) noexcept { corvane::heap::release(p); }
void operator delete(void* p, std::size_t) noexcept { corvane::heap::release(p); }
void operator delete[](void* p, std::size_t) noexcept { corvane::heap::release(p); }

namespace corvane {

namespace {

constexpr int framesPerSecond = 100;

// A recording made up as it is read, so that its length costs no memory: per second, a
// three-finger swipe to the left over half a second, a lift, then two fingers resting.
class GeneratedRecording final : public Recording::Source {
public:
    explicit GeneratedRecording(int minutes) : frames_(minutes * 60 * framesPerSecond) {}

    int frames() const { return frames_; }

    Result<std::size_t> read(char* buffer, std::size_t size) override {
        std::size_t written = 0;
        while (written < size) {
            if (pendingAt_ == pending_.size()) {
                if (frame_ == frames_) break;
                makeLine(frame_++);
                pendingAt_ = 0;
            }
            std::size_t count = std::min(size - written, pending_.size() - pendingAt_);
            std::memcpy(buffer + written, pending_.data() + pendingAt_, count);
            written += count;
            pendingAt_ += count;
        }
        return written;
    }

    Status rewind() override {
        frame_ = 0;
        pending_.clear();
        pendingAt_ = 0;
        return Ok{};
    }

private:
    void makeLine(int frame) {
        char line[256];
        double t = 1.0 + frame / static_cast<double>(framesPerSecond);
        int step = frame % framesPerSecond;
        int length;
        if (step < 50) {
            double x = 0.7 - step * 0.008;
            length = std::snprintf(line, sizeof line,
                                   R"({"t": %.2f, "touches": [[%.4f, 0.45, 0.6], [%.4f, 0.5, 0.6], [%.4f, 0.47, 0.6]]})"
                                   "\n",
                                   t, x, x + 0.1, x + 0.2);
        } else if (step == 50) {
            length = std::snprintf(line, sizeof line,
                                   R"({"t": %.2f, "touches": []})"
                                   "\n",
                                   t);
        } else {
            length = std::snprintf(line, sizeof line,
                                   R"({"t": %.2f, "touches": [[0.4, 0.5, 0.6], [0.55, 0.5, 0.6]]})"
                                   "\n",
                                   t);
        }
        pending_.assign(line, static_cast<std::size_t>(length));
    }

    int frames_;
    int frame_ = 0;
    std::string pending_;
    std::size_t pendingAt_ = 0;
};

void replayRecording(benchmark::State& state) {
    const int minutes = static_cast<int>(state.range(0));
    std::size_t peakAbove = 0;
    int frames = 0;
    for (auto _ : state) {
        GeneratedRecording recording(minutes);
        frames = recording.frames();
        std::size_t before = heap::live.load();
        heap::peak.store(before);
        ReplaySession::Options options;
        options.keepLog = false;
        std::size_t printed = 0;
        {
            auto session = ReplaySession::create(recording, options, [&](std::string_view) { ++printed; });
            if (!session) {
                state.SkipWithError(session.error().description.c_str());
                return;
            }
            if (auto ran = (*session)->run(); !ran) {
                state.SkipWithError(ran.error().description.c_str());
                return;
            }
        }
        peakAbove = heap::peak.load() - before;
        benchmark::DoNotOptimize(printed);
    }
    state.counters["frames"] = frames;
    state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(frames),
                                                             benchmark::Counter::kIsIterationInvariantRate);
    state.counters["peak_heap_MiB"] = static_cast<double>(peakAbove) / (1024.0 * 1024.0);
}

BENCHMARK(replayRecording)
    ->Name("Replay/recording")
    ->ArgName("minutes")
    ->Arg(10)
    ->Arg(60)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

} // namespace corvane

BENCHMARK_MAIN();
