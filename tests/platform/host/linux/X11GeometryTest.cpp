// What an X11 desktop's geometry comes to without a display: the sizes a window manager grants
// by a window's size hints, and the part of each monitor windows may fill.
#include "platform/host/x11/X11Geometry.h"

#include <gtest/gtest.h>

namespace corvane {

namespace {

using platform::host::SizeHints;
using platform::host::Strut;

TEST(X11Geometry, SizesKeepToTheMaximumTheIncrementsAndTheMinimum) {
    SizeHints none;
    EXPECT_EQ(platform::host::acceptedSize({640.4, 480.6}, none), (Size{640, 481}));

    SizeHints terminal;
    terminal.minimum = Size{200, 100};
    terminal.base = Size{4, 2};
    terminal.increment = Size{10, 20};
    // Whole cells from the base, at least the minimum.
    EXPECT_EQ(platform::host::acceptedSize({455, 333}, terminal), (Size{454, 322}));
    EXPECT_EQ(platform::host::acceptedSize({50, 50}, terminal), (Size{200, 100}));

    SizeHints limited;
    limited.maximum = Size{800, 600};
    EXPECT_EQ(platform::host::acceptedSize({1000, 500}, limited), (Size{800, 500}));
    EXPECT_FALSE(platform::host::isFixedSize(limited));
    limited.minimum = Size{800, 600};
    EXPECT_TRUE(platform::host::isFixedSize(limited));
    EXPECT_EQ(platform::host::acceptedSize({100, 100}, limited), (Size{800, 600}));
}

TEST(X11Geometry, AClientsOwnConfigureRequestNamesThePointOfTheFrameItsGravitySays) {
    // A frame wanted at (100, 50) around decorations of 2 left, 4 right, 20 top and 6 bottom.
    const platform::host::FrameExtents extents{.left = 2, .right = 4, .top = 20, .bottom = 6};
    struct Case {
        std::uint32_t gravity;
        Point origin;
    };
    for (const Case& c : {Case{0, {100, 50}}, Case{1, {100, 50}}, Case{2, {103, 50}}, Case{3, {106, 50}},
                          Case{4, {100, 63}}, Case{5, {103, 63}}, Case{6, {106, 63}}, Case{7, {100, 76}},
                          Case{8, {103, 76}}, Case{9, {106, 76}}, Case{10, {102, 70}}, Case{11, {100, 50}}}) {
        EXPECT_EQ(platform::host::configureRequestOrigin({100, 50}, extents, c.gravity), c.origin)
            << "gravity " << c.gravity;
    }
    // Without decorations every gravity names the client area's corner.
    EXPECT_EQ(platform::host::configureRequestOrigin({100, 50}, {}, 9), (Point{100, 50}));
}

TEST(X11Geometry, AFrameIsReachedAtItsCornerAndWithinOneSizeIncrement) {
    const Rect asked(10, 20, 600, 400);
    SizeHints none;
    EXPECT_TRUE(platform::host::reachedFrame(asked, asked, none));
    EXPECT_FALSE(platform::host::reachedFrame(Rect(11, 21, 600, 400), asked, none));
    EXPECT_FALSE(platform::host::reachedFrame(Rect(10, 20, 600, 422), asked, none));
    SizeHints cells;
    cells.increment = Size{6, 13};
    EXPECT_TRUE(platform::host::reachedFrame(Rect(10, 20, 595, 388), asked, cells));
    EXPECT_FALSE(platform::host::reachedFrame(Rect(10, 20, 594, 400), asked, cells));
    EXPECT_FALSE(platform::host::reachedFrame(Rect(10, 20, 600, 387), asked, cells));
}

TEST(X11Geometry, AWorkAreaOnOneMonitorIsItsVisibleArea) {
    Size root{1920, 1080};
    std::vector<Rect> monitors{Rect(0, 0, 1920, 1080)};
    EXPECT_EQ(platform::host::visibleAreas(monitors, Rect(0, 30, 1920, 1050), {}, root),
              (std::vector<Rect>{Rect(0, 30, 1920, 1050)}));
    // Without a work area, the struts count.
    Strut panel = Strut::whole(0, 0, 30, 0, root);
    EXPECT_EQ(platform::host::visibleAreas(monitors, std::nullopt, {panel}, root),
              (std::vector<Rect>{Rect(0, 30, 1920, 1050)}));
}

TEST(X11Geometry, AWorkAreaAcrossMonitorsGivesWayToTheStrutsThatEndOnEachMonitor) {
    // Two monitors side by side, the right one taller; a panel along the bottom of the left
    // monitor only, and one on the inner (left) edge of the right monitor.
    Size root{3840, 1200};
    std::vector<Rect> monitors{Rect(0, 0, 1920, 1080), Rect(1920, 0, 1920, 1200)};
    Strut bottom;
    bottom.bottom = 1200 - 1080 + 40;
    bottom.bottomStartX = 0;
    bottom.bottomEndX = 1919;
    Strut inner;
    inner.left = 1920 + 48;
    inner.leftStartY = 0;
    inner.leftEndY = 1199;
    // The work area EWMH gives is one rectangle over both monitors.
    auto areas = platform::host::visibleAreas(monitors, Rect(0, 0, 3840, 1040), {bottom, inner}, root);
    EXPECT_EQ(areas, (std::vector<Rect>{Rect(0, 0, 1920, 1040), Rect(1968, 0, 1872, 1200)}));
    // A strut that would leave a monitor nothing is not taken.
    Strut huge = Strut::whole(0, 0, 0, 1200, root);
    EXPECT_EQ(platform::host::visibleAreas({monitors[0]}, std::nullopt, {huge}, root),
              (std::vector<Rect>{monitors[0]}));
}

} // namespace

} // namespace corvane
