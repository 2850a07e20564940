// Loading and saving the configuration: the text read into records and written back, and one
// assignment changed through the store (which writes the whole file), at 1,000 and 10,000
// assignments. Reported per operation, with "assignments" the size it ran at.
#include <benchmark/benchmark.h>

#include "Quillmont/actions/Store.h"
#include "Quillmont/input/GesturePipeline.h"
#include "Quillmont/model/ConfigurationFile.h"
#include "ZadizezIved/Gesture.h"
#include "platform/sim/SimulatedDesktop.h"

#include <string>
#include <vector>

namespace corvane {

namespace {

// `size` assignments: profiles of twenty gestures each, with keys, shell commands and loops.
ConfigurationFile::ActionMap configuration(std::size_t size) {
    std::vector<std::string> names;
    for (int fingers = 1; fingers <= 5; ++fingers) {
        for (auto direction : Gesture::Direction::allCases()) {
            names.push_back(Gesture::swipe(fingers, direction).name());
            names.push_back(Gesture::flick(fingers, direction).name());
        }
    }
    ConfigurationFile::ActionMap actions;
    for (std::size_t k = 0; actions.size() < size; ++k) {
        const std::string key = "app-gesture:com.example.app" + std::to_string(k / 20) + ":" + names[k % names.size()];
        switch (k % 3) {
        case 0:
            actions[key] = Action{.keys = "cmd+shift+" + std::to_string(k % 10)};
            break;
        case 1:
            actions[key] = Action{.shell = "open -a 'Mission Control'"};
            break;
        default:
            actions[key] = Action{.keys = "cmd+]", .repeatMilliseconds = 250, .repeatWhileTouching = true};
            break;
        }
    }
    return actions;
}

void load(benchmark::State& state) {
    const auto size = static_cast<std::size_t>(state.range(0));
    const std::string text = ConfigurationFile::encode(configuration(size));
    for (auto _ : state) benchmark::DoNotOptimize(ConfigurationFile::decode(text));
    state.counters["assignments"] = static_cast<double>(size);
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(load)
    ->Name("Configuration/load")
    ->Arg(1000)
    ->Arg(10000)
    ->ArgName("assignments")
    ->Unit(benchmark::kMillisecond);

void save(benchmark::State& state) {
    const auto size = static_cast<std::size_t>(state.range(0));
    const auto actions = configuration(size);
    for (auto _ : state) benchmark::DoNotOptimize(ConfigurationFile::encode(actions));
    state.counters["assignments"] = static_cast<double>(size);
}
BENCHMARK(save)
    ->Name("Configuration/save")
    ->Arg(1000)
    ->Arg(10000)
    ->ArgName("assignments")
    ->Unit(benchmark::kMillisecond);

// One assignment changed through the store: the file written whole, the entry changed in place.
void set(benchmark::State& state) {
    const auto size = static_cast<std::size_t>(state.range(0));
    platform::sim::SimulatedDesktop desktop;
    GesturePipeline pipeline;
    Store store(desktop.services(), pipeline);
    store.reload(); // writes the default file, and with it the folder, as at a first launch
    if (!store.save(configuration(size))) {
        state.SkipWithError("the configuration could not be saved");
        return;
    }
    std::int64_t k = 0;
    for (auto _ : state) store.set(Action{.keys = "cmd+" + std::to_string(++k % 10)}, "3-tap");
    state.counters["assignments"] = static_cast<double>(store.actions().size());
}
BENCHMARK(set)->Name("Configuration/set")->Arg(1000)->Arg(10000)->ArgName("assignments")->Unit(benchmark::kMillisecond);

} // namespace

} // namespace corvane

BENCHMARK_MAIN();
