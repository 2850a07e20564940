/*
 * Runs window listing, screenshot capture and the thumbnail cache against a simulated desktop.
 * Listing yields previews without pictures; capture then fills in pictures and current titles
 * asynchronously and hands the list to a callback, which arrives only as the simulated clock is
 * advanced. The image helpers that size, trim and crop a screenshot are tested directly on small
 * images. The cache tests need no desktop, since time, process and access are passed in as
 * arguments.
 */
#include "Quillmont/shell/DockWindowCapture.h"
#include "Quillmont/shell/ThumbnailCache.h"
#include "platform/sim/SimulatedDesktop.h"

#include <gtest/gtest.h>

namespace corvane {

using platform::PixelImage;
using platform::sim::SimulatedApplication;
using platform::sim::SimulatedDesktop;

namespace {

// Holds one simulated desktop with one application and the capture object under test. The desktop
// is declared first because the other two members are initialised from it and refer to it. Tests
// go on using the application after adding a second one, so its reference has to stay valid.
class DockWindowCaptureTest : public testing::Test {
protected:
    std::vector<std::string> titles(const std::vector<WindowPreview>& previews) {
        std::vector<std::string> result;
        for (const auto& preview : previews) result.push_back(preview.title);
        return result;
    }
    // Captures the list and runs the main queue until the result arrives (retries included).
    std::vector<WindowPreview> captured(
        std::vector<WindowPreview> previews, std::function<bool()> cancelled = [] { return false; }) {
        // Empty until the callback runs, which keeps a callback that never came apart from one
        // that delivered an empty list.
        std::optional<std::vector<WindowPreview>> result;
        capture.capture(std::move(previews), app.processIdentifier(), std::move(cancelled),
                        [&](std::vector<WindowPreview> list) { result = std::move(list); });
        // One simulated second is ample for the retries, which wait a tenth of a second each. The
        // callback writes to a local variable, so it has to run before this function returns.
        desktop.scheduler().advance(1);
        EXPECT_TRUE(result);
        return result.value_or(std::vector<WindowPreview>{});
    }

