// What a performed gesture makes the program derive again: 40 three-finger swipes, left and
// right by turns, run through the whole program as corvane-replay runs them, with the default
// configuration (back and forward). Recording the gesture, highlighting it and running its key
// shortcut change nothing the gesture option sets depend on, so no swipe may cause an option
// derivation. Reported per case:
//  - derivations_per_gesture: option sets published by the application from the first gesture
//    on (each derivation publishes once), per recognised gesture. Must be 0.
//  - gestures: how many swipes were recognised (40).
// The cases: on the desktop, and with an application in front that shows a window.
#include "Quillmont/input/GestureInput.h"
#include "Quillmont/replay/Recording.h"
#include "Quillmont/replay/ReplaySession.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace corvane {

namespace {

constexpr int swipes = 40;

// Three fingers swiping 0.3 of the trackpad in a quarter of a second, then lifting, every 1.5 s.
std::string recording(bool applicationInFront) {
    std::string text;
    char line[256];
    double t = 0.5;
    if (applicationInFront) {
        std::snprintf(
            line, sizeof line,
            R"({"t": %.2f, "window": {"app": "com.example.Editor", "title": "Draft", "frame": [200, 150, 700, 500]}})"
            "\n",
            t);
        text += line;
    }
    for (int swipe = 0; swipe < swipes; ++swipe) {
        t += 1.5;
        const double direction = swipe % 2 ? 1 : -1;
        const double start = swipe % 2 ? 0.3 : 0.7;
        for (int step = 0; step <= 25; ++step) {
            double x = start + direction * 0.012 * step;
            std::snprintf(line, sizeof line,
                          R"({"t": %.2f, "touches": [[%.4f, 0.45, 1.0], [%.4f, 0.5, 1.0], [%.4f, 0.47, 1.0]]})"
                          "\n",
                          t + step * 0.01, x - 0.1, x, x + 0.1);
            text += line;
        }
        std::snprintf(line, sizeof line,
                      R"({"t": %.2f, "touches": []})"
                      "\n",
                      t + 0.26);
        text += line;
    }
    return text;
}

std::uint64_t publications(ReplaySession& session) {
    return session.input().pipeline().lock()->recognizerOptions().publication;
}

void performSwipes(benchmark::State& state, bool applicationInFront) {
    std::uint64_t derivations = 0;
    int gestures = 0;
    for (auto _ : state) {
        Recording::TextSource source(recording(applicationInFront));
        ReplaySession::Options options;
        options.keepLog = false;
        gestures = 0;
        // Counted from the first gesture on, so the application coming forward before it does
        // not count.
        std::uint64_t firstGesture = 0;
        ReplaySession* running = nullptr;
        auto session = ReplaySession::create(source, options, [&](std::string_view line) {
            if (!line.starts_with("gesture: ")) return;
            if (gestures++ == 0) firstGesture = publications(*running);
        });
        if (!session) {
            state.SkipWithError(session.error().description.c_str());
            return;
        }
        running = session->get();
        if (auto ran = (*session)->run(); !ran) {
            state.SkipWithError(ran.error().description.c_str());
            return;
        }
        derivations = publications(*running) - firstGesture;
    }
    state.counters["gestures"] = gestures;
    state.counters["derivations_per_gesture"] = gestures ? static_cast<double>(derivations) / gestures : 0.0;
}

BENCHMARK_CAPTURE(performSwipes, OnTheDesktop, false)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(performSwipes, ApplicationInFront, true)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

} // namespace corvane

BENCHMARK_MAIN();
