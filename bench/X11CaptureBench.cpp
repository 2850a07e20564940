// Reading one window's own pixels through Composite, as a frozen window's live copy does for
// each frame that changed: an 800×600 window read at its size, and read and drawn at half its
// size. Needs an X display with Composite (run it under scripts/with-xvfb); skips without one.
#include <benchmark/benchmark.h>

#include "platform/host/x11/X11WindowCaptureSource.h"
#include "platform/host/x11/XConnection.h"
#include "platform/host/x11/XcbAccess.h"

#include <memory>
#include <optional>
#include <string>

namespace corvane {

namespace {

using platform::host::X11WindowCaptureSource;
using platform::host::XConnection;

// A shown 800×600 window of one colour on a connection of its own, with a reader.
struct Fixture {
    std::shared_ptr<XConnection> connection;
    std::unique_ptr<X11WindowCaptureSource> source;
    std::uint32_t window = 0;
    std::string why;

    Fixture() {
        connection = XConnection::open(why);
        if (!connection) return;
        source = std::make_unique<X11WindowCaptureSource>(X11WindowCaptureSource::Options{.connection = connection});
        if (!source->available()) {
            why = source->unavailableReason();
            return;
        }
        xcb_connection_t* c = platform::host::xcbOf(*connection);
        window = xcb_generate_id(c);
        // Placed by the program itself (no window manager in between), painted by the server.
        const std::uint32_t values[] = {0x3366CC, 1};
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window, connection->root(), 10, 10, 800, 600, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                          XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        xcb_map_window(c, window);
        connection->sync();
    }
};

void readWindow(benchmark::State& state, int width, int height) {
    Fixture fixture;
    if (!fixture.window) {
        state.SkipWithError(("no window to read: " + fixture.why).c_str());
        return;
    }
    for (auto _ : state) {
        auto picture = fixture.source->read(fixture.window);
        if (!picture) {
            state.SkipWithError("the window could not be read");
            return;
        }
        auto sized = std::move(*picture).resized(width, height);
        benchmark::DoNotOptimize(sized.bgra.data());
    }
    state.SetBytesProcessed(state.iterations() * 800 * 600 * 4);
}

void readWindowAtItsSize(benchmark::State& state) { readWindow(state, 800, 600); }
BENCHMARK(readWindowAtItsSize)->Unit(benchmark::kMillisecond);

void readWindowAtHalfItsSize(benchmark::State& state) { readWindow(state, 400, 300); }
BENCHMARK(readWindowAtHalfItsSize)->Unit(benchmark::kMillisecond);

} // namespace

} // namespace corvane

BENCHMARK_MAIN();
