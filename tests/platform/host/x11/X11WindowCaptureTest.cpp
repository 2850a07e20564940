// Pictures of other programs' windows on X11, against Xvfb (which has Composite and Damage) with
// a real window manager (openbox, started by scripts/with-xvfb) and windows of one colour.
#include "TestXWindow.h"

#include "platform/ManualScheduler.h"
#include "platform/host/x11/X11ScreenRecordingAccess.h"
#include "platform/host/x11/X11WindowCapture.h"
#include "platform/host/x11/X11WindowScreenshots.h"
#include "platform/host/x11/XConnection.h"

#include <gtest/gtest.h>

#include <thread>

namespace corvane {

namespace {

using platform::CapturedFrame;
using platform::ManualScheduler;
using platform::WindowCapture;
using platform::host::X11ScreenRecordingAccess;
using platform::host::X11WindowCapture;
using platform::host::X11WindowCaptureSource;
using platform::host::X11Windows;
using platform::host::X11WindowScreenshots;
using platform::host::XConnection;

// No two of these share a value once red and blue bytes are swapped: red read in the wrong byte
// order is 0x2020D0, which is not blue. A mix-up of BGRA and RGBA therefore shows as a missing
// colour, not as another window's.
constexpr std::uint32_t red = 0xD02020;
constexpr std::uint32_t blue = 0x2040D0;
constexpr std::uint32_t green = 0x20B040;

// How much of a picture (BGRA or RGBA, by the byte order given) is exactly one colour.
double share(const std::vector<std::uint8_t>& pixels, std::uint32_t rgb, bool bgra) {
    // An empty picture matches nothing; returning here also avoids 0 / 0 at the end.
    if (pixels.empty()) return 0;
    std::size_t matching = 0;
    // The casts keep only the low byte: 0xD02020 >> 8 is 0xD020, which becomes a green of 0x20.
    auto r = static_cast<std::uint8_t>(rgb >> 16), g = static_cast<std::uint8_t>(rgb >> 8),
         b = static_cast<std::uint8_t>(rgb);
    for (std::size_t i = 0; i + 3 < pixels.size(); i += 4) {
        bool same = bgra ? pixels[i] == b && pixels[i + 1] == g && pixels[i + 2] == r
                         : pixels[i] == r && pixels[i + 1] == g && pixels[i + 2] == b;
        // The pixel must be opaque too, so a picture with the right colour but a zero alpha counts
        // as 0.
        if (same && pixels[i + 3] == 0xFF) ++matching;
    }
    // Four bytes make one pixel: a 160 × 120 picture has 76800 bytes and 19200 pixels, so more
    // than 11520 must match to pass `mostly`.
    return static_cast<double>(matching) / static_cast<double>(pixels.size() / 4);
}

// The window's client area fills most of its picture; the rest is the window manager's frame.
constexpr double mostly = 0.6;

// Holds one connection and the capture classes built on it. Time moves only through `scheduler`
// and server events are read only through `connection`, so a test has to drive both, as runUntil
// does, before it can expect a new frame.
class X11WindowCaptureTest : public testing::Test {
protected:
    void SetUp() override {
        std::string why;
        connection = XConnection::open(why);
        // GTEST_SKIP returns from SetUp and the test body does not run, so the members left null
        // from here on are never used by a test.
        if (!connection) GTEST_SKIP() << "no X display: " << why;
        if (!connection->windowManagerName()) GTEST_SKIP() << "no EWMH window manager runs on the X display";
        windows = std::make_unique<X11Windows>(connection);
        // The source gets a raw pointer to `windows`, which must exist before it and outlive it.
        source = std::make_unique<X11WindowCaptureSource>(
            X11WindowCaptureSource::Options{.connection = connection, .windows = windows.get()});
        if (!source->available()) GTEST_SKIP() << "the X server has no Composite: " << source->unavailableReason();
        capture = std::make_unique<X11WindowCapture>(*source, scheduler);
        screenshots = std::make_unique<X11WindowScreenshots>(*source);
        access = std::make_unique<X11ScreenRecordingAccess>(*source);
    }

