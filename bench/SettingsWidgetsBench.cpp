// The settings window with a large configuration: 10,000 assignments over 200 application
// profiles. Reported: the time to open the window on the 3 Fingers page (making its root, the
// sidebar with its badges, the banner and the page with its rows, laid out and painted once),
// the time to bring the open page up to date after one store change, and the time from a
// keystroke in the search field to the updated result list over the whole catalog, laid out and
// painted (and, apart, the matching alone). None may be felt: aim under 100 ms, under 16 ms and
// under 16 ms. Runs offscreen.
#include <benchmark/benchmark.h>

#include "support/WidgetsBenchMain.h"

#include "Quillmont/actions/Store.h"
#include "Quillmont/input/GesturePipeline.h"
#include "Quillmont/settings/ApplicationChooser.h"
#include "Quillmont/settings/GestureCatalog.h"
#include "Quillmont/settings/SearchResults.h"
#include "Quillmont/settings/SettingsServices.h"
#include "Quillmont/settings/StoreWatch.h"
#include "Quillmont/settings/qt/SettingsRootWidget.h"
#include "platform/sim/SimulatedDesktop.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPainter>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

using namespace corvane;

class NoChooser final : public corvane::ApplicationChooser {
public:
    void chooseApplication(const Request&, Completion completion) override { completion(std::nullopt); }
};

// 200 profiles with 49 assignments each and a marker, plus global assignments for every
// gesture of the catalog: a little over 10,000 entries.
std::string largeConfiguration() {
    std::vector<std::string> gestures;
    for (std::int64_t fingers = 1; fingers <= 5; ++fingers) {
        for (const auto& gesture : corvane::allGestures(fingers, true)) gestures.push_back(gesture.name());
    }
    std::string text = "{\n";
    auto add = [&](const std::string& key, const std::string& action) {
        if (text.size() > 2) text += ",\n";
        text += "\"" + key + "\": " + action;
    };
    for (const auto& gesture : gestures) add(gesture, R"({"keys": "cmd+shift+k"})");
    for (int profile = 0; profile < 200; ++profile) {
        std::string bundle = "com.example.app" + std::to_string(profile);
        add("app-profile:" + bundle, "{}");
        for (std::size_t i = 0; i < 49; ++i) {
            add("app-gesture:" + bundle + ":" + gestures[(i * 5 + static_cast<std::size_t>(profile)) % gestures.size()],
                i % 2 ? R"({"shell": "open -a Safari"})" : R"({"inheritDefault": true})");
        }
    }
    return text + "\n}\n";
}

struct Program {
    Program() {
        desktop.installApplication("/System/Applications/Apps.app", "com.apple.apps.launcher");
        (void)desktop.files().createDirectories(store.configURL().parent_path());
        (void)desktop.files().writeAtomically(store.configURL(), largeConfiguration());
        store.reload();
        if (store.actions().size() < 10000) {
            std::fprintf(stderr, "configuration: %zu entries, %s\n", store.actions().size(),
                         store.configError().value_or("").c_str());
            std::abort();
        }
    }

    corvane::SettingsServices services() {
        return {store,
                watch,
                desktop.scheduler(),
                desktop.workspace(),
                desktop.accessibility(),
                chooser,
                recorders,
                nullptr,
                nullptr,
                desktop.services(),
                {},
                std::nullopt};
    }

    platform::sim::SimulatedDesktop desktop;
    GesturePipeline pipeline;
    Store store{desktop.services(), pipeline};
    corvane::StoreWatch watch{store, desktop.scheduler()};
    NoChooser chooser;
    corvane::ShortcutRecorder::Group recorders;
};

// Lets the window lay out and paint what changed, as the event loop does.
void settleAndPaint(QWidget&) { QApplication::processEvents(); }

void BM_OpenSettingsWindow(benchmark::State& state) {
    Program program;
    for (auto _ : state) {
        auto root = std::make_unique<corvane::SettingsRootWidget>(program.services());
        root->resize(860, 600);
        root->show();
        settleAndPaint(*root);
        state.PauseTiming();
        root.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenSettingsWindow)->Unit(benchmark::kMillisecond);

void BM_PageAfterOneStoreChange(benchmark::State& state) {
    Program program;
    corvane::SettingsRootWidget root(program.services());
    root.resize(860, 600);
    root.show();
    settleAndPaint(root);
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        // Saving the configuration file is the store's time, not the page's.
        state.PauseTiming();
        program.store.set(Action{.keys = flip ? "cmd+a" : "cmd+b"}, "3-swipe-left");
        state.ResumeTiming();
        program.desktop.scheduler().advance(0);
        settleAndPaint(root);
    }
}
BENCHMARK(BM_PageAfterOneStoreChange)->Unit(benchmark::kMillisecond);

// Two texts a keystroke goes between: one letter that nearly every gesture holds ("No Action",
// "Keyboard Shortcut"), or a word that finds the swipes.
const char* const searchKeystrokes[][2] = {{"a", "ac"}, {"swip", "swipe"}};

void BM_SearchKeystroke(benchmark::State& state) {
    Program program;
    corvane::SettingsRootWidget root(program.services());
    root.resize(860, 600);
    root.show();
    const auto& texts = searchKeystrokes[state.range(0)];
    root.searchField()->setText(QString::fromUtf8(texts[0]));
    settleAndPaint(root);
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        root.searchField()->setText(QString::fromUtf8(texts[flip ? 1 : 0]));
        settleAndPaint(root);
    }
    state.SetLabel(texts[1]);
}
BENCHMARK(BM_SearchKeystroke)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_SearchMatching(benchmark::State& state) {
    Program program;
    const auto& texts = searchKeystrokes[state.range(0)];
    for (auto _ : state) benchmark::DoNotOptimize(corvane::SearchResults::of(program.store, texts[1]));
    state.SetLabel(texts[1]);
}
BENCHMARK(BM_SearchMatching)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return corvane::runWidgetsBenchmarks(argc, argv); }
