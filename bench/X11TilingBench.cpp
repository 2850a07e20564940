// The window manager on real windows of an X server with openbox (run it under
// scripts/with-xvfb; it skips without a display or an EWMH window manager). The screen is split
// into two monitors, and thirty windows of thirty applications on the second one are auto-tiled
// as a grid there (the argument: with 200 windows of 200 applications, thirty of them on the
// grid and the rest left where they are, each still listed and looked at by every pass).
// - changedPass: every pass lays the grid out afresh (6 × 5 and 5 × 6 in turn), so each pass
//   moves every window; the X side's main loop then runs until the window manager's answers
//   have settled every move.
// - stoppedManagerPass: the same with the window manager stopped (SIGSTOP; its process from
//   scripts/with-xvfb): no answer comes, every move waits out its deadline, gets the client's
//   own configure request and is reported as a mismatch.
// - unchangedPass: nothing changed since the last pass; the pass must ask the window manager
//   nothing (it stops with an error if it does). It should send at most two requests a window.
// - moveRoundTrip: one window's position set through Accessibility, until the window manager
//   reports the window's new frame.
// Reported: "x requests/pass" (every request the program sends the X server: reads and asks),
// "wm asks/pass" (the requests that ask the window manager to change something), "window list
// requests/pass" (those of the window list: its reads and the asks), and for the
// passes "longest stall ms": the longest the main loop was busy at a time during the pass (the
// pass itself, sending its requests, hearing each answer), which must stay under 20 ms.
#include <benchmark/benchmark.h>

#include "HostDesktop.h"

#include "Quillmont/windows/WindowManager.h"
#include "platform/host/x11/XcbAccess.h"
#include "platform/sim/SimulatedDesktop.h"

#include <poll.h>
#include <sys/uio.h>
#include <xcb/randr.h>
#include <xcb/xcbext.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace corvane {

namespace {

using platform::host::XConnection;

// Splits the X screen into a left and a right monitor, the left one primary, as two displays
// side by side are; the right one is tiled. Both go when the split ends.
class SplitScreen {
public:
    explicit SplitScreen(XConnection& connection) : connection_(connection) {
        xcb_connection_t* c = platform::host::xcbOf(connection);
        auto roots = xcb_setup_roots_iterator(xcb_get_setup(c));
        for (int skip = 0; skip < connection.screenNumber(); ++skip) xcb_screen_next(&roots);
        const xcb_screen_t* screen = roots.data;
        platform::host::XcbPointer<xcb_randr_get_screen_resources_current_reply_t> resources(
            xcb_randr_get_screen_resources_current_reply(c,
                                                         xcb_randr_get_screen_resources_current(c, connection.root()),
                                                         nullptr));
        if (!resources || xcb_randr_get_screen_resources_current_outputs_length(resources.get()) < 1) return;
        // The left monitor holds the server's output, so that it takes the output's own place.
        const xcb_randr_output_t output = xcb_randr_get_screen_resources_current_outputs(resources.get())[0];
        const auto half = static_cast<std::uint16_t>(screen->width_in_pixels / 2);
        add("CorvaneBenchLeft", true, {0, 0, half, screen->height_in_pixels}, &output);
        add("CorvaneBenchRight", false,
            {static_cast<std::int16_t>(half), 0, static_cast<std::uint16_t>(screen->width_in_pixels - half),
             screen->height_in_pixels},
            nullptr);
        connection.sync();
    }
    ~SplitScreen() {
        xcb_connection_t* c = platform::host::xcbOf(connection_);
        for (std::uint32_t name : names_) xcb_randr_delete_monitor(c, connection_.root(), name);
        connection_.sync();
    }
    SplitScreen(const SplitScreen&) = delete;
    SplitScreen& operator=(const SplitScreen&) = delete;

    bool done() const { return names_.size() == 2; }

private:
    struct Area {
        std::int16_t x;
        std::int16_t y;
        std::uint16_t width;
        std::uint16_t height;
    };

    void add(const std::string& name, bool primary, Area area, const xcb_randr_output_t* output) {
        xcb_randr_monitor_info_t info{};
        info.name = connection_.atom(name);
        info.primary = primary ? 1 : 0;
        info.nOutput = output ? 1 : 0;
        info.x = area.x;
        info.y = area.y;
        info.width = area.width;
        info.height = area.height;
        // Sent by hand: libxcb's own xcb_randr_set_monitor miscounts a monitor with outputs.
        xcb_randr_set_monitor_request_t request{};
        request.window = connection_.root();
        iovec parts[5] = {};
        parts[2] = {&request, sizeof request};
        parts[3] = {&info, sizeof info};
        parts[4] = {const_cast<xcb_randr_output_t*>(output), output ? sizeof *output : 0};
        xcb_protocol_request_t kind{.count = 3, .ext = &xcb_randr_id, .opcode = XCB_RANDR_SET_MONITOR, .isvoid = 1};
        xcb_connection_t* c = platform::host::xcbOf(connection_);
        xcb_void_cookie_t cookie{xcb_send_request(c, XCB_REQUEST_CHECKED, parts + 2, &kind)};
        platform::host::XcbPointer<xcb_generic_error_t> error(xcb_request_check(c, cookie));
        if (!error) names_.push_back(info.name);
    }

