// Renders what a person sees of the overlays, off screen, on a desktop-like backdrop. With
// CORVANE_PICTURES_DIR set (scripts/pictures does so) each picture is also written there as PNG.
#include "Quillmont/shell/DemoGestureOverlay.h"
#include "Quillmont/shell/QuadrantWindowPreview.h"
#include "Quillmont/shell/qt/BadgePanel.h"
#include "Quillmont/shell/qt/DockPreviewPanel.h"
#include "Quillmont/shell/qt/QtDockPreviewView.h"
#include "Quillmont/shell/qt/TouchTrackerPanel.h"
#include "Quillmont/shell/qt/TrackpadOverlayPanel.h"
#include "Quillmont/windows/qt/PreviewPanel.h"
#include "support/PictureFiles.h"
#include "support/QtApplication.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <gtest/gtest.h>

namespace corvane {

namespace {

QImage backdrop(QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, QColor(58, 96, 140));
    gradient.setColorAt(1, QColor(120, 78, 140));
    painter.fillRect(image.rect(), gradient);
    return image;
}

// A window's picture: a light body under a coloured title bar with a few lines of "text".
std::shared_ptr<const platform::PixelImage> windowPicture(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    auto image = platform::PixelImage::filled(480, 270, 246, 246, 248);
    image.fill(0, 0, 480, 28, red, green, blue);
    for (int line = 0; line < 6; ++line) image.fill(24, 52 + line * 30, 300 - line * 25, 10, 200, 200, 206);
    return std::make_shared<const platform::PixelImage>(std::move(image));
}

class OverlayPicturesTest : public testing::Test {
protected:
    void SetUp() override { ensureQtApplication(); }
};

} // namespace

TEST_F(OverlayPicturesTest, Badges) {
    QImage picture = backdrop(QSize(460, 260));
    QPainter painter(&picture);
    // The demo badge 108 points above the visible bottom, the action badge 54: one above the
    // other, as with feedback and demo mode both on.
    painter.translate(40, 260 - 108 - 86);
    BadgePanel::paint(painter, QSizeF(380, 86), DemoBadge{Gesture::swipe(3, Gesture::Direction::left)}, QPalette());
    painter.resetTransform();
    painter.translate(40, 260 - 54 - 44);
    BadgePanel::paint(painter, QSizeF(380, 44), ActionBadge{"Mission Control"}, QPalette());
    painter.end();
    keepPicture(picture, "badges");
}

TEST_F(OverlayPicturesTest, TouchTracker) {
    QImage picture = backdrop(QSize(640, 400));
    QPainter painter(&picture);
    TouchTrackerPanel::paint(painter, QSizeF(640, 400),
                             {{Touch{0.35f, 0.55f, 1}, true},
                              {Touch{0.5f, 0.62f, 1}, true},
                              {Touch{0.65f, 0.52f, 1}, true}});
    painter.end();
    keepPicture(picture, "touch-tracker");
}

TEST_F(OverlayPicturesTest, TrackpadOverlay) {
    TrackpadOverlaySample sample;
    sample.contacts = {{Touch{0.1f, 0.38f, 1}, true},
                       {Touch{0.3f, 0.12f, 1}, true},
                       {Touch{0.44f, 0.3f, 1}, true},
                       {Touch{0.9f, 0.92f, 1}, false}};
    sample.isTouching = true;
    sample.quadrant = Gesture::Quadrant::lowerLeft;
    auto card = TrackpadOverlayCard::make(sample, 0, false, "3-swipe-left");
    QImage picture = backdrop(QSize(310, 254));
    QPainter painter(&picture);
    painter.translate(20, 20);
    TrackpadOverlayPanel::paint(painter, QSizeF(270, 214), card);
    painter.end();
    keepPicture(picture, "trackpad-overlay");
}

TEST_F(OverlayPicturesTest, DockPreview) {
    DockPreviewContent content;
    content.applicationName = "Safari";
    content.windows = {{1, "Start Page", windowPicture(70, 130, 220)},
                       {2, "Release notes", windowPicture(60, 170, 110)},
                       {3, "Minimized window", nullptr}};
    content.tabs = {"Corvane — README", "Release notes", "Lucide icons"};
    content.screenRecordingAccess = true;
    auto sizes = DockPreviewLayout::sizes(900, content.windows.size());
    content.panelWidth = sizes.panelWidth;
    content.thumbnailWidth = sizes.thumbnailWidth;
    content.thumbnailHeight = sizes.thumbnailHeight;

    QtDockPreviewView view;
    int height = static_cast<int>(view.fittingHeight(content));
    view.show(content, Rect(0, 0, content.panelWidth, height), {});
    QImage panel = view.panel()->grab().toImage();

    QImage picture = backdrop(QSize(static_cast<int>(content.panelWidth) + 60, height + 110));
    QPainter painter(&picture);
    // A Dock strip at the bottom with the hovered icon under the panel.
    QRectF dock(20, picture.height() - 62, picture.width() - 40, 54);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 70));
    painter.drawRoundedRect(dock, 16, 16);
    painter.setBrush(QColor(70, 130, 220));
    painter.drawRoundedRect(QRectF(picture.width() / 2.0 - 21, dock.top() + 6, 42, 42), 10, 10);
    painter.drawImage(QPointF(30, picture.height() - 62 - 12 - height), panel);
    painter.end();
    view.hide();
    keepPicture(picture, "dock-preview");
}

TEST_F(OverlayPicturesTest, PlacementPreview) {
    // A 640 × 400 screen with a 24-point menu bar; a window in its middle, and three fingers
    // resting on a swipe assigned ⌃⌥←: the preview of the left half, gap 8, where it will land.
    const platform::Screen screen{.frame = Rect(0, 0, 640, 400),
                                  .visibleFrame = Rect(0, 0, 640, 376),
                                  .displayID = {},
                                  .name = {}};
    QImage picture = backdrop(QSize(640, 400));
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(QRectF(0, 0, 640, 24), QColor(238, 238, 242, 230));
    QRectF window(250, 110, 320, 210);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(246, 246, 248));
    painter.drawRoundedRect(window, 10, 10);
    painter.setBrush(QColor(214, 214, 220));
    painter.drawRoundedRect(QRectF(window.x(), window.y(), window.width(), 28), 10, 10);
    painter.fillRect(QRectF(window.x(), window.y() + 18, window.width(), 10), QColor(214, 214, 220));
    for (int line = 0; line < 5; ++line) {
        painter.fillRect(QRectF(window.x() + 20, window.y() + 50 + line * 28, 220 - line * 30, 9),
                         QColor(200, 200, 206));
    }
    auto half = QuadrantWindowPreview::frame({.kind = WindowPlacementPreview::Placement::Kind::half}, screen,
                                             std::nullopt, 8);
    ASSERT_TRUE(half);
    // From screen coordinates (y up) to the picture's (y down).
    painter.translate(half->minX(), screen.frame.height() - half->maxY());
    PreviewPanel::paint(painter, QSizeF(half->width(), half->height()), QPalette().color(QPalette::Highlight),
                        PreviewPanel::placementLook());
    painter.end();
    keepPicture(picture, "placement-preview");
}

} // namespace corvane
