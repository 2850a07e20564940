#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>

class QPainter;

namespace corvane {

// The type and colours the overlays share: text styles in pixel sizes (points at scale 1),
// white at an opacity on their dark backgrounds, and borders drawn inside a rounded shape's
// edge.
class OverlayStyle {
public:
    static QFont font(double pixelSize, QFont::Weight weight);
    // Callout: 13, semibold (the badges' and the trackpad card's labels).
    static QFont callout();
    // Headline: 13, bold.
    static QFont headline();
    // Caption: 11.
    static QFont caption(QFont::Weight weight = QFont::Normal);

    static QColor white(double opacity = 1);
    // Secondary text on a dark background.
    static QColor secondary() { return white(0.6); }

    // A line of the given width along the inside of a rounded rectangle's outline.
    static void strokeInside(QPainter& painter, const QRectF& rect, double radius, const QColor& colour,
                             double width = 1);
};

} // namespace corvane
