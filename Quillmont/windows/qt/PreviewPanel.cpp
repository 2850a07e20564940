/*
 * Shows a translucent rounded rectangle in a floating window that lets the mouse through. Its
 * frame, alpha and visibility are set from outside through the SnapPreviewView interface, and the
 * Look given at construction fixes its title, corners and opacities. Painting applies the current
 * alpha to the whole drawing, so a fade only has to change that one number.
 */
#include "Quillmont/windows/qt/PreviewPanel.h"

#include "Quillmont/qt/FloatingPanel.h"
#include "Quillmont/qt/ScreenFrames.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <utility>

namespace corvane {

namespace {

QColor withAlpha(QColor colour, double alpha) {
    colour.setAlphaF(static_cast<float>(alpha));
    return colour;
}

} // namespace

PreviewPanel::Look PreviewPanel::snapLook() {
    return {.title = QStringLiteral("Snap Preview"), .cornerRadius = 12, .borderAlpha = 0.85, .fillAlpha = 0.22};
}

PreviewPanel::Look PreviewPanel::placementLook() {
    return {.title = QStringLiteral("Window Placement Preview"),
            .cornerRadius = 14,
            .borderAlpha = 0.9,
            .fillAlpha = 0.18};
}

PreviewPanel::PreviewPanel(Look look) : look_(std::move(look)) {
    makeFloatingPanel(*this, false);
    makeMouseTransparent(*this);
    // Reads look_ because the parameter has already been moved from.
    setWindowTitle(look_.title);
    accent_ = palette().color(QPalette::Highlight);
}

void PreviewPanel::setFrame(const Rect& frame) { setGeometry(screenFrames::toQt(frame)); }

void PreviewPanel::setAlpha(double alpha) {
    // Out-of-range values are pulled to the nearest end, so 1.2 counts as 1.
    alpha_ = std::clamp(alpha, 0.0, 1.0);
    update();
}

void PreviewPanel::orderFrontRegardless() {
    show();
    raise();
}

void PreviewPanel::paint(QPainter& painter, QSizeF size, const QColor& accent, const Look& look) {
    painter.setRenderHint(QPainter::Antialiasing);
    QRectF shape(QPointF(0, 0), size);
    QPainterPath fill;
    fill.addRoundedRect(shape, look.cornerRadius, look.cornerRadius);
    painter.fillPath(fill, withAlpha(accent, look.fillAlpha));
    strokeInside(painter, shape, look.cornerRadius, withAlpha(accent, look.borderAlpha), borderWidth);
}

void PreviewPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Multiplies with the look's own alphas: at 0.5 the snap look's border of 0.85 shows at 0.425
    // and its inside of 0.22 at 0.11.
    painter.setOpacity(alpha_);
    paint(painter, size(), accent_, look_);
}

} // namespace corvane
