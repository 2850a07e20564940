/*
 * Checks the dot that freezes a window, the small panel that carries it and the panel that shows a
 * frozen window's copy. Frames are given from the bottom left while Qt measures from the top left,
 * so expected positions are flipped by the screen's or the panel's height. Input goes straight to
 * the widgets as made-up events, and the callbacks handed to connect() record what comes out.
 * Looks are checked by reading single pixels from painted or grabbed images.
 */
#include "Quillmont/windows/interaction/PinMirror.h"
#include "Quillmont/windows/qt/PinDot.h"
#include "Quillmont/windows/qt/QtMirrorPanel.h"
#include "Quillmont/windows/qt/QtPinButtonPanel.h"
#include "support/QtApplication.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <vector>

namespace corvane {

namespace {

// The image starts transparent, so the alpha of a pixel is the dot's own and not that of a
// background.
QImage dotPicture(bool pinned) {
    QImage image(28, 28, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    PinDot::paint(painter, QSizeF(28, 28), pinned);
    painter.end();
    return image;
}

// A frame of one colour (blue, green, red as the capture gives them).
std::shared_ptr<const platform::CapturedFrame> plainFrame(int width, int height, QColor colour) {
    auto frame = std::make_shared<platform::CapturedFrame>();
    frame->pixelWidth = width;
    frame->pixelHeight = height;
    // Four bytes a pixel and no padding between rows: 60 × 40 gives 9600 bytes.
    for (int i = 0; i < width * height; ++i) {
        frame->bgra.insert(frame->bgra.end(),
                           {static_cast<std::uint8_t>(colour.blue()), static_cast<std::uint8_t>(colour.green()),
                            static_cast<std::uint8_t>(colour.red()), 255});
    }
    return frame;
}

int screenHeight() { return QGuiApplication::primaryScreen()->geometry().height(); }

class FrozenWindowPanelsTest : public testing::Test {
protected:
    void SetUp() override { ensureQtApplication(); }
};

} // namespace

TEST_F(FrozenWindowPanelsTest, TheDotIsTranslucentBlueUnfrozenAndSolidWithAWhitePinFrozen) {
    QImage open = dotPicture(false);
    QImage frozen = dotPicture(true);
    // Outside the circle nothing is drawn.
    EXPECT_EQ(qAlpha(open.pixel(0, 0)), 0);
    // (14, 20) is inside the circle but below the pin's head at (14, 12), so it shows the dot's
    // own colour. pixelColor() undoes the premultiplication, so blue stays high although the dot
    // is translucent.
    QColor plain = open.pixelColor(14, 20);
    EXPECT_GT(plain.blue(), 200);
    EXPECT_LT(plain.red(), 120);
    EXPECT_LT(plain.alpha(), 255);
    EXPECT_EQ(frozen.pixelColor(14, 20).alpha(), 255);
    // The pin's head is white in the middle of a frozen dot only.
    QColor pin = frozen.pixelColor(14, 12);
    EXPECT_GT(pin.red(), 200);
    EXPECT_GT(pin.green(), 200);
    EXPECT_LT(open.pixelColor(14, 12).red(), 200);
}

TEST_F(FrozenWindowPanelsTest, APressOnTheDotCallsItsClick) {
    PinDot dot;
    dot.resize(14, 14);
    int clicks = 0;
    dot.onClick = [&] { ++clicks; };
    // No release follows, so the click has to be reported on the press itself.
    QTest::mousePress(&dot, Qt::LeftButton, {}, QPoint(7, 7));
    EXPECT_EQ(clicks, 1);
}

TEST_F(FrozenWindowPanelsTest, ThePinButtonPanelSitsWhereItIsToldInScreenCoordinates) {
    QtPinButtonPanel panel;
    int clicks = 0;
    panel.connect([&] { ++clicks; });
    // The top edge is 380 + 14 = 394 points above the bottom of the screen, so Qt's y is the
    // screen height less 394. frame() has to turn that back into the same numbers.
    panel.setFrame(Rect(676, 380, 14, 14));
    EXPECT_EQ(panel.geometry(), QRect(676, screenHeight() - 394, 14, 14));
    EXPECT_EQ(panel.frame(), Rect(676, 380, 14, 14));
    EXPECT_FALSE(panel.isVisible());
    panel.orderFrontRegardless();
    EXPECT_TRUE(panel.isVisible());
    EXPECT_TRUE(panel.testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(panel.windowFlags() & Qt::WindowStaysOnTopHint);
    panel.setPinned(true);
    EXPECT_TRUE(panel.dot().pinned());
    QTest::mousePress(&panel.dot(), Qt::LeftButton, {}, QPoint(7, 7));
    EXPECT_EQ(clicks, 1);
    panel.orderOut();
    EXPECT_FALSE(panel.isVisible());
}

TEST_F(FrozenWindowPanelsTest, TheMirrorPanelShowsTheFrameWithTheDotInItsCorner) {
    QtMirrorPanel panel;
    ClickView clicks;
    panel.connect(clicks, [] {});
    panel.setFrame(Rect(100, 100, 300, 200));
    EXPECT_EQ(panel.geometry(), QRect(100, screenHeight() - 300, 300, 200));
    EXPECT_EQ(panel.frame(), Rect(100, 100, 300, 200));
    // The dot's frame is relative to the panel and also counted from its bottom: 200 - 180 - 14 =
    // 6 points from the top.
    panel.setDotFrame(Rect(276, 180, 14, 14));
    EXPECT_EQ(panel.dot().geometry(), QRect(276, 6, 14, 14));
    panel.setDotPinned(true);
    EXPECT_TRUE(panel.dot().pinned());

    // Stretched to 300 × 200 the frame is five times its size both ways, and (150, 150) is well
    // clear of the dot.
    panel.showFrame(plainFrame(60, 40, QColor(200, 40, 20)));
    QImage shown = panel.grab().toImage();
    EXPECT_EQ(shown.pixelColor(150, 150), QColor(200, 40, 20));
    // A frame shorter than its size says is not shown.
    auto broken = std::make_shared<platform::CapturedFrame>(*plainFrame(60, 40, Qt::green));
    // The size still claims 60 × 40 pixels, which need 9600 bytes. Drawing that from 10 would read
    // past the buffer, so the panel has to keep the earlier picture.
    broken->bgra.resize(10);
    panel.showFrame(broken);
    EXPECT_EQ(panel.picture().pixelColor(0, 0), QColor(200, 40, 20));
    EXPECT_EQ(panel.level(), MirrorPanelView::panelLevel);
}

TEST_F(FrozenWindowPanelsTest, TheMirrorPanelHandsPressesAndScrollsOnInBottomLeftCoordinates) {
    QtMirrorPanel panel;
    ClickView clicks;
    std::vector<std::pair<platform::MouseEventType, Point>> presses;
    std::vector<ScrollInput> scrolls;
    clicks.onMouse = [&](platform::MouseEventType type, Point point) { presses.emplace_back(type, point); };
    clicks.onScroll = [&](const ScrollInput& scroll) { scrolls.push_back(scroll); };
    int dotClicks = 0;
    panel.connect(clicks, [&] { ++dotClicks; });
    panel.setFrame(Rect(100, 100, 300, 200));

    // 150 down from the top of a panel 200 high is 50 up from its bottom.
    QTest::mousePress(&panel, Qt::LeftButton, {}, QPoint(50, 150));
    QTest::mouseRelease(&panel, Qt::LeftButton, {}, QPoint(50, 150));
    ASSERT_EQ(presses.size(), 2u);
    EXPECT_EQ(presses[0], std::make_pair(platform::MouseEventType::leftMouseDown, Point{50, 50}));
    EXPECT_EQ(presses[1], std::make_pair(platform::MouseEventType::leftMouseUp, Point{50, 50}));

    // With a pixel delta, as a trackpad sends, those values are passed on as they are and the
    // angle delta is left aside. The position 20 from the top becomes 200 - 20 = 180.
    QWheelEvent trackpad(QPointF(10, 20), panel.mapToGlobal(QPointF(10, 20)), QPoint(3, -12), QPoint(24, -96),
                         Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&panel, &trackpad);
    // Without a pixel delta the angle decides. Qt counts 120 for one notch of a wheel, so 240
    // arrives as 2.
    QWheelEvent wheel(QPointF(10, 20), panel.mapToGlobal(QPointF(10, 20)), QPoint(), QPoint(0, 240), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&panel, &wheel);
    ASSERT_EQ(scrolls.size(), 2u);
    EXPECT_TRUE(scrolls[0].hasPreciseScrollingDeltas);
    EXPECT_EQ(scrolls[0].scrollingDeltaY, -12);
    EXPECT_EQ(scrolls[0].scrollingDeltaX, 3);
    EXPECT_EQ(scrolls[0].location, (Point{10, 180}));
    EXPECT_FALSE(scrolls[1].hasPreciseScrollingDeltas);
    EXPECT_EQ(scrolls[1].scrollingDeltaY, 2);

    panel.setDotFrame(Rect(276, 180, 14, 14));
    // Qt hands a press that a child ignores on to its parent. The count of presses staying at 2
    // shows that the dot keeps its own.
    QTest::mousePress(&panel.dot(), Qt::LeftButton, {}, QPoint(7, 7));
    EXPECT_EQ(dotClicks, 1);
    EXPECT_EQ(presses.size(), 2u);
}

} // namespace corvane
