/*
 * Paints the placement preview and keeps its current alpha. setAlpha() stores the value and asks
 * for a repaint; paintEvent() then sets it as the painter's opacity and hands over to the static
 * paint(), which needs no panel.
 */
#include "Quillmont/shell/qt/PlacementPreviewPanel.h"

#include "Quillmont/shell/qt/OverlayStyle.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace corvane {

namespace {

QColor withAlpha(QColor colour, double alpha) {
    colour.setAlphaF(static_cast<float>(alpha));
    return colour;
}

} // namespace

PlacementPreviewPanel::PlacementPreviewPanel(QWidget* parent)
    : OverlayPanel(QStringLiteral("Window Placement Preview"), true, parent),
      accent_(palette().color(QPalette::Highlight)) {}

void PlacementPreviewPanel::setAlpha(double alpha) {
    alpha_ = std::clamp(alpha, 0.0, 1.0);
    update();
}

void PlacementPreviewPanel::paint(QPainter& painter, QSizeF size, const QColor& accent) {
    painter.setRenderHint(QPainter::Antialiasing);
    QRectF shape(QPointF(0, 0), size);
    QPainterPath fill;
    fill.addRoundedRect(shape, cornerRadius, cornerRadius);
    painter.fillPath(fill, withAlpha(accent, fillAlpha));
    // Drawn after the fill, so the border lies on top of it.
    OverlayStyle::strokeInside(painter, shape, cornerRadius, withAlpha(accent, borderAlpha), borderWidth);
}

void PlacementPreviewPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Opacity multiplies the colours' own alpha: at 0.5 the fill's 0.18 shows as 0.09.
    painter.setOpacity(alpha_);
    paint(painter, size(), accent_);
}

} // namespace corvane
