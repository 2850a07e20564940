#include "Quillmont/shell/qt/TouchTrackerPanel.h"

#include "Quillmont/shell/DemoGestureOverlay.h"

#include <QPaintEvent>
#include <QPainter>

#include <cmath>
#include <map>
#include <utility>

namespace corvane {

namespace {

constexpr double ringSide = DemoGestureOverlay::trackerRingSide;
constexpr double markSide = DemoGestureOverlay::trackerMarkSide;
constexpr double dotSide = 16;

QRectF square(QPointF centre, double side) { return {centre.x() - side / 2, centre.y() - side / 2, side, side}; }

} // namespace

TouchTrackerPanel::TouchTrackerPanel(QWidget* parent)
    : OverlayPanel(QStringLiteral("Demo Touch Tracker"), true, parent) {}

QColor TouchTrackerPanel::contactColour() { return QColor::fromRgbF(0.32f, 0.82f, 1.0f, 1.0f); }

void TouchTrackerPanel::setContacts(const std::vector<OverlayContact>& contacts) {
    // Where the contacts were and where they are now; the rest of the screen stays as it is.
    QRegion changed = marks(contacts_) + marks(contacts);
    contacts_ = contacts;
    if (!changed.isEmpty()) update(changed);
}

QRegion TouchTrackerPanel::marks(const std::vector<OverlayContact>& contacts) const {
    QRegion region;
    const double height = this->height();
    for (const Rect& mark : DemoGestureOverlay::trackerMarks(contacts, Size{static_cast<double>(width()), height})) {
        // The layer's y grows upwards from its bottom edge; Qt's downwards from the top.
        region += QRectF(mark.minX(), height - mark.maxY(), mark.width(), mark.height()).toAlignedRect();
    }
    return region;
}

void TouchTrackerPanel::drawMark(QPainter& painter, QPointF at) {
    QColor colour = contactColour();
    QColor faint = colour;
    faint.setAlphaF(0.28f);
    QColor outline = QColor::fromRgbF(0, 0, 0, 0.86f);
    QRectF ring = square(at, ringSide);
    painter.setPen(Qt::NoPen);
    painter.setBrush(faint);
    painter.drawEllipse(ring);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(outline, 7));
    painter.drawEllipse(ring);
    painter.setPen(QPen(colour, 3));
    painter.drawEllipse(ring);
    painter.setBrush(colour);
    painter.setPen(QPen(outline, 2));
    painter.drawEllipse(square(at, dotSide));
}

const QImage& TouchTrackerPanel::markImage(double pixelRatio) {
    // Stroking the rings afresh for every finger on every frame cost far more than the rest of a
    // repaint; the mark is drawn once per pixel ratio and copied from then on.
    static std::map<double, QImage> marks;
    auto found = marks.find(pixelRatio);
    if (found != marks.end()) return found->second;
    const int side = static_cast<int>(std::ceil(markSide * pixelRatio));
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    drawMark(painter, QPointF(markSide / 2, markSide / 2));
    painter.end();
    return marks.emplace(pixelRatio, std::move(image)).first->second;
}

void TouchTrackerPanel::paint(QPainter& painter, QSizeF size, const std::vector<OverlayContact>& contacts) {
    const QImage& mark = markImage(painter.device() ? painter.device()->devicePixelRatio() : 1.0);
    for (const auto& contact : contacts) {
        auto centre = DemoGestureOverlay::trackerCentre(contact.touch, Size{size.width(), size.height()});
        if (!centre) continue;
        // The layer's y grows upwards from its bottom edge; Qt's downwards from the top. The mark
        // lands on whole points, as the screen shows it.
        QPointF corner(std::round(centre->x - markSide / 2), std::round(size.height() - centre->y - markSide / 2));
        painter.drawImage(corner, mark);
    }
}

void TouchTrackerPanel::paintEvent(QPaintEvent* event) {
    ++paintCount_;
    lastPaintedRegion_ = event->region();
    QPainter painter(this);
    paint(painter, QSizeF(size()), contacts_);
}

} // namespace corvane
