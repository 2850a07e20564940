// The demo mode's touch tracker as it runs: the 1/60 s tick of the controller (copying the
// pipeline's overlay sample under the lock), the tracker layer's repaint of a 2560 × 1600 screen
// through Qt's offscreen platform, for five fingers that move on every frame. Reported:
//  - RedrawOneSecondAt60Hz: the CPU time of one second of redrawing (60 ticks, each with a new
//    sample), which is the CPU the tracker costs per second (goal: under 20 ms), the repaints per
//    second (60) and the pixels they cover;
//  - TickWithoutChange: the cost of a tick whose sample did not change, and its repaints
//    (which must be 0).
#include <benchmark/benchmark.h>

#include "support/WidgetsBenchMain.h"

#include "Quillmont/input/GesturePipeline.h"
#include "Quillmont/shell/DemoGestureOverlay.h"
#include "Quillmont/shell/qt/QtDemoOverlayView.h"
#include "Quillmont/shell/qt/TouchTrackerPanel.h"
#include "platform/sim/SimulatedDesktop.h"

#include <QApplication>

#include <cmath>
#include <cstdlib>

namespace corvane {

namespace {

class Tracker {
public:
    Tracker() {
        desktop.addScreen(Rect(0, 0, 2560, 1600));
        overlay.setTrackingEnabled(true);
        move(0);
        tick();
    }

    // Five fingers on a slow circle, as a new frame would report them.
    void move(int frame) {
        auto state = pipeline.lock();
        auto& sample = state->overlaySample;
        sample.contacts.clear();
        for (int finger = 0; finger < 5; ++finger) {
            double angle = 0.05 * frame + finger * 1.2566;
            sample.contacts.push_back({Touch{static_cast<float>(0.5 + 0.3 * std::cos(angle)),
                                             static_cast<float>(0.5 + 0.3 * std::sin(angle)), 1},
                                       true});
        }
        sample.isTouching = true;
        sample.updatedAt = desktop.scheduler().uptime() + 0.001 * frame;
    }

    // One tick of the controller, then whatever painting Qt does for it.
    void tick() {
        desktop.scheduler().advance(DemoGestureOverlay::trackerInterval);
        QApplication::processEvents();
    }

    int repaints() const { return view.trackerPanel() ? view.trackerPanel()->paintCount() : 0; }
    // The pixels of the last repaint.
    double paintedPixels() const {
        if (!view.trackerPanel()) return 0;
        double pixels = 0;
        for (const QRect& rect : view.trackerPanel()->lastPaintedRegion()) pixels += rect.width() * rect.height();
        return pixels;
    }

    platform::sim::SimulatedDesktop desktop;
    GesturePipeline pipeline;
    QtDemoOverlayView view;
    DemoGestureOverlay overlay{{desktop.scheduler(), desktop.screens(), desktop.pointer(), pipeline, view}};
};

void RedrawOneSecondAt60Hz(benchmark::State& state) {
    Tracker tracker;
    int frame = 0;
    int repaints = tracker.repaints();
    double pixels = 0;
    for (auto _ : state) {
        for (int i = 0; i < 60; ++i) {
            tracker.move(++frame);
            tracker.tick();
            pixels += tracker.paintedPixels();
        }
    }
    const auto seconds = static_cast<double>(state.iterations());
    state.counters["repaints/s"] = benchmark::Counter(static_cast<double>(tracker.repaints() - repaints) / seconds);
    state.counters["pixels/repaint"] = benchmark::Counter(pixels / (60 * seconds));
}
BENCHMARK(RedrawOneSecondAt60Hz)->Unit(benchmark::kMillisecond);

void TickWithoutChange(benchmark::State& state) {
    Tracker tracker;
    int repaints = tracker.repaints();
    for (auto _ : state) tracker.tick();
    state.counters["repaints"] = benchmark::Counter(static_cast<double>(tracker.repaints() - repaints));
}
BENCHMARK(TickWithoutChange)->Unit(benchmark::kMicrosecond);

} // namespace

} // namespace corvane

int main(int argc, char** argv) { return corvane::runWidgetsBenchmarks(argc, argv); }
