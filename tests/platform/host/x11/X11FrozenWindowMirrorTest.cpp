// A frozen window's mirror fed by the X11 capture: the copy over a real window shows that
// window's own pixels, also while another window covers it, against Xvfb with openbox.
#include "TestXWindow.h"

#include "Quillmont/model/Log.h"
#include "Quillmont/windows/interaction/PinMirror.h"
#include "platform/host/x11/X11ScreenRecordingAccess.h"
#include "platform/host/x11/X11WindowCapture.h"
#include "platform/host/x11/XConnection.h"
#include "platform/sim/SimulatedDesktop.h"

#include <gtest/gtest.h>

namespace corvane {

namespace {

using platform::host::X11ScreenRecordingAccess;
using platform::host::X11WindowCapture;
using platform::host::X11WindowCaptureSource;
using platform::host::XConnection;

// The colour of the middle pixel of a BGRA frame, as 0xRRGGBB.
std::uint32_t middleColour(const platform::CapturedFrame& frame) {
    std::size_t at = (static_cast<std::size_t>(frame.pixelHeight / 2) * frame.pixelWidth + frame.pixelWidth / 2) * 4;
    return static_cast<std::uint32_t>(frame.bgra[at + 2]) << 16 | static_cast<std::uint32_t>(frame.bgra[at + 1]) << 8 |
           frame.bgra[at];
}

TEST(X11FrozenWindowMirror, ShowsTheRealWindowsPixelsWhileItIsCovered) {
    std::string why;
    auto connection = XConnection::open(why);
    if (!connection) GTEST_SKIP() << "no X display: " << why;
    if (!connection->windowManagerName()) GTEST_SKIP() << "no EWMH window manager runs on the X display";
    X11WindowCaptureSource source(X11WindowCaptureSource::Options{.connection = connection});
    if (!source.available()) GTEST_SKIP() << "the X server has no Composite: " << source.unavailableReason();

    platform::sim::SimulatedDesktop desktop;
    desktop.addScreen(Rect(0, 0, 1280, 800));
    X11WindowCapture capture(source, desktop.scheduler());
    X11ScreenRecordingAccess access(source);
    Log log(desktop.files(), desktop.scheduler());
    TestXWindow::Look look;
    look.title = "Frozen";
    look.x = 300;
    look.y = 200;
    look.width = 400;
    look.height = 300;
    look.colour = 0xC83232;
    auto frozen = TestXWindow::open("Frozen", "Frozen", 4201, why, look);
    ASSERT_TRUE(frozen) << why;
    ASSERT_TRUE(frozen->waitUntilShown());

    auto panel = std::make_unique<HeadlessMirrorPanel>();
    panel->setBackingScaleFactor(1.0);
    HeadlessMirrorPanel& shown = *panel;
    PinMirror mirror(frozen->id(), 4201, platform::AXElement{},
                     PinMirror::Ports{desktop.accessibility(), desktop.workspace(), desktop.events(), capture, access,
                                      desktop.scheduler(), desktop.screens(), log},
                     std::move(panel), [](std::uint32_t) {});
    auto place = frozen->geometry();
    // Where the controller would put it: over the window, in bottom-left screen coordinates.
    Rect frame(place.x, 800 - place.y - place.height, place.width, place.height);
    auto showsColour = [&](std::uint32_t rgb) {
        for (int turn = 0; turn < 150; ++turn) {
            if (shown.shownFrame() && middleColour(*shown.shownFrame()) == rgb) return true;
            connection->waitAndDispatch(0.02);
            desktop.scheduler().advance(X11WindowCapture::frameInterval);
            mirror.update(frame, true);
        }
        return false;
    };
    mirror.update(frame, true);
    EXPECT_TRUE(shown.isVisible());
    ASSERT_TRUE(showsColour(0xC83232));
    EXPECT_TRUE(mirror.hasStream());

    // Another program's window covers the frozen one, which then repaints: the copy follows.
    TestXWindow::Look coverLook = look;
    coverLook.title = "Cover";
    coverLook.colour = 0x3050C8;
    auto cover = TestXWindow::open("Cover", "Cover", 4202, why, coverLook);
    ASSERT_TRUE(cover) << why;
    ASSERT_TRUE(cover->waitUntilShown());
    ASSERT_EQ(cover->screenPixel(place.x + place.width / 2, place.y + place.height / 2), 0x3050C8u);
    frozen->paint(0x28A050);
    EXPECT_TRUE(showsColour(0x28A050));

    // The window closes: its stream ends and the copy keeps its last picture until the
    // controller unfreezes it.
    frozen->destroy();
    int shownBefore = shown.framesShown();
    for (int turn = 0; turn < 20; ++turn) {
        connection->waitAndDispatch(0.01);
        desktop.scheduler().advance(X11WindowCapture::frameInterval);
    }
    EXPECT_EQ(shown.framesShown(), shownBefore);
    EXPECT_EQ(capture.streamCount(), 0u);
    EXPECT_TRUE(shown.isVisible());
    mirror.close();
    EXPECT_FALSE(shown.isVisible());
}

} // namespace

} // namespace corvane
