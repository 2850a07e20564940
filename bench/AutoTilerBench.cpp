// Cost of one auto-tiler pass over four displays of thirty windows each (120 windows of 120
// applications) on the simulated desktop: the main display as a main window and stack of four,
// the three others as 6 × 5 grids. The pass runs twice a second, so what counts besides its time
// is how many Accessibility calls it makes, each of which costs a round trip to an application
// on the real system.
// - changedPass: every pass lays every display out afresh (the main display's style and the
//   grids' shape alternate), so each pass moves every tiled window.
// - unchangedPass: nothing changed since the last pass; the pass must move no window (it stops
//   with an error if it writes a frame).
// Reported per pass: "ax calls/pass" (every Accessibility call), "reads/window" (the calls made
// outside moving windows, per window), "move calls/pass" (the calls made while moving windows:
// reading the frame before and after, writing size and position) and "frame writes/pass".
// Goals: an unchanged pass makes at most one call per window (120 in all); a changed pass reads
// at most three times per window besides moving the windows.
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
    // Calls made while a window was being moved.
    std::int64_t moveCalls = 0;
    bool moving = false;

private:
    template <typename T>
    T count(T result) {
        ++calls;
        if (moving) ++moveCalls;
        return result;
    }

    platform::Accessibility& inner_;
};

// The window manager, telling the counter while it moves a window.
class CountingWindowManager final : public WindowManager {
public:
    CountingWindowManager(const platform::Services& services, CountingAccessibility& counting)
        : WindowManager(services), counting_(counting) {}

protected:
    void apply(const LentoraWindow& window, const Rect& target, Point alignment, bool remember) override {
        counting_.moving = true;
        WindowManager::apply(window, target, alignment, remember);
        counting_.moving = false;
    }

private:
    CountingAccessibility& counting_;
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
                // The last one opened is in front: each pass reads the focused window.
                desktop.makeFrontmost(app);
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
    CountingWindowManager manager{services, counting};
    static constexpr double windows = 120;
    AutoTilingOptions options{.primary = true,
                              .secondary = true,
                              .primaryStyle = PrimaryTilingStyle::mainLeft,
                              .primaryLimit = 4,
                              .secondaryRows = 5,
                              .secondaryColumns = 6};
    bool flipped = false;
};

// The counts since a moment, per pass.
class PassCounts {
public:
    explicit PassCounts(const CountingAccessibility& counting)
        : counting_(counting), calls_(counting.calls), writes_(counting.frameWrites), moves_(counting.moveCalls) {}

    bool wroteFrames() const { return counting_.frameWrites != writes_; }

    void report(benchmark::State& state) const {
        auto passes = static_cast<double>(state.iterations());
        auto calls = static_cast<double>(counting_.calls - calls_) / passes;
        auto moves = static_cast<double>(counting_.moveCalls - moves_) / passes;
        state.counters["ax calls/pass"] = calls;
        state.counters["reads/window"] = (calls - moves) / TiledDesktop::windows;
        state.counters["move calls/pass"] = moves;
        state.counters["frame writes/pass"] = static_cast<double>(counting_.frameWrites - writes_) / passes;
    }

private:
    const CountingAccessibility& counting_;
    std::int64_t calls_;
    std::int64_t writes_;
    std::int64_t moves_;
};

void changedPass(benchmark::State& state) {
    TiledDesktop tiled;
    PassCounts counts(tiled.counting);
    for (auto _ : state) tiled.relayout();
    counts.report(state);
}
BENCHMARK(changedPass)->Unit(benchmark::kMillisecond);

void unchangedPass(benchmark::State& state) {
    TiledDesktop tiled;
    tiled.manager.refreshAutoTiling();
    PassCounts counts(tiled.counting);
    for (auto _ : state) tiled.manager.refreshAutoTiling();
    if (counts.wroteFrames()) state.SkipWithError("a pass with nothing changed moved a window");
    counts.report(state);
}
BENCHMARK(unchangedPass)->Unit(benchmark::kMillisecond);

} // namespace

} // namespace corvane

BENCHMARK_MAIN();