    // A window of one colour, all of them at the same place.
    std::unique_ptr<TestXWindow> painted(std::uint32_t rgb, const std::string& title, std::int32_t pid) {
        // The shared place is what makes covering work: a window opened later lies over the one
        // opened before it.
        TestXWindow::Look look;
        look.title = title;
        look.x = 200;
        look.y = 150;
        look.width = 320;
        look.height = 240;
        look.colour = rgb;
        std::string why;
        // A function that returns a value cannot use ASSERT, so a failure is recorded and null is
        // returned. Callers must check the result before using it.
        auto window = TestXWindow::open("Painted", "Painted", pid, why, look);
        EXPECT_TRUE(window) << why;
        if (window) {
            EXPECT_TRUE(window->waitUntilShown());
        }
        return window;
    }

    // Starts a stream whose frames land in `frames`; its id.
    WindowCapture::StreamID start(std::uint32_t window, int width, int height) {
        // `answer` is a local read straight after the call, so this relies on startStream giving
        // its result before it returns.
        WindowCapture::StartResult answer;
        capture->startStream(
            window, width, height, [this](std::shared_ptr<const CapturedFrame> frame) { frames.push_back(frame); },
            [&](WindowCapture::StartResult result) { answer = std::move(result); });
        EXPECT_EQ(answer.outcome, WindowCapture::StartResult::Outcome::started) << answer.error;
        return answer.stream;
    }

    // Reads the server's events and lets a frame interval pass, until `done` or for 3 s of
    // waiting on the server at most.
    bool runUntil(const std::function<bool()>& done) {
        // 150 turns of at most 0.02 s give the 3 s. The condition is tested before each wait, so
        // one that already holds costs no time.
        for (int turn = 0; turn < 150; ++turn) {
            if (done()) return true;
            connection->waitAndDispatch(0.02);
            scheduler.advance(X11WindowCapture::frameInterval);
        }
        // The last turn may have brought the awaited frame, so the condition is tested once more.
        return done();
    }

    // Only the newest frame counts, as older ones keep the colour from before a repaint. With no
    // frame yet the answer is false.
    bool frameMostly(std::uint32_t rgb) { return !frames.empty() && share(frames.back()->bgra, rgb, true) > mostly; }

    std::optional<platform::PixelImage> screenshot(std::uint32_t window, int width, int height) {
        std::optional<platform::PixelImage> image;
        std::thread::id answeredOn;
        // The callback writes to locals of this function from another thread, so it must have
        // finished by the time screenshot() returns.
        screenshots->screenshot(window, width, height, [&](std::optional<platform::PixelImage> answer) {
            image = std::move(answer);
            answeredOn = std::this_thread::get_id();
        });
        EXPECT_NE(answeredOn, std::this_thread::get_id()) << "the answer must come off the main thread";
        return image;
    }

