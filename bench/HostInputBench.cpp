// The host's input road: kernel events of a touchpad turned into contact frames, and the whole
// path from a touchpad's reports to the posted key — frames as the evdev framework hands them to
// the frame callback, the pipeline and its recognizer, the main queue, the store's action and
// the key posting: into the simulated desktop, and through XTest to the X display when one is
// reachable (run it under scripts/with-xvfb).
#include <benchmark/benchmark.h>
#include <linux/input.h>

#include "Quillmont/input/GestureInput.h"
#include "Quillmont/replay/ReplaySession.h"
#include "platform/EventServices.h"
#include "platform/host/evdev/ContactFrameAssembler.h"
#include "platform/host/x11/XTestEvents.h"
#include "tests/support/EvdevRecordings.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace corvane {

namespace {

// The recording starts in slot 0, where a device starts; played again and again it must say so,
// since its last events leave another slot current.
const platform::host::EventRecording& swipe() {
    static const auto recording = [] {
        auto loaded = loadEvdevRecording("i2c-three-finger-swipe-left.events");
        loaded.events.insert(loaded.events.begin(), {loaded.events.front().time, EV_ABS, ABS_MT_SLOT, 0});
        return loaded;
    }();
    return recording;
}

void framesFromKernelEvents(benchmark::State& state) {
    const auto& recording = swipe();
    platform::host::ContactFrameAssembler assembler(platform::host::touchpadGeometry(recording.device));
    std::int64_t frames = 0;
    for (auto _ : state) {
        for (const auto& event : recording.events) {
            if (assembler.feed(event)) {
                benchmark::DoNotOptimize(assembler.touches().data());
                ++frames;
            }
        }
    }
    state.SetItemsProcessed(frames);
    state.counters["events/frame"] = static_cast<double>(recording.events.size()) /
                                     static_cast<double>(frames / state.iterations());
}
BENCHMARK(framesFromKernelEvents);

// Counts the keyboard events that go out.
class CountingEvents final : public platform::EventServices {
public:
    explicit CountingEvents(platform::EventServices& inner) : inner_(inner) {}
    std::optional<platform::KeyboardEvent> createKeyboardEvent(std::optional<platform::EventSourceState> source,
                                                               std::uint16_t keyCode, bool keyDown) override {
        return inner_.createKeyboardEvent(source, keyCode, keyDown);
    }
    std::optional<platform::MouseEvent> createMouseEvent(std::optional<platform::EventSourceState> source,
                                                         platform::MouseEventType type, Point location,
                                                         platform::MouseButton button) override {
        return inner_.createMouseEvent(source, type, location, button);
    }
    std::optional<platform::ScrollEvent> createScrollEvent(std::optional<platform::EventSourceState> source,
                                                           platform::ScrollUnit units,
                                                           std::vector<std::int32_t> wheels) override {
        return inner_.createScrollEvent(source, units, std::move(wheels));
    }
    std::optional<platform::GestureEvent> createEvent() override { return inner_.createEvent(); }
    void post(const platform::PostedEvent& event, platform::EventTarget target) override {
        keys += std::holds_alternative<platform::KeyboardEvent>(event) ? 1 : 0;
        inner_.post(event, target);
    }
    std::uint64_t flagsState(platform::EventSourceState state) override { return inner_.flagsState(state); }
    std::optional<double> secondsSinceLastEvent(platform::EventSourceState state,
                                                platform::UserInputType type) override {
        return inner_.secondsSinceLastEvent(state, type);
    }
    bool preflightPostEventAccess() override { return inner_.preflightPostEventAccess(); }
    bool requestPostEventAccess() override { return inner_.requestPostEventAccess(); }
    platform::HIDEventBridge* hidEventBridge() override { return inner_.hidEventBridge(); }
    std::uint64_t eventTimestamp() override { return inner_.eventTimestamp(); }

    std::int64_t keys = 0;

private:
    platform::EventServices& inner_;
};

// One three-finger swipe a iteration, assigned a shortcut; the time covers every report of the
// swipe up to the key posted. range(0): 0 posts into the simulated desktop, 1 through XTest.
void reportToPostedKey(benchmark::State& state) {
    const bool xtest = state.range(0) == 1;
    platform::host::XTestEvents display([](std::string_view) {});
    if (xtest && !display.available()) {
        state.SkipWithError("no X display reachable: run it under scripts/with-xvfb");
        return;
    }
    std::optional<CountingEvents> counting;
    if (xtest) counting.emplace(display);
    Recording::TextSource noRecording("");
    auto session = ReplaySession::create(noRecording,
                                         {.configuration = R"({"3-swipe-left": {"keys": "ctrl+shift+t"}})",
                                          .events = counting ? &*counting : nullptr},
                                         [](std::string_view) {});
    if (!session.ok()) {
        state.SkipWithError("cannot set up the program");
        return;
    }
    ReplaySession& program = **session;
    program.launch();

    const auto& recording = swipe();
    platform::host::ContactFrameAssembler assembler(platform::host::touchpadGeometry(recording.device));
    const int device = 1; // any reference the pipeline has not seen stands for a new trackpad
    double offset = 0;
    std::int32_t frameNumber = 0;
    std::int64_t swipes = 0;
    const platform::ContactFrameCallback frame = program.input().frameCallback();
    const std::size_t before = program.desktop().effects().size();
    for (auto _ : state) {
        for (const auto& event : recording.events) {
            if (!assembler.feed(event)) continue;
            frame(&device, std::span<const Touch>(assembler.touches()), assembler.timestamp() + offset, frameNumber++);
        }
        // The clock moves on with the frames, so that each swipe is a gesture of its own.
        program.desktop().scheduler().advance(1);
        offset += 1;
        ++swipes;
    }
    state.SetItemsProcessed(swipes);
    const double keys = xtest ? static_cast<double>(counting->keys)
                              : static_cast<double>(program.desktop().effects().size() - before);
    // Two a swipe: the shortcut's key down and up (XTest presses and releases the modifiers
    // around them); on the simulated desktop every effect counts, those two among them.
    state.counters[xtest ? "keyEvents/swipe" : "effects/swipe"] = keys / static_cast<double>(swipes);
}
BENCHMARK(reportToPostedKey)->Arg(0)->Arg(1)->ArgName("xtest");

} // namespace

} // namespace corvane

BENCHMARK_MAIN();