    XConnection& connection_;
    std::vector<std::uint32_t> names_;
};

// The program's window manager over the X display's services, with thirty windows (or as many as
// asked for) on the right monitor.
struct TiledDesktop {
    static constexpr int grid = 30;

    explicit TiledDesktop(int count = grid) : windows(count) {
        desktop = HostDesktop::open(why);
        if (!desktop) return;
        split = std::make_unique<SplitScreen>(desktop->connection());
        if (!split->done()) {
            why = "the X server cannot split its screen into two monitors (RandR 1.5)";
            desktop.reset();
            return;
        }
        auto list = desktop->screens().screens();
        if (list.size() != 2) {
            why = "the split screen shows " + std::to_string(list.size()) + " monitors";
            desktop.reset();
            return;
        }
        for (int i = 0; i < windows; ++i) {
            TestXWindow::Look look;
            look.x = 680 + 15 * (i % 10);
            look.y = 60 + 20 * (i % grid) + 3 * (i / grid);
            look.width = 300;
            look.height = 200;
            const std::string name = "Tiled" + std::to_string(i);
            opened.push_back(desktop->open(name, 940000 + i, look));
            if (!opened.back()) {
                why = "window " + name + " did not open: " + desktop->problem();
                desktop.reset();
                return;
            }
        }
        services = simulated.services();
        services.workspace = &desktop->workspace();
        services.windowServer = &desktop->windowServer();
        services.accessibility = &desktop->accessibility();
        services.screens = &desktop->screens();
        services.pointer = &desktop->pointer();
        manager = std::make_unique<WindowManager>(services);
        manager->configureAutoTiling(options);
        (void)runUntilSettled();
    }
    ~TiledDesktop() {
        // The windows close before the monitors go back to one.
        manager.reset();
        opened.clear();
        split.reset();
    }
    TiledDesktop(const TiledDesktop&) = delete;
    TiledDesktop& operator=(const TiledDesktop&) = delete;

    // Switches between the two shapes of the grid; each call runs exactly one pass. How long
    // the main loop was busy with it, in seconds.
    double relayout() {
        flipped = !flipped;
        options.secondaryRows = flipped ? 6 : 5;
        options.secondaryColumns = flipped ? 5 : 6;
        const auto start = Clock::now();
        manager->configureAutoTiling(options);
        return std::chrono::duration<double>(Clock::now() - start).count();
    }

    // Runs the X side's main loop as the program's runs until every move is settled, 10 s at
    // most: each turn hands the server's news over and runs the work due on a clock that
    // follows the real one; between turns the loop sleeps until the server has news. The
    // longest turn, in seconds.
    double runUntilSettled() {
        double longest = 0;
        auto last = Clock::now();
        const auto giveUp = last + std::chrono::seconds(10);
        while (desktop->accessibility().movesInFlight() > 0 && Clock::now() < giveUp) {
            const auto start = Clock::now();
            desktop->connection().dispatch();
            desktop->queue().advance(std::chrono::duration<double>(start - last).count());
            last = start;
            longest = std::max(longest, std::chrono::duration<double>(Clock::now() - start).count());
            pollfd wait{desktop->connection().fileDescriptor(), POLLIN, 0};
            (void)::poll(&wait, 1, 5);
        }
        return longest;
    }

    using Clock = std::chrono::steady_clock;

    int windows;
    std::string why;
    platform::sim::SimulatedDesktop simulated;
    std::unique_ptr<HostDesktop> desktop;
    std::unique_ptr<SplitScreen> split;
    std::vector<std::unique_ptr<TestXWindow>> opened;
    platform::Services services;
    std::unique_ptr<WindowManager> manager;
    AutoTilingOptions options{.primary = false, .secondary = true, .secondaryRows = 5, .secondaryColumns = 6};
    bool flipped = false;
};

// The requests since a moment, per iteration: every request of the program's X connection, and
// the window manager's asks among them.
class RequestCounts {
public:
    explicit RequestCounts(HostDesktop& desktop)
        : desktop_(desktop),
          sequence_(sequence()),
          asks_(desktop.windows().asksSent()),
          windowList_(desktop.windows().requestsSent()) {}

