// Renders what a person sees of quitting all applications and of frozen windows, off screen.
// With CORVANE_PICTURES_DIR set each picture is also written there as PNG (docs/pictures/).
#include "Quillmont/windows/QuitAllWindow.h"
#include "Quillmont/windows/interaction/DotPlacement.h"
#include "Quillmont/windows/interaction/PinMirror.h"
#include "Quillmont/windows/qt/PinDot.h"
#include "Quillmont/windows/qt/QtMirrorPanel.h"
#include "Quillmont/windows/qt/QtQuitAllView.h"
#include "platform/sim/SimulatedDesktop.h"
#include "support/PictureFiles.h"
#include "support/QtApplication.h"

#include <QCoreApplication>
#include <QFont>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace corvane {

namespace {

// A window's title bar, pale grey, with its title centred.
void titleBar(QPainter& painter, const QRectF& bar, const QString& title) {
    painter.fillRect(bar, QColor(236, 236, 238));
    painter.setPen(QColor(210, 210, 214));
    painter.drawLine(bar.bottomLeft(), bar.bottomRight());
    painter.setPen(QColor(60, 60, 64));
    painter.drawText(bar, Qt::AlignCenter, title);
}

// A captured window of this size in points, at two pixels a point: a title bar over a white page
// with lines of "text", in BGRA.
std::shared_ptr<const platform::CapturedFrame> windowFrame(int width, int height) {
    QImage image(width * 2, height * 2, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(2, 2);
    titleBar(painter, QRectF(0, 0, width, 28), QStringLiteral("Groceries"));
    for (int line = 0; line < 8; ++line) {
        painter.fillRect(QRectF(24, 52 + line * 26, width - 80 - (line % 3) * 60, 9), QColor(206, 208, 214));
    }
    painter.end();
    auto frame = std::make_shared<platform::CapturedFrame>();
    frame->pixelWidth = image.width();
    frame->pixelHeight = image.height();
    frame->bgra.assign(image.constBits(), image.constBits() + image.sizeInBytes());
    return frame;
}

class FrozenWindowPicturesTest : public testing::Test {
protected:
    void SetUp() override { ensureQtApplication(); }
};

} // namespace

TEST_F(FrozenWindowPicturesTest, QuitAllChecklist) {
    platform::sim::SimulatedDesktop desktop;
    desktop.addScreen(Rect(0, 0, 1440, 900));
    for (auto [id, name] : {std::pair{"com.apple.Safari", "Safari"},
                            {"com.apple.Notes", "Notes"},
                            {"com.apple.TextEdit", "TextEdit"},
                            {"com.apple.Music", "Music"},
                            {"com.example.gamma", "Gamma"}}) {
        desktop.addApplication({id, name});
    }
    QuitAllWindow::setKeptIDs(desktop.preferences(), {"com.apple.Music"});
    QuitAllWindow window(desktop.services());
    QtQuitAllView view;
    window.setView(&view);
    window.show(QuitAllWindow::candidates(desktop.workspace()));
    ASSERT_TRUE(view.checklist());
    // The scroll area settles its scroll bars once the posted layout requests are handled.
    QCoreApplication::processEvents();
    QImage picture = view.checklist()->grab().toImage();
    EXPECT_GE(picture.width(), QtQuitAllView::windowWidth);
    keepPicture(picture, "quit-all");
}

TEST_F(FrozenWindowPicturesTest, PinDotLooks) {
    // Two title bars, four times the size: a window that is not frozen and a frozen one, each
    // with the dot at its default spot.
    constexpr double zoom = 4;
    const QSizeF bar(150, 28);
    QImage picture(static_cast<int>(bar.width() * zoom), static_cast<int>((bar.height() * 2 + 12) * zoom),
                   QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(250, 250, 252));
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(zoom, zoom);
    QFont font = painter.font();
    font.setPixelSize(11);
    painter.setFont(font);
    const DotSpot spot;
    for (bool pinned : {false, true}) {
        double top = pinned ? bar.height() + 12 : 0;
        titleBar(painter, QRectF(QPointF(0, top), bar),
                 pinned ? QStringLiteral("Frozen") : QStringLiteral("Not frozen"));
        painter.save();
        painter.translate(bar.width() - spot.fromRight - spot.side, top + spot.fromTop);
        PinDot::paint(painter, QSizeF(spot.side, spot.height), pinned);
        painter.restore();
    }
    painter.end();
    keepPicture(picture, "pin-dot");
}

TEST_F(FrozenWindowPicturesTest, MirrorPanel) {
    QtMirrorPanel panel;
    ClickView clicks;
    panel.connect(clicks, [] {});
    const Rect frame(200, 200, 420, 260);
    panel.setFrame(frame);
    const DotSpot spot;
    panel.setDotFrame(Rect(frame.size.width - spot.fromRight - spot.side,
                           frame.size.height - spot.fromTop - spot.height, spot.side, spot.height));
    panel.setDotPinned(true);
    panel.showFrame(windowFrame(420, 260));
    // At twice the size, as on a high-resolution screen.
    QImage picture(panel.size() * 2, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(2);
    picture.fill(Qt::transparent);
    panel.render(&picture);
    // The copy fills the panel: its title bar at the top.
    EXPECT_EQ(picture.pixelColor(80, 20), QColor(236, 236, 238));
    keepPicture(picture, "mirror-panel");
}

} // namespace corvane