    SimulatedDesktop desktop;
    SimulatedApplication& app = desktop.addApplication(SimulatedDesktop::ApplicationSpec("com.example.app", "App"));
    DockWindowCapture capture{{desktop.accessibility(), desktop.windowServer(), desktop.windowScreenshots(),
                               desktop.screenRecordingAccess(), desktop.systemInfo(), desktop.scheduler()}};
};

} // namespace

TEST_F(DockWindowCaptureTest, AtMostThreeWindowsInTheirAccessibilityOrder) {
    // Six windows are added in all, so the limit of three and the order are both visible in the
    // result.
    for (int i = 1; i <= 5; ++i) app.addWindow(Rect(0, 0, 400, 300), "Window " + std::to_string(i));
    app.addWindow(Rect(0, 0, 400, 300), "");
    auto previews = capture.windows(app.info());
    // The newest window is in front; an empty title reads "Window".
    EXPECT_EQ(titles(previews), (std::vector<std::string>{"Window", "Window 5", "Window 4"}));
    // Listing has to set this timeout on the application's element, so that an application that
    // does not answer cannot hold up the caller for long.
    EXPECT_DOUBLE_EQ(app.element().messagingTimeout(), DockWindowCapture::messagingTimeout);
    for (const auto& preview : previews) EXPECT_FALSE(preview.image);
}

// The fallback list is filtered by size, layer and owner. Exactly three windows are expected,
// which is also the limit, so a window wrongly let through would push "Readable" out at the end.
TEST_F(DockWindowCaptureTest, OneUnreadableWindowNumberFallsBackToTheWindowListForAll) {
    app.addWindow(Rect(0, 0, 400, 300), "Readable");
    // One point below the minimum width of 120; the next window is one point below the minimum
    // height of 80.
    app.addWindow(Rect(0, 0, 119, 400), "Too narrow");
    app.addWindow(Rect(0, 0, 400, 79), "Too low");
    auto& smallest = app.addWindow(Rect(0, 0, 120, 80), "Smallest");
    // This single window without a number discards the accessibility result for the whole
    // application. Its size of 120 × 80 is just large enough for the fallback.
    smallest.setNumberReadable(false);
    app.addWindow(Rect(0, 0, 400, 300), "Floating").setLayer(3);
    auto& minimized = app.addWindow(Rect(0, 0, 400, 300), "Minimized");
    minimized.setMinimized(true);
    auto& other = desktop.addApplication(SimulatedDesktop::ApplicationSpec("com.example.other", "Other"));
    other.addWindow(Rect(0, 0, 400, 300), "Not mine");
    EXPECT_EQ(titles(capture.windows(app.info())), (std::vector<std::string>{"Minimized", "Smallest", "Readable"}));
}

TEST_F(DockWindowCaptureTest, AnUnansweredWindowListReadFallsBackToTheWindowList) {
    app.addWindow(Rect(0, 0, 400, 300), "Listed");
    // Stands for an application that does not answer: the read itself fails, rather than returning
    // an empty list.
    desktop.refuseAttribute(std::nullopt, "AXWindows", platform::AXError::cannotComplete);
    EXPECT_EQ(titles(capture.windows(app.info())), (std::vector<std::string>{"Listed"}));
}

TEST_F(DockWindowCaptureTest, WithoutWindowNumbersOrAListNothingIsFound) {
    app.addWindow(Rect(0, 0, 400, 300), "Hidden from both");
    desktop.setWindowNumbersAvailable(false);
    desktop.setWindowListReadable(false);
    // With both sources gone the result is an empty list, not an error.
    EXPECT_TRUE(capture.windows(app.info()).empty());
}

TEST_F(DockWindowCaptureTest, ScreenshotSizesKeepTheLongerSideAt480Pixels) {
    // The scale is 480 / 1600 = 0.3, so 900 becomes 270.
    EXPECT_EQ(DockWindowCapture::pixelSize(Size{1600, 900}), (std::pair{480, 270}));
    EXPECT_EQ(DockWindowCapture::pixelSize(Size{300, 1200}), (std::pair{120, 480}));
    // Each side is at least one pixel, so an empty window does not lead to a division by zero or
    // an empty image.
    EXPECT_EQ(DockWindowCapture::pixelSize(Size{0, 0}), (std::pair{1, 1}));
    // Halves round away from zero: 5 × 480 / 960 = 2.5 gives 3.
    EXPECT_EQ(DockWindowCapture::pixelSize(Size{960, 5}), (std::pair{480, 3}));
}

TEST_F(DockWindowCaptureTest, TrimmingKeepsTheOpaquePartJudgedOnA32By32Rendering) {
    // 320 × 320 with a transparent margin of 40 on the left and 80 at the top.
    PixelImage image = PixelImage::filled(320, 320, 0, 0, 0, 0);
    // One cell of the 32 by 32 rendering covers 10 × 10 pixels here, so the margins are exactly 4
    // and 8 cells and the cut is exact.
    image.fill(40, 80, 280, 240, 200, 10, 10);
    auto trimmed = DockWindowCapture::trimmed(image);
    ASSERT_TRUE(trimmed);
    EXPECT_EQ(trimmed->width, 280);
    EXPECT_EQ(trimmed->height, 240);
    // The corner is opaque, so the cut starts at the content; with any margin left over it would
    // be 0.
    EXPECT_EQ(trimmed->alpha(0, 0), 255);

    // Faint everywhere (alpha 32 of 255 is not opaque enough): none.
    EXPECT_FALSE(DockWindowCapture::trimmed(PixelImage::filled(64, 64, 255, 255, 255, 32)));
    // One step above the limit: alpha has to be greater than 32.
    EXPECT_TRUE(DockWindowCapture::trimmed(PixelImage::filled(64, 64, 255, 255, 255, 33)));
}

TEST_F(DockWindowCaptureTest, LandscapeCropsTakeTheLargestCentred16By9Part) {
    auto crop = DockWindowCapture::landscapeCrop(PixelImage::filled(480, 270, 1, 2, 3));
    ASSERT_TRUE(crop);
    EXPECT_EQ(std::pair(crop->width, crop->height), (std::pair{480, 270}));

    PixelImage tall = PixelImage::filled(480, 400, 0, 0, 0);
    // The crop is 270 high, so (400 - 270) / 2 = 65 rows go at the top. Only row 65 is white,
    // which makes an offset wrong by one row show up.
    tall.fill(0, 65, 480, 1, 255, 255, 255);
    crop = DockWindowCapture::landscapeCrop(tall);
    ASSERT_TRUE(crop);
    EXPECT_EQ(std::pair(crop->width, crop->height), (std::pair{480, 270}));
    // Starting 65 pixels from the top: its first row is the white one.
    EXPECT_EQ(crop->pixels[0], 255);

    // Crops are made of whole 16 × 9 units, and 15 pixels do not hold even one.
    EXPECT_FALSE(DockWindowCapture::landscapeCrop(PixelImage::filled(15, 9, 0, 0, 0)));
    EXPECT_FALSE(DockWindowCapture::landscapeCrop(std::nullopt));
}

TEST_F(DockWindowCaptureTest, CapturesEachWindowAtItsSizeAndTakesItsCurrentTitle) {
    auto& wide = app.addWindow(Rect(0, 0, 1600, 900), "Old title");
    auto& tall = app.addWindow(Rect(0, 0, 300, 1200), "Tall");
    // Renamed after the caller's title was taken, so the result shows whether capture reads the
    // title again.
    wide.setTitle("New title");
    auto previews = captured({{wide.number(), "Old title", nullptr}, {tall.number(), "Tall", nullptr}});
    ASSERT_EQ(previews.size(), 2u);
    EXPECT_EQ(previews[0].title, "New title");
    ASSERT_TRUE(previews[0].image);
    EXPECT_EQ(std::pair(previews[0].image->width, previews[0].image->height), (std::pair{480, 270}));
    // 120 × 480 cropped to 16:9: 112 × 63.
    ASSERT_TRUE(previews[1].image);
    // Width 120 holds seven whole units of 16, hence 7 × 16 = 112 and 7 × 9 = 63.
    EXPECT_EQ(std::pair(previews[1].image->width, previews[1].image->height), (std::pair{112, 63}));
    auto requests = desktop.windowScreenshots().requests();
    ASSERT_GE(requests.size(), 2u);
    // Windows are captured in list order, so the last request is the second window's, at the
    // scaled size before cropping.
    EXPECT_EQ(requests.back(), (platform::sim::SimulatedWindowScreenshots::Request{tall.number(), 120, 480}));
}

TEST_F(DockWindowCaptureTest, AFailedScreenshotIsTriedOnceMoreAfterATenthOfASecond) {
    auto& once = app.addWindow(Rect(0, 0, 800, 450), "Once");
    auto& always = app.addWindow(Rect(0, 0, 800, 450), "Always");
    desktop.windowScreenshots().failScreenshots(once.number(), 1);
    // Without a count, this window's screenshots keep failing; the one above fails once.
    desktop.windowScreenshots().failScreenshots(always.number());
    std::optional<std::vector<WindowPreview>> result;
    // Called directly instead of through the helper, whose single one-second step would hide when
    // each try happens.
    capture.capture(
        {{once.number(), "Once", nullptr}, {always.number(), "Always", nullptr}}, app.processIdentifier(),
        [] { return false; }, [&](std::vector<WindowPreview> list) { result = std::move(list); });
    desktop.scheduler().advance(0.099);
    // Windows are handled one after another: the second is not asked for while the first waits for
    // its retry.
    EXPECT_EQ(desktop.windowScreenshots().requests().size(), 1u);
    desktop.scheduler().advance(0.002);
    // At 0.1 s the first window's retry succeeds and the second window's first try follows at
    // once, making three. Its own retry is due at 0.2 s.
    EXPECT_EQ(desktop.windowScreenshots().requests().size(), 3u);
    desktop.scheduler().advance(0.1);
    ASSERT_TRUE(result);
    EXPECT_TRUE((*result)[0].image);
    EXPECT_FALSE((*result)[1].image);
    // Two tries each, no third.
    EXPECT_EQ(desktop.windowScreenshots().requests().size(), 4u);
}

TEST_F(DockWindowCaptureTest, AWindowOfTheSameNumberOwnedByAnotherApplicationIsNotCaptured) {
    auto& other = desktop.addApplication(SimulatedDesktop::ApplicationSpec("com.example.other", "Other"));
    auto& foreign = other.addWindow(Rect(0, 0, 800, 450), "Foreign");
    // The number exists but belongs to another process. The preview stays in the list with the
    // caller's title, and no screenshot is requested.
    auto previews = captured({{foreign.number(), "Mine?", nullptr}});
    ASSERT_EQ(previews.size(), 1u);
    EXPECT_FALSE(previews[0].image);
    EXPECT_EQ(previews[0].title, "Mine?");
    EXPECT_TRUE(desktop.windowScreenshots().requests().empty());
}

TEST_F(DockWindowCaptureTest, NoAccessOrNoListLeavesTheListAsItWas) {
    auto& window = app.addWindow(Rect(0, 0, 800, 450), "W");
    desktop.screenRecordingAccess().setGranted(false);
    EXPECT_FALSE(captured({{window.number(), "W", nullptr}})[0].image);
    // Access is given back so that the second run can fail only because of the window list.
    desktop.screenRecordingAccess().setGranted(true);
    desktop.windowScreenshots().setWindowListFails(true);
    EXPECT_FALSE(captured({{window.number(), "W", nullptr}})[0].image);
    EXPECT_TRUE(desktop.windowScreenshots().requests().empty());
}

TEST_F(DockWindowCaptureTest, ACancelledCaptureHandsOverWhatItHasSoFar) {
    auto& first = app.addWindow(Rect(0, 0, 800, 450), "First");
    auto& second = app.addWindow(Rect(0, 0, 800, 450), "Second");
    int asked = 0;
    // Cancelled once the first window is done.
    auto previews = captured({{first.number(), "First", nullptr}, {second.number(), "Second", nullptr}},
                             [&] { return ++asked > 1; });
    ASSERT_EQ(previews.size(), 2u);
    EXPECT_TRUE(previews[0].image);
    EXPECT_FALSE(previews[1].image);
}

TEST(ThumbnailCacheTest, RecentPicturesStandInForFailedCapturesOfTheSameApplication) {
    // The arguments after the previews are the process identifier, the time in seconds and whether
    // screen recording is allowed.
    ThumbnailCache cache;
    auto picture = std::make_shared<const PixelImage>(PixelImage::filled(16, 9, 1, 1, 1));
    cache.withRecentThumbnails({{7, "A", picture}}, 100, 10, true);

    auto shown = cache.withRecentThumbnails({{7, "A", nullptr}}, 100, 10 + 89, true);
    // Compares pointers: the stored picture itself is shared, not a copy.
    EXPECT_EQ(shown[0].image, picture);
    // Never lent to another application that reuses the number.
    EXPECT_FALSE(cache.withRecentThumbnails({{7, "A", nullptr}}, 200, 10 + 89, true)[0].image);
    // 90 s old: gone.
    EXPECT_FALSE(cache.withRecentThumbnails({{7, "A", nullptr}}, 100, 10 + 90, true)[0].image);
    // The expired picture is removed, not just withheld. It was lent out one second earlier, so
    // lending does not renew its age.
    EXPECT_EQ(cache.size(), 0u);
}

TEST(ThumbnailCacheTest, KeepsTheTwentyFourMostRecentAndEmptiesWithoutAccess) {
    ThumbnailCache cache;
    auto picture = std::make_shared<const PixelImage>(PixelImage::filled(16, 9, 1, 1, 1));
    // Numbers fall from 100 to 77 while times rise from 0 to 23, so the oldest entry has the
    // highest number and eviction by number would be noticed.
    for (std::uint32_t i = 0; i < 24; ++i) cache.withRecentThumbnails({{100 - i, "W", picture}}, 1, i, true);
    EXPECT_EQ(cache.size(), 24u);
    // At 30 s no entry is near the 90 s limit, so only the limit of 24 can push one out.
    cache.withRecentThumbnails({{500, "W", picture}}, 1, 30, true);
    EXPECT_EQ(cache.size(), 24u);
    // The first one captured (number 100, at 0 s) went.
    EXPECT_FALSE(cache.contains(100));
    EXPECT_TRUE(cache.contains(99));
    EXPECT_TRUE(cache.contains(500));

    // Number 99 is still stored and young enough, so the missing access alone explains the empty
    // picture and the emptied cache.
    auto unchanged = cache.withRecentThumbnails({{99, "W", nullptr}}, 1, 31, false);
    EXPECT_FALSE(unchanged[0].image);
    EXPECT_EQ(cache.size(), 0u);
}

} // namespace corvane
