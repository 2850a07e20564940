#include "Quillmont/shell/qt/TouchTrackerPanel.h"

#include "Quillmont/shell/DemoGestureOverlay.h"

#include <QPaintEvent>
#include <QPainter>

namespace corvane {

namespace {

constexpr double ringSide = 58;
constexpr double dotSide = 16;

QRectF square(QPointF centre, double side) { return {centre.x() - side / 2, centre.y() - side / 2, side, side}; }

} // namespace

TouchTrackerPanel::TouchTrackerPanel(QWidget* parent)
    : OverlayPanel(QStringLiteral("Demo Touch Tracker"), true, parent) {}

QColor TouchTrackerPanel::contactColour() { return QColor::fromRgbF(0.32f, 0.82f, 1.0f, 1.0f); }

void TouchTrackerPanel::setContacts(const std::vector<OverlayContact>& contacts) {
    contacts_ = contacts;
    update();
}

void TouchTrackerPanel::paint(QPainter& painter, QSizeF size, const std::vector<OverlayContact>& contacts) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QColor colour = contactColour();
    QColor faint = colour;
    faint.setAlphaF(0.28f);
    QColor outline = QColor::fromRgbF(0, 0, 0, 0.86f);
    for (const auto& contact : contacts) {
        auto centre = DemoGestureOverlay::trackerCentre(contact.touch, Size{size.width(), size.height()});
        if (!centre) continue;
        // The layer's y grows upwards from its bottom edge; Qt's downwards from the top.
        QPointF at(centre->x, size.height() - centre->y);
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
    painter.restore();
}

void TouchTrackerPanel::paintEvent(QPaintEvent*) {
    ++paintCount_;
    QPainter painter(this);
    paint(painter, QSizeF(size()), contacts_);
}

} // namespace corvane
