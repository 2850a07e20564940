// Renders what a person sees of the layout menu panel, the snap preview and the drag palette, off
// screen. With CORVANE_PICTURES_DIR set each picture is also written there as PNG (docs/pictures/).
#include "Quillmont/windows/interaction/DragLayoutPalette.h"
#include "Quillmont/windows/qt/IconButton.h"
#include "Quillmont/windows/qt/LayoutPanel.h"
#include "Quillmont/windows/qt/PreviewPanel.h"
#include "Quillmont/windows/qt/QtSnapPanels.h"
#include "platform/ManualScheduler.h"
#include "support/PictureFiles.h"
#include "support/QtApplication.h"

#include <QEnterEvent>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

namespace corvane {

namespace {

// The pictures' screen: 900 × 560 with a 22-point menu bar.
const QSize pictureScreen(900, 560);
constexpr int pictureMenuBar = 22;

// A desktop (a calm gradient under the menu bar) with the snap preview over the left half of the
// area under the menu bar, `previewHeight` high.
void paintDesktopWithPreview(QPainter& painter, int previewHeight) {
    const QRectF area(QPointF(), pictureScreen);
    QLinearGradient sky(area.topLeft(), area.bottomRight());
    sky.setColorAt(0, QColor(236, 204, 170));
    sky.setColorAt(1, QColor(176, 150, 186));
    painter.fillRect(area, sky);
    painter.fillRect(QRectF(0, 0, area.width(), pictureMenuBar), QColor(242, 242, 246, 220));
    PreviewPanel preview(PreviewPanel::snapLook());
    preview.setAlpha(1);
    preview.resize(pictureScreen.width() / 2, previewHeight);
    preview.render(&painter, QPoint(0, pictureMenuBar), QRegion(), QWidget::DrawChildren);
}

// A window with a title bar and a few lines of text.
void paintWindow(QPainter& painter, const QRectF& frame, const QString& title) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(frame, 8, 8);
    painter.fillPath(shape, Qt::white);
    painter.setClipPath(shape);
    QRectF bar(frame.left(), frame.top(), frame.width(), 28);
    painter.fillRect(bar, QColor(236, 236, 238));
    painter.setPen(QColor(60, 60, 64));
    painter.drawText(bar, Qt::AlignCenter, title);
    for (int line = 0; line < 6; ++line) {
        painter.fillRect(QRectF(frame.left() + 20, frame.top() + 48 + line * 22, frame.width() - 70 - (line % 3) * 40,
                                8),
                         QColor(206, 208, 214));
    }
    painter.restore();
}

// The mouse pointer's arrow with its tip at a point.
void paintPointer(QPainter& painter, QPointF tip) {
    QPainterPath arrow;
    arrow.moveTo(tip);
    arrow.lineTo(tip + QPointF(0, 17));
    arrow.lineTo(tip + QPointF(4.5, 13));
    arrow.lineTo(tip + QPointF(8, 20));
    arrow.lineTo(tip + QPointF(10.5, 19));
    arrow.lineTo(tip + QPointF(7, 12));
    arrow.lineTo(tip + QPointF(12.5, 12));
    arrow.closeSubpath();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 1.2));
    painter.setBrush(Qt::black);
    painter.drawPath(arrow);
    painter.restore();
}

class LayoutPicturesTest : public testing::Test {
protected:
    void SetUp() override { ensureQtApplication(); }

    platform::ManualScheduler scheduler;
};

} // namespace

TEST_F(LayoutPicturesTest, LayoutPanel) {
    LayoutPanel panel([](LentoraAction) {}, scheduler);
    panel.ensurePolished();
    IconButton* maximize = panel.button(LentoraAction::maximize);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(maximize, &enter);
    ASSERT_TRUE(maximize->hovering());
    // As a menu shows it: on the menu's light background, at twice the size.
    QImage picture(panel.size() * 2, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(2);
    picture.fill(QColor(246, 246, 248));
    panel.render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_GE(panel.width(), 10 * 58 / 2);
    keepPicture(picture, "layout-panel");
}

TEST_F(LayoutPicturesTest, SnapPreview) {
    // A window dragged to the left edge of a 900 × 560 screen: the preview shows the left half of
    // the area under the menu bar.
    QImage picture(pictureScreen, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&picture);
    paintDesktopWithPreview(painter, pictureScreen.height() - pictureMenuBar);
    paintWindow(painter, QRectF(-40, 180, 360, 250), QStringLiteral("Notes"));
    paintPointer(painter, QPointF(3, 196));
    painter.end();
    keepPicture(picture, "snap-preview");
}

TEST_F(LayoutPicturesTest, LayoutPalette) {
    // The palette under a paused pointer, "Top Left" under it and its quarter previewed.
    QImage picture(pictureScreen, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&picture);
    paintDesktopWithPreview(painter, (pictureScreen.height() - pictureMenuBar) / 2);
    // The pointer holds the window by its title bar; the palette opened 16 points under it, and
    // the pointer has since moved onto "Top Left", the window with it.
    QtLayoutPalettePanel palette;
    palette.setHighlighted(1);
    const QPoint origin(235, 300);
    const QPointF pointer(origin.x() + 95, origin.y() + 30);
    paintWindow(painter, QRectF(pointer.x() - 130, pointer.y() - 14, 360, 230), QStringLiteral("Notes"));
    palette.render(&painter, origin, QRegion(), QWidget::DrawChildren);
    paintPointer(painter, pointer);
    painter.end();
    EXPECT_TRUE(palette.buttons()[1]->isSelected());
    keepPicture(picture, "layout-palette");
}

} // namespace corvane
