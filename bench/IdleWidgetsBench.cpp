// What the program does while nobody uses it: the whole application (the delegate, its
// controllers and their Qt windows) on a simulated desktop with one built-in trackpad, launched,
// left alone for a minute on the manual clock. Reported per case, per second of that minute:
//  - callbacks_per_s: pieces of main-queue work run (timer firings and the work they post);
//  - wakeups_per_s: the distinct moments at which any work ran, the times the program would
//    wake up.
// A timer that runs when it should not shows up as a number here. The cases:
//  - NothingInFront: no application in front, as on a desktop whose windows the program cannot
//    see; no window of the program open. At most 2 wake-ups a second (the 0.5 s maintenance tick).
//  - PinButtonOffAppInFront: another application in front with a focused window, the pin button
//    switched off. The same: nothing follows a dot that cannot show.
//  - PinButtonShownAppInFront: the same with the pin button on: the dot follows the window sixty
//    times a second, as it must while it shows.
//  - SettingsWindowOpen: the settings window open on its first page; only the parts on screen
//    poll, at their own intervals.
// Runs offscreen.
#include <benchmark/benchmark.h>

#include "Quillmont/model/SettingsTable.h"
#include "support/WidgetsBenchMain.h"

#include "Quillmont/actions/Store.h"
#include "Quillmont/app/qt/App.h"
#include "Quillmont/input/FrameDispatch.h"
#include "Quillmont/input/GestureInput.h"
#include "Quillmont/input/GesturePipeline.h"
#include "Quillmont/input/Multitouch.h"
#include "Quillmont/windows/Hotkeys.h"
#include "Quillmont/windows/WindowManager.h"
#include "Quillmont/windows/interaction/PinButton.h"
#include "Quillmont/windows/interaction/PinOnTop.h"
#include "platform/Defaults.h"
#include "platform/Preferences.h"
#include "platform/sim/SimulatedDesktop.h"

#include <QApplication>

#include <memory>
#include <string>
#include <vector>

namespace corvane {

namespace {

enum class Case { nothingInFront, pinButtonOffAppInFront, pinButtonShownAppInFront, settingsWindowOpen };

struct Program {
    explicit Program(Case scenario) {
        desktop.addScreen(Rect(0, 0, 1440, 900));
        desktop.addTrackpad(true);
        if (scenario == Case::pinButtonOffAppInFront || scenario == Case::pinButtonShownAppInFront) {
            auto& notes = desktop.addApplication({"com.apple.Notes", "Notes"});
            notes.addWindow(Rect(100, 100, 600, 400), "Groceries");
            desktop.makeFrontmost(notes);
        }
        if (scenario == Case::pinButtonOffAppInFront) {
            platform::Defaults(desktop.preferences(), std::string(platform::Preferences::standardDomain))
                .set(settings::showPinButton.key, false);
        }
        std::vector<std::string> arguments{"corvane"};
        if (scenario == Case::settingsWindowOpen) arguments.push_back("--settings");
        app = std::make_unique<App>(
            App::Context{services, store, input, windowManager, pinOnTop, hotkeys, std::move(arguments)});
        app->launch();
        // What the launch queued, and a first round of every timer.
        settle(2);
    }
    ~Program() {
        app.reset();
        input.shutdown();
    }

    void settle(double seconds) {
        desktop.scheduler().advance(seconds);
        QApplication::processEvents();
    }

    platform::sim::SimulatedDesktop desktop;
    platform::Services services = desktop.services();
    std::shared_ptr<GesturePipeline> pipeline = std::make_shared<GesturePipeline>(&FrameDispatch::onFrame,
                                                                                  &FrameDispatch::onTouches);
    Multitouch multitouch{services.requireMultitouch()};
    GestureInput input{pipeline, multitouch};
    WindowManager windowManager{services};
    PinOnTop pinOnTop{services, windowManager};
    Store store{services, *pipeline, windowManager, pinOnTop};
    Hotkeys hotkeys{services, windowManager};
    std::unique_ptr<App> app;
};

struct Minute {
    std::size_t callbacks = 0;
    std::size_t wakeups = 0;
};

// One idle minute on the manual clock, moment by moment: each moment at which work is due is one
// wake-up; Qt handles what the work asked of it in between, as its event loop would.
Minute idleMinute(platform::sim::SimulatedDesktop& desktop) {
    auto& clock = desktop.scheduler();
    const double end = clock.uptime() + 60;
    Minute minute;
    while (auto due = clock.nextDueTime()) {
        if (*due > end) break;
        minute.callbacks += clock.advanceTo(*due);
        ++minute.wakeups;
        QApplication::processEvents();
    }
    clock.advanceTo(end);
    return minute;
}

void idle(benchmark::State& state, Case scenario) {
    Minute minute;
    for (auto _ : state) {
        state.PauseTiming();
        Program program(scenario);
        state.ResumeTiming();
        minute = idleMinute(program.desktop);
    }
    state.counters["callbacks_per_s"] = static_cast<double>(minute.callbacks) / 60;
    state.counters["wakeups_per_s"] = static_cast<double>(minute.wakeups) / 60;
}

BENCHMARK_CAPTURE(idle, NothingInFront, Case::nothingInFront)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(idle, PinButtonOffAppInFront, Case::pinButtonOffAppInFront)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(idle, PinButtonShownAppInFront, Case::pinButtonShownAppInFront)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(idle, SettingsWindowOpen, Case::settingsWindowOpen)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

} // namespace corvane

int main(int argc, char** argv) { return corvane::runWidgetsBenchmarks(argc, argv); }
