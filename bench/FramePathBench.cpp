// The whole frame path: FrameDispatch::onFrame as the multitouch framework calls it, for two
// trackpads on two threads while the main thread publishes option sets and reads the overlay
// sample. Reported per frame: time, allocations, and main-queue posts per thousand steady frames
// (fingers resting), which must be 0: a frame that changes nothing costs the main thread
// nothing. The lock hold time is the critical section alone (lock, FrameDispatch::process,
// unlock) on one thread.
#include "tests/support/CountingAllocations.h"

#include <benchmark/benchmark.h>

#include "Quillmont/actions/DockPinch.h"
#include "Quillmont/actions/Store.h"
#include "Quillmont/input/FrameDispatch.h"
#include "Quillmont/input/FrameRoute.h"
#include "Quillmont/input/GestureInput.h"
#include "Quillmont/input/GestureOptions.h"
#include "Quillmont/input/Multitouch.h"
#include "Quillmont/input/PipelineHost.h"
#include "Quillmont/shell/QuadrantWindowPreview.h"
#include "Quillmont/windows/interaction/SnapPanels.h"
#include "platform/sim/SimulatedDesktop.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace corvane {

namespace {

// The program's pieces on a simulated desktop with two trackpads, the pipeline behind its input and
// its devices started.
class Program final : public PipelineHost {
public:
    Program() {
        pipeline->setFrameRoute(
            std::make_shared<FrameRoute>(FrameRoute{desktop.scheduler(), desktop.workspace(), &multitouch,
                                                    std::shared_ptr<PipelineHost>(this, [](PipelineHost*) {})}));
        input.startDevices();
        pipeline->setOverlayContactCapture(true);
        options.refresh(std::nullopt, false);
    }

    Store& store() override { return store_; }
    GestureActions& actions() override { return store_; }
    DockPinch& dockPinch() override { return dockPinch_; }
    WindowPlacementPreview& quadrantWindowPreview() override { return preview_; }
    // The bench measures the frame path, not the overlays.
    void showDemoGesture(const Gesture&) override {}

