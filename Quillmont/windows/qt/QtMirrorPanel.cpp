/*
 * Shows captured frames of a window in a floating panel and passes left-button and wheel input on
 * to a ClickView. Frames arrive through showFrame and are stretched over the whole panel when
 * painted. Positions inside the panel are measured from the bottom edge, so input points and the
 * dot's frame are flipped against the current height. The dot is a child widget that accepts its
 * own presses, which therefore do not reach the panel's handlers. Until connect is called, mouse
 * and wheel input is ignored.
 */
#include "Quillmont/windows/qt/QtMirrorPanel.h"

#include "Quillmont/qt/FloatingPanel.h"
#include "Quillmont/qt/ScreenFrames.h"
#include "Quillmont/windows/interaction/PinMirror.h"
#include "Quillmont/windows/qt/PinDot.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWheelEvent>

namespace corvane {

namespace {

// A wheel's notch, in Qt's eighths of a degree.
constexpr double notch = 120;

} // namespace

QtMirrorPanel::QtMirrorPanel() : dot_(new PinDot(this)) {
    makeFloatingPanel(*this);
    // The copy is opaque; only the dot is round.
    setAttribute(Qt::WA_TranslucentBackground, false);
    setWindowTitle(QStringLiteral("Frozen window"));
}

void QtMirrorPanel::connect(ClickView& clicks, std::function<void()> dotClicked) {
    // Kept as a plain pointer and used by later events, so the view must live as long as input can
    // reach this panel.
    clicks_ = &clicks;
    dot_->onClick = std::move(dotClicked);
}

Rect QtMirrorPanel::frame() const { return screenFrames::fromQt(geometry()); }

void QtMirrorPanel::setFrame(const Rect& frame) { setGeometry(screenFrames::toQt(frame)); }

void QtMirrorPanel::orderFrontRegardless() {
    show();
    raise();
}

std::optional<double> QtMirrorPanel::backingScaleFactor() const {
    if (QScreen* shown = screen()) return shown->devicePixelRatio();
    return std::nullopt;
}

void QtMirrorPanel::setDotFrame(const Rect& frame) {
    // Remembered in bottom-up coordinates, because each resize has to flip it again with the new
    // height.
    dotFrame_ = frame;
    placeDot();
}

void QtMirrorPanel::setDotPinned(bool pinned) { dot_->setPinned(pinned); }

void QtMirrorPanel::showFrame(std::shared_ptr<const platform::CapturedFrame> frame) {
    // A frame of 100 by 50 pixels needs at least 20000 bytes. A frame that fails these checks is
    // dropped and the earlier picture stays. The cast comes first so that the whole product is
    // computed as size_t.
    if (!frame || frame->pixelWidth <= 0 || frame->pixelHeight <= 0 ||
        frame->bgra.size() < static_cast<std::size_t>(frame->pixelWidth) * frame->pixelHeight * 4) {
        return;
    }
    // Holding the frame keeps alive the pixels that picture_ points into, so the two must be
    // replaced together.
    frame_ = std::move(frame);
    // Blue, green, red, alpha in memory is Qt's 32-bit ARGB on a little-endian machine; the
    // picture points into the frame's pixels without copying them.
    picture_ = QImage(frame_->bgra.data(), frame_->pixelWidth, frame_->pixelHeight, frame_->pixelWidth * 4,
                      QImage::Format_ARGB32);
    update();
}

void QtMirrorPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (picture_.isNull()) {
        // The panel is opaque, so it has to fill itself even before the first frame arrives.
        painter.fillRect(rect(), palette().window());
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(rect()), picture_);
}

void QtMirrorPanel::resizeEvent(QResizeEvent*) { placeDot(); }

void QtMirrorPanel::placeDot() { dot_->setGeometry(screenFrames::flippedIn(dotFrame_, height()).toRect()); }

// Turns Qt's distance from the top into one from the bottom: in a panel 400 high, a y of 30
// becomes 370.
Point QtMirrorPanel::inPanel(const QPointF& local) const { return Point{local.x(), height() - local.y()}; }

void QtMirrorPanel::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !clicks_) return;
    clicks_->mouseDown(inPanel(event->position()), screenFrames::pointFromQt(event->globalPosition()), height());
}

void QtMirrorPanel::mouseMoveEvent(QMouseEvent* event) {
    // Move events carry no button of their own, so the held buttons are tested here instead of
    // button().
    if (!(event->buttons() & Qt::LeftButton) || !clicks_) return;
    clicks_->mouseDragged(inPanel(event->position()), screenFrames::pointFromQt(event->globalPosition()));
}

void QtMirrorPanel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !clicks_) return;
    clicks_->mouseUp(inPanel(event->position()));
}

void QtMirrorPanel::wheelEvent(QWheelEvent* event) {
    if (!clicks_) return;
    ScrollInput scroll;
    // Touchpads report pixels; wheels notches, forwarded as lines.
    scroll.hasPreciseScrollingDeltas = !event->pixelDelta().isNull();
    if (scroll.hasPreciseScrollingDeltas) {
        scroll.scrollingDeltaX = event->pixelDelta().x();
        scroll.scrollingDeltaY = event->pixelDelta().y();
    } else {
        // One notch of 120 gives 1 line, and half a notch the other way, -60, gives -0.5.
        scroll.scrollingDeltaX = event->angleDelta().x() / notch;
        scroll.scrollingDeltaY = event->angleDelta().y() / notch;
    }
    scroll.location = inPanel(event->position());
    clicks_->scrollWheel(scroll);
    event->accept();
}

} // namespace corvane
