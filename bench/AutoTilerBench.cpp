// Cost of one auto-tiler pass over four displays of thirty windows each (120 windows of 120
// applications) on the simulated desktop: the main display as a main window and stack of four,
// the three others as 6 × 5 grids. The pass runs twice a second, so what counts besides its time
// is how many Accessibility calls it makes, each of which costs a round trip to an application
// on the real system.
// - changedPass: every pass lays every display out afresh (the main display's style and the
//   grids' shape alternate), so each pass moves every tiled window.
// - unchangedPass: nothing changed since the last pass; the pass must move no window (it stops
//   with an error if it writes a frame).
// Reported per pass: "ax calls/pass" and "frame writes/pass".
#include <benchmark/benchmark.h>

#include "Quillmont/windows/WindowManager.h"
#include "platform/Accessibility.h"
#include "platform/sim/SimulatedDesktop.h"

#include <cstdint>
#include <string>

namespace corvane {

namespace {

// Counts the Accessibility calls that reach the desktop, and the frame writes among them.
class CountingAccessibility final : public platform::Accessibility {
public:
    explicit CountingAccessibility(platform::Accessibility& inner) : inner_(inner) {}

    bool isTrusted() override { return count(inner_.isTrusted()); }
    bool requestTrust(bool prompt) override { return count(inner_.requestTrust(prompt)); }
    platform::AXElement systemWideElement() override { return count(inner_.systemWideElement()); }
    platform::AXElement applicationElement(std::int32_t processIdentifier) override {
        return count(inner_.applicationElement(processIdentifier));
    }
    platform::AXResult<platform::AXValue> copyAttributeValue(platform::AXElement element,
                                                             std::string_view attribute) override {
        return count(inner_.copyAttributeValue(element, attribute));
    }
    platform::AXResult<bool> isAttributeSettable(platform::AXElement element, std::string_view attribute) override {
        return count(inner_.isAttributeSettable(element, attribute));
    }
    platform::AXError setAttributeValue(platform::AXElement element, std::string_view attribute,
                                        const platform::AXValue& value) override {
        if (attribute == "AXPosition" || attribute == "AXSize") ++frameWrites;
        return count(inner_.setAttributeValue(element, attribute, value));
    }
    platform::AXError performAction(platform::AXElement element, std::string_view action) override {
        return count(inner_.performAction(element, action));
    }
    platform::AXResult<platform::AXElement> elementAtPosition(platform::AXElement application, Point point) override {
        return count(inner_.elementAtPosition(application, point));
    }
    platform::AXError setMessagingTimeout(platform::AXElement element, double seconds) override {
        return count(inner_.setMessagingTimeout(element, seconds));
    }
    platform::AXResult<std::int32_t> processIdentifier(platform::AXElement element) override {
        return count(inner_.processIdentifier(element));
    }
    bool canReadWindowNumbers() override { return count(inner_.canReadWindowNumbers()); }
    platform::AXResult<std::uint32_t> windowNumber(platform::AXElement element) override {
        return count(inner_.windowNumber(element));
    }

    std::int64_t calls = 0;
    std::int64_t frameWrites = 0;

private:
    template <typename T>
    T count(T result) {
        ++calls;
        return result;
    }

    platform::Accessibility& inner_;
};

// Four 1920 × 1080 displays side by side, thirty windows of their own application on each.
struct TiledDesktop {
    TiledDesktop() {
        for (int screen = 0; screen < 4; ++screen) {
            desktop.addScreen(Rect(1920.0 * screen, 0, 1920, 1080));
            for (int i = 0; i < 30; ++i) {
                auto& app = desktop.addApplication(
                    {"com.example.app" + std::to_string(screen) + "." + std::to_string(i), "App"});
                app.addWindow(Rect(1920.0 * screen + 20 + 10 * i, 60 + 10 * i, 800, 600), "Window");
            }
        }
        manager.configureAutoTiling(options);
    }

    // Switches between two shapes of every display; each call runs exactly one pass.
    void relayout() {
        flipped = !flipped;
        options.primaryStyle = flipped ? PrimaryTilingStyle::mainRight : PrimaryTilingStyle::mainLeft;
        options.secondaryRows = flipped ? 6 : 5;
        options.secondaryColumns = flipped ? 5 : 6;
        manager.configureAutoTiling(options);
    }

    platform::sim::SimulatedDesktop desktop;
    CountingAccessibility counting{desktop.accessibility()};
    platform::Services services = [this] {
        auto bundle = desktop.services();
        bundle.accessibility = &counting;
        return bundle;
    }();
    WindowManager manager{services};
    AutoTilingOptions options{.primary = true,
                              .secondary = true,
                              .primaryStyle = PrimaryTilingStyle::mainLeft,
                              .primaryLimit = 4,
                              .secondaryRows = 5,
                              .secondaryColumns = 6};
    bool flipped = false;
};

void report(benchmark::State& state, const CountingAccessibility& counting, std::int64_t calls, std::int64_t writes) {
    auto passes = static_cast<double>(state.iterations());
    state.counters["ax calls/pass"] = static_cast<double>(counting.calls - calls) / passes;
    state.counters["frame writes/pass"] = static_cast<double>(counting.frameWrites - writes) / passes;
}

void changedPass(benchmark::State& state) {
    TiledDesktop tiled;
    auto calls = tiled.counting.calls;
    auto writes = tiled.counting.frameWrites;
    for (auto _ : state) tiled.relayout();
    report(state, tiled.counting, calls, writes);
}
BENCHMARK(changedPass)->Unit(benchmark::kMillisecond);

void unchangedPass(benchmark::State& state) {
    TiledDesktop tiled;
    tiled.manager.refreshAutoTiling();
    auto calls = tiled.counting.calls;
    auto writes = tiled.counting.frameWrites;
    for (auto _ : state) tiled.manager.refreshAutoTiling();
    if (tiled.counting.frameWrites != writes) state.SkipWithError("a pass with nothing changed moved a window");
    report(state, tiled.counting, calls, writes);
}
BENCHMARK(unchangedPass)->Unit(benchmark::kMillisecond);

} // namespace

} // namespace corvane

BENCHMARK_MAIN();