    platform::sim::SimulatedDesktop desktop;
    std::shared_ptr<GesturePipeline> pipeline = std::make_shared<GesturePipeline>(&FrameDispatch::onFrame,
                                                                                  &FrameDispatch::onTouches);
    Multitouch multitouch{desktop.multitouch()};
    platform::sim::SimulatedTrackpad& first = desktop.addTrackpad(true);
    platform::sim::SimulatedTrackpad& second = desktop.addTrackpad(false);
    GestureInput input{pipeline, multitouch};
    Store store_{desktop.services(), *pipeline};
    DockPinch dockPinch_{{store_, store_.probes(), store_.systemActions()}, desktop.events(), desktop.scheduler()};
    HeadlessSnapPreview placementView_;
    QuadrantWindowPreview preview_{desktop.services(), store_.windowManager(), placementView_};
    GestureOptions options{{.store = store_,
                            .pipeline = *pipeline,
                            .preview = preview_,
                            .system = desktop.systemInfo(),
                            .accessibility = desktop.accessibility(),
                            .events = desktop.events(),
                            .dockPinchProbeSucceeded = [this] { return dockPinch_.probeSucceeded(); }}};
};

// Three fingers resting, as the framework's records.
std::vector<std::uint8_t> restingFingers(float x) {
    return platform::sim::SimulatedTrackpad::encode(
        {{x, 0.50f, 1.0f}, {x + 0.05f, 0.52f, 1.0f}, {x + 0.02f, 0.46f, 1.0f}});
}

constexpr double framePeriod = 0.008;

void lockHold(benchmark::State& state) {
    Program program;
    const std::vector<Touch> touches{{0.5f, 0.5f, 1.0f}, {0.55f, 0.52f, 1.0f}, {0.52f, 0.46f, 1.0f}};
    const platform::MultitouchDevice device = program.first.device();
    double time = 1;
    for (int warmUp = 0; warmUp < 100; ++warmUp) {
        auto locked = program.pipeline->lock();
        FrameDispatch::process(*locked, device, touches, 3, time += framePeriod, 0, false);
    }
    const auto allocationsBefore = counting_allocations::count.load();
    for (auto _ : state) {
        auto locked = program.pipeline->lock();
        benchmark::DoNotOptimize(FrameDispatch::process(*locked, device, touches, 3, time += framePeriod, 0, false));
    }
    const auto allocations = counting_allocations::count.load() - allocationsBefore;
    state.counters["allocs/frame"] = benchmark::Counter(static_cast<double>(allocations) /
                                                        static_cast<double>(state.iterations()));
}
BENCHMARK(lockHold)->Name("FramePath/lockHold");

// Shared by the two frame threads of one run.
struct ThreadedRun {
    Program program;
    std::atomic<bool> stop{false};
    std::atomic<std::uint64_t> publications{0};
    std::atomic<std::uint64_t> lockWaitNanoseconds{0};
    std::thread mainThread;
    std::size_t postsBefore = 0;
};
std::unique_ptr<ThreadedRun> run;

// The main thread's part: publish the option sets (alternating two profiles, so held taps are
// cancelled each time) and read the overlay sample, as the delegate and the overlays do.
void mainThreadWork(ThreadedRun& shared) {
    std::uint64_t count = 0;
    while (!shared.stop.load(std::memory_order_relaxed)) {
        shared.program.options.refresh(count % 2 ? std::optional<std::string>("com.apple.Notes") : std::nullopt, false);
        const auto start = std::chrono::steady_clock::now();
        auto sample = shared.program.pipeline->overlaySnapshot();
        const auto waited = std::chrono::steady_clock::now() - start;
        benchmark::DoNotOptimize(sample);
        shared.lockWaitNanoseconds += static_cast<std::uint64_t>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(waited).count());
        ++count;
    }
    shared.publications = count;
}

void twoDevicesThreaded(benchmark::State& state) {
    if (state.thread_index() == 0) {
        run = std::make_unique<ThreadedRun>();
        run->postsBefore = run->program.desktop.scheduler().pendingCount();
        run->mainThread = std::thread(mainThreadWork, std::ref(*run));
    }
    // The other thread waits at the loop's start barrier until the set-up above is done.
    ThreadedRun* shared = nullptr;
    const bool firstDevice = state.thread_index() == 0;
    const auto records = restingFingers(firstDevice ? 0.3f : 0.6f);
    double time = 1;
    platform::MultitouchDevice device = nullptr;
    platform::ContactFrameCallback frame;
    std::int32_t frameNumber = 0;
    for (auto _ : state) {
        if (!shared) {
            shared = run.get();
            device = firstDevice ? shared->program.first.device() : shared->program.second.device();
            frame = shared->program.input.frameCallback();
        }
        frame(device, records.data(), 3, time += framePeriod, ++frameNumber);
    }
    if (state.thread_index() == 0) {
        run->stop = true;
        run->mainThread.join();
        const auto posts = run->program.desktop.scheduler().pendingCount() - run->postsBefore;
        const auto frames = static_cast<double>(state.iterations()) * state.threads();
        state.counters["posts/1000 frames"] = benchmark::Counter(static_cast<double>(posts) * 1000 / frames);
        state.counters["publications"] = benchmark::Counter(static_cast<double>(run->publications));
        state.counters["main lock wait ns"] = benchmark::Counter(
            run->publications ? static_cast<double>(run->lockWaitNanoseconds) / static_cast<double>(run->publications)
                              : 0);
        run.reset();
    }
}
BENCHMARK(twoDevicesThreaded)->Name("FramePath/twoDevices")->Threads(2)->UseRealTime();

} // namespace

} // namespace corvane

BENCHMARK_MAIN();