    std::uint64_t asks() const { return desktop_.windows().asksSent() - asks_; }

    void report(benchmark::State& state) {
        auto iterations = static_cast<double>(state.iterations());
        // Less the no-operation that reads the count.
        auto requests = static_cast<double>(sequence() - sequence_ - 1);
        state.counters["x requests/pass"] = requests / iterations;
        state.counters["wm asks/pass"] = static_cast<double>(asks()) / iterations;
        state.counters["window list requests/pass"] = static_cast<double>(desktop_.windows().requestsSent() -
                                                                          windowList_) /
                                                      iterations;
    }

private:
    // The number of the connection's latest request, taken by sending one that does nothing.
    std::uint64_t sequence() { return xcb_no_operation(platform::host::xcbOf(desktop_.connection())).sequence; }

    HostDesktop& desktop_;
    std::uint64_t sequence_;
    std::uint64_t asks_;
    std::uint64_t windowList_;
};

// Whether the desktop could be set up; when not, the benchmark skips and says why.
bool ready(benchmark::State& state, const TiledDesktop& tiled) {
    if (tiled.desktop) return true;
    state.SkipWithError(tiled.why.c_str());
    return false;
}

// Passes that move every window, each run until its moves are settled.
void movingPasses(benchmark::State& state, TiledDesktop& tiled) {
    RequestCounts counts(*tiled.desktop);
    double longestPass = 0;
    double longestTurn = 0;
    for (auto _ : state) {
        longestPass = std::max(longestPass, tiled.relayout());
        longestTurn = std::max(longestTurn, tiled.runUntilSettled());
    }
    if (counts.asks() < static_cast<std::uint64_t>(tiled.windows) * state.iterations()) {
        state.SkipWithError("a pass did not move every window");
    }
    if (tiled.desktop->accessibility().movesInFlight() != 0) state.SkipWithError("a pass's moves never settled");
    counts.report(state);
    state.counters["longest stall ms"] = std::max(longestPass, longestTurn) * 1000;
    state.counters["pass ms"] = longestPass * 1000;
    state.counters["longest turn ms"] = longestTurn * 1000;
}

void changedPass(benchmark::State& state) {
    TiledDesktop tiled;
    if (!ready(state, tiled)) return;
    movingPasses(state, tiled);
}
BENCHMARK(changedPass)->Unit(benchmark::kMillisecond);

void stoppedManagerPass(benchmark::State& state) {
    const char* process = std::getenv("CORVANE_WINDOW_MANAGER_PID");
    if (!process) {
        state.SkipWithError("the window manager's process is not known (scripts/with-xvfb tells it)");
        return;
    }
    TiledDesktop tiled;
    if (!ready(state, tiled)) return;
    StoppedProcess stopped(static_cast<pid_t>(std::atoi(process)));
    movingPasses(state, tiled);
}
// The pass waits out two deadlines (about 2 s); a second one would ask for the frames the
// windows still have.
BENCHMARK(stoppedManagerPass)->Unit(benchmark::kMillisecond)->Iterations(1);

void unchangedPass(benchmark::State& state) {
    TiledDesktop tiled(static_cast<int>(state.range(0)));
    if (!ready(state, tiled)) return;
    tiled.manager->refreshAutoTiling();
    RequestCounts counts(*tiled.desktop);
    for (auto _ : state) tiled.manager->refreshAutoTiling();
    if (counts.asks() != 0)
        state.SkipWithError("a pass with nothing changed asked the window manager to move a window");
    counts.report(state);
    state.counters["x requests/window"] = state.counters["x requests/pass"].value / static_cast<double>(tiled.windows);
}
BENCHMARK(unchangedPass)->Arg(TiledDesktop::grid)->Arg(200)->Unit(benchmark::kMicrosecond);

void moveRoundTrip(benchmark::State& state) {
    TiledDesktop tiled;
    if (!ready(state, tiled)) return;
    const std::uint32_t id = tiled.opened.front()->id();
    const auto element = platform::host::X11Accessibility::windowElement(id);
    RequestCounts counts(*tiled.desktop);
    bool right = false;
    for (auto _ : state) {
        right = !right;
        const Point to{right ? 760.0 : 700.0, 120};
        if (tiled.desktop->accessibility().setAttributeValue(element, "AXPosition", to) != platform::AXError::success ||
            !tiled.desktop->eventually([&] {
                const auto* window = tiled.desktop->windows().known(id);
                return window && window->bounds().origin == to;
            })) {
            state.SkipWithError("the window did not get to its new place");
            return;
        }
    }
    counts.report(state);
}
BENCHMARK(moveRoundTrip)->Unit(benchmark::kMillisecond);

} // namespace

} // namespace corvane

BENCHMARK_MAIN();
