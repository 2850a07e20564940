/*
 * Paints an action's pictogram with QPainter, either straight onto a caller's painter or into a
 * new image. The geometry comes from Icons::pictogram for the requested size, and paint lays down
 * the outline, then the panes, then the brackets, in one colour. The image route sets up a
 * transparent canvas in points and calls the same paint, so both routes give the same drawing.
 */
#include "Quillmont/windows/qt/LayoutIconDrawing.h"

#include "Quillmont/windows/interaction/Icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <cmath>

namespace corvane {

namespace {

QRectF toQt(const Rect& rect) { return QRectF(rect.minX(), rect.minY(), rect.width(), rect.height()); }

} // namespace

void LayoutIconDrawing::paint(QPainter& painter, LentoraAction action, QSizeF size, const QColor& colour) {
    using Pictogram = Icons::Pictogram;
    Pictogram picture = Icons::pictogram(action, Size{size.width(), size.height()});
    // The pen, brush and render hint changed below are put back by the restore at the end, so the
    // caller's painter keeps its own state.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (!picture.outline.isNull()) {
        painter.setPen(QPen(colour, Pictogram::outlineWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(toQt(picture.outline), Pictogram::outlineRadius, Pictogram::outlineRadius);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    for (const Rect& pane : picture.panes) {
        painter.drawRoundedRect(toQt(pane), Pictogram::paneRadius, Pictogram::paneRadius);
    }
    if (!picture.brackets.empty()) {
        QPainterPath path;
        for (const auto& bracket : picture.brackets) {
            // Each moveTo starts a separate open line through three points, so one bracket is not
            // joined to the next.
            path.moveTo(bracket[0].x, bracket[0].y);
            path.lineTo(bracket[1].x, bracket[1].y);
            path.lineTo(bracket[2].x, bracket[2].y);
        }
        painter.setPen(QPen(colour, Pictogram::bracketWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
    }
    painter.restore();
}

QImage LayoutIconDrawing::image(LentoraAction action, QSizeF size, const QColor& colour, double scale) {
    // Rounded up so that a fraction of a pixel is not cut off: 16.5 points at a scale of 1.5 is
    // 24.75, which makes 25 pixels.
    QImage picture(static_cast<int>(std::ceil(size.width() * scale)),
                   static_cast<int>(std::ceil(size.height() * scale)), QImage::Format_ARGB32_Premultiplied);
    // Set before the painter is made, so that paint can work in points whatever the scale.
    picture.setDevicePixelRatio(scale);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    paint(painter, action, size, colour);
    painter.end();
    picture.setText(QStringLiteral("Description"),
                    QString::fromUtf8(action.title().data(), static_cast<qsizetype>(action.title().size())));
    return picture;
}

} // namespace corvane