    // Members are destroyed in reverse order: capture, screenshots and access go before the source
    // they were built on, and the source before `windows`. Keep that order when adding one.
    ManualScheduler scheduler;
    std::shared_ptr<XConnection> connection;
    std::unique_ptr<X11Windows> windows;
    std::unique_ptr<X11WindowCaptureSource> source;
    std::unique_ptr<X11WindowCapture> capture;
    std::unique_ptr<X11WindowScreenshots> screenshots;
    std::unique_ptr<X11ScreenRecordingAccess> access;
    std::vector<std::shared_ptr<const CapturedFrame>> frames;
};

TEST_F(X11WindowCaptureTest, CoveredWindowStreamsItsOwnPixelsAndItsRepaints) {
    // With Composite, access to both kinds of pictures is granted without a prompt.
    EXPECT_TRUE(access->preflightAccess());
    EXPECT_TRUE(access->requestAccess());
    auto below = painted(red, "Below", 4101);
    ASSERT_TRUE(below);
    auto stream = start(below->id(), 160, 120);
    ASSERT_TRUE(runUntil([&] { return frameMostly(red); }));

    auto above = painted(blue, "Above", 4102);
    ASSERT_TRUE(above);
    // The geometry is read back because the window manager may not place the window exactly where
    // it was asked to. For a client area at 200, 150 the sampled centre is 360, 270.
    auto shown = below->geometry();
    ASSERT_EQ(below->screenPixel(shown.x + shown.width / 2, shown.y + shown.height / 2), blue)
        << "the other window must cover it";
    // Repainted while covered: the stream shows the new colour, never the window in front.
    below->paint(green);
    ASSERT_TRUE(runUntil([&] { return frameMostly(green); }));
    // This covers every frame since the start, and one opaque pixel of the exact blue in any of
    // them fails the test.
    for (const auto& frame : frames) {
        EXPECT_EQ(frame->pixelWidth, 160);
        EXPECT_EQ(frame->pixelHeight, 120);
        EXPECT_EQ(share(frame->bgra, blue, true), 0.0);
    }

    // Once the window and its frame stop changing, frames stop too: Damage says when there is
    // something new (a read every interval would never fall quiet).
    if (source->reportsPaints()) {
        std::size_t seen = frames.size();
        int quietTurns = 0;
        EXPECT_TRUE(runUntil([&] {
            // A new frame sets the count back to 0, so ten checks in a row must find none. The
            // first check comes before any waiting and already counts as one.
            quietTurns = frames.size() == seen ? quietTurns + 1 : 0;
            seen = frames.size();
            return quietTurns >= 10;
        }));
    }

    bool stopped = false;
    capture->stopStream(stream, [&] { stopped = true; });
    EXPECT_TRUE(stopped);
    EXPECT_FALSE(capture->isRunning(stream));
    std::size_t count = frames.size();
    // The repaint gives a running stream something to deliver; without it the silence below would
    // prove nothing.
    below->paint(red);
    for (int turn = 0; turn < 10; ++turn) {
        connection->waitAndDispatch(0.01);
        scheduler.advance(X11WindowCapture::frameInterval);
    }
    EXPECT_EQ(frames.size(), count) << "a stopped stream delivers nothing";
}

TEST_F(X11WindowCaptureTest, ScreenshotOfACoveredWindowAndTheWindowList) {
    auto below = painted(red, "Below window", 4103);
    ASSERT_TRUE(below);
    auto first = screenshot(below->id(), 320, 240);
    ASSERT_TRUE(first);
    // Screenshots are RGBA while stream frames are BGRA, hence the false here.
    EXPECT_GT(share(first->pixels, red, false), mostly);

    auto above = painted(blue, "Above window", 4104);
    ASSERT_TRUE(above);
    below->paint(green);
    // Unlike a stream, this is a single read with no retry: the first picture after the repaint
    // must already be green.
    auto covered = screenshot(below->id(), 100, 75);
    ASSERT_TRUE(covered);
    EXPECT_EQ(covered->width, 100);
    EXPECT_EQ(covered->height, 75);
    EXPECT_GT(share(covered->pixels, green, false), mostly);
    EXPECT_EQ(share(covered->pixels, blue, false), 0.0);

    // Inside this test the name hides the fixture's `windows`. The optional tells a missing answer
    // from an empty list.
    std::optional<std::vector<platform::CapturableWindow>> windows;
    screenshots->capturableWindows([&](auto answer) { windows = std::move(answer); });
    ASSERT_TRUE(windows);
    // Entries are found by the id of the client window, not by that of the frame the window
    // manager puts around it.
    auto listed = std::find_if(windows->begin(), windows->end(),
                               [&](const auto& window) { return window.windowNumber == below->id(); });
    ASSERT_NE(listed, windows->end());
    EXPECT_EQ(listed->ownerPID, below->pid());
    EXPECT_EQ(listed->title, "Below window");
    // The frame holds the client area.
    auto shown = below->geometry();
    EXPECT_TRUE(listed->frame.contains(Rect(shown.x, shown.y, shown.width, shown.height)))
        << listed->frame.origin.x << "," << listed->frame.origin.y << " " << listed->frame.size.width << "×"
        << listed->frame.size.height;
}

// The list names the process the X server says made the window, not the one the window claims.
TEST_F(X11WindowCaptureTest, TheWindowListNamesTheProcessTheServerConfirms) {
    if (!windows->serverKnowsProcesses()) GTEST_SKIP() << "the X server does not say which process made a window";
    TestXWindow::Look look = TestXWindow::Look::at(200, 150, 320, 240, "Claiming window");
    // Process 1 exists but did not make this window, so the claim looks plausible and is still
    // wrong.
    look.claimedPid = 1;
    std::string why;
    auto claiming = TestXWindow::open("Claiming", "Claiming", 4106, why, look);
    ASSERT_TRUE(claiming) << why;
    ASSERT_TRUE(claiming->waitUntilShown());

    std::optional<std::vector<platform::CapturableWindow>> listed;
    screenshots->capturableWindows([&](auto answer) { listed = std::move(answer); });
    ASSERT_TRUE(listed);
    auto found = std::find_if(listed->begin(), listed->end(),
                              [&](const auto& window) { return window.windowNumber == claiming->id(); });
    ASSERT_NE(found, listed->end());
    EXPECT_EQ(found->ownerPID, claiming->pid());
    // Rules out that both sides above agree only because pid() repeats the claim.
    EXPECT_NE(found->ownerPID, 1);
}

TEST_F(X11WindowCaptureTest, WindowThatGoesAwayEndsItsStreamAndHasNoPicture) {
    auto window = painted(red, "Closing", 4105);
    ASSERT_TRUE(window);
    // The id is kept apart because it is used again after the window is destroyed.
    std::uint32_t id = window->id();
    auto stream = start(id, 320, 240);
    ASSERT_TRUE(runUntil([&] { return frameMostly(red); }));

    window->destroy();
    // Nobody has called stopStream yet: the stream has to end by itself. Stopping it afterwards
    // must still call the completion.
    EXPECT_TRUE(runUntil([&] { return !capture->isRunning(stream); }));
    bool stopped = false;
    capture->stopStream(stream, [&] { stopped = true; });
    EXPECT_TRUE(stopped);

    EXPECT_FALSE(screenshot(id, 320, 240));
    WindowCapture::StartResult answer;
    capture->startStream(
        id, 320, 240, [](auto) {}, [&](WindowCapture::StartResult result) { answer = result; });
    EXPECT_EQ(answer.outcome, WindowCapture::StartResult::Outcome::windowNotFound);
    // Zero is X11's None and never names a window.
    EXPECT_FALSE(screenshot(0, 320, 240));
}

// This does without the fixture, whose SetUp would skip when Composite is unavailable. It needs a
// display but no window manager.
TEST(X11WindowCaptureWithoutComposite, SaysItIsUnavailable) {
    std::string why;
    auto connection = XConnection::open(why);
    if (!connection) GTEST_SKIP() << "no X display: " << why;
    X11WindowCaptureSource source(X11WindowCaptureSource::Options{.connection = connection, .useComposite = false});
    ManualScheduler scheduler;
    X11WindowCapture capture(source, scheduler);
    X11WindowScreenshots screenshots(source);
    X11ScreenRecordingAccess access(source);
    EXPECT_FALSE(source.available());
    EXPECT_FALSE(access.preflightAccess());
    EXPECT_FALSE(access.requestAccess());

    WindowCapture::StartResult answer;
    // Preset to the opposite of what is expected, so an answer that never comes fails the check
    // below.
    answer.outcome = WindowCapture::StartResult::Outcome::started;
    // The root window always exists, so the failure cannot be put down to a window that was not
    // found.
    capture.startStream(
        connection->root(), 100, 100, [](auto) {}, [&](auto result) { answer = result; });
    EXPECT_EQ(answer.outcome, WindowCapture::StartResult::Outcome::failed);
    EXPECT_EQ(answer.error, "Window capture is not available on this system: the X server has no Composite extension.");

    // The check inside the callback runs only if the callback does, so the flag proves that an
    // answer came at all.
    bool listAnswered = false;
    screenshots.capturableWindows([&](auto windows) {
        listAnswered = true;
        EXPECT_FALSE(windows);
    });
    EXPECT_TRUE(listAnswered);
    bool shotAnswered = false;
    screenshots.screenshot(connection->root(), 100, 100, [&](auto image) {
        shotAnswered = true;
        EXPECT_FALSE(image);
    });
    EXPECT_TRUE(shotAnswered);
}

} // namespace

} // namespace corvane
