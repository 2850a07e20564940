// Cost of deriving the recognizers' option sets (GestureOptions::derive) for the frontmost
// application, with it having a profile and without, as the number of assignments grows. The
// derivation runs on the main thread after every store change, so its cost must not grow with
// the configuration: the figures at 100, 1,000 and 10,000 assignments stay within a factor of
// two of each other. Reported per derivation, with "assignments" the size it ran at.
#include <benchmark/benchmark.h>

#include "Quillmont/actions/Store.h"
#include "Quillmont/input/GestureOptions.h"
#include "Quillmont/input/GesturePipeline.h"
#include "Quillmont/shell/QuadrantWindowPreview.h"
#include "Quillmont/windows/interaction/SnapPanels.h"
#include "ZadizezIved/Gesture.h"
#include "platform/sim/SimulatedDesktop.h"

#include <optional>
#include <string>
#include <vector>

namespace corvane {

namespace {

// Gestures a configuration assigns, global or per profile.
std::vector<std::string> assignableNames() {
    std::vector<std::string> names;
    for (const auto* list :
         {&Gesture::singleFingerTaps(), &Gesture::singleFingerDoubleTaps(), &Gesture::singleFingerHolds(),
          &Gesture::twoFingerRegionalTaps(), &Gesture::threeFingerQuadrantDrags()}) {
        for (const Gesture& gesture : *list) names.push_back(gesture.name());
    }
    for (int fingers = 2; fingers <= 5; ++fingers) {
        for (auto direction : Gesture::Direction::allCases())
            names.push_back(Gesture::swipe(fingers, direction).name());
    }
    return names;
}

// A configuration of `size` assignments: a few global ones, then profiles of a marker and
// twenty gestures each ("com.example.app0", "com.example.app1", …).
Store::ActionMap configuration(std::size_t size) {
    const auto names = assignableNames();
    Store::ActionMap actions;
    for (std::size_t k = 0; k < 16 && actions.size() < size; ++k) actions[names[k]] = Action{.keys = "cmd+k"};
    for (std::size_t profile = 0; actions.size() < size; ++profile) {
        const std::string id = "com.example.app" + std::to_string(profile);
        actions["app-profile:" + id] = Action{};
        for (std::size_t k = 0; k < 20 && actions.size() < size; ++k) {
            actions["app-gesture:" + id + ":" + names[(profile + k) % names.size()]] = Action{.keys = "cmd+j"};
        }
    }
    return actions;
}

struct Program {
    platform::sim::SimulatedDesktop desktop;
    GesturePipeline pipeline;
    Store store{desktop.services(), pipeline};
    HeadlessSnapPreview placementView;
    QuadrantWindowPreview preview{desktop.services(), store.windowManager(), placementView};
    GestureOptions options{{.store = store,
                            .pipeline = pipeline,
                            .preview = preview,
                            .system = desktop.systemInfo(),
                            .accessibility = desktop.accessibility(),
                            .events = desktop.events(),
                            .dockPinchProbeSucceeded = [] { return false; }}};
};

void derive(benchmark::State& state) {
    const auto size = static_cast<std::size_t>(state.range(0));
    const bool withProfile = state.range(1) != 0;
    Program program;
    program.store.reload(); // writes the default file, and with it the folder, as at a first launch
    if (!program.store.save(configuration(size))) {
        state.SkipWithError("the configuration could not be saved");
        return;
    }
    const std::optional<std::string> profile = withProfile ? "com.example.app1" : "com.example.none";
    for (auto _ : state) benchmark::DoNotOptimize(program.options.derive(profile, false));
    state.counters["assignments"] = static_cast<double>(program.store.actions().size());
    state.SetLabel(withProfile ? "application with a profile" : "application without a profile");
}
BENCHMARK(derive)
    ->Name("OptionDerivation/derive")
    ->ArgsProduct({{100, 1000, 10000}, {0, 1}})
    ->ArgNames({"assignments", "profile"})
    ->Unit(benchmark::kMicrosecond);

} // namespace

} // namespace corvane

BENCHMARK_MAIN();
