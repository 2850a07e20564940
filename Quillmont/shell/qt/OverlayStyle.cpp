/*
 * Makes the fonts and colours the overlays paint with, each call returning a fresh value with no
 * shared state.
 */
#include "Quillmont/shell/qt/OverlayStyle.h"

#include "Quillmont/qt/FloatingPanel.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace corvane {

QFont OverlayStyle::font(double pixelSize, QFont::Weight weight) {
    QFont result;
    // QFont takes whole pixels above zero, so the size is rounded and held at 1 or more: 12.5
    // gives 13, 0.3 gives 1.
    result.setPixelSize(std::max(1, static_cast<int>(std::lround(pixelSize))));
    result.setWeight(weight);
    return result;
}

QFont OverlayStyle::callout() { return font(13, QFont::DemiBold); }

QFont OverlayStyle::headline() { return font(13, QFont::Bold); }

QFont OverlayStyle::caption(QFont::Weight weight) { return font(11, weight); }

QColor OverlayStyle::white(double opacity) { return QColor::fromRgbF(1, 1, 1, static_cast<float>(opacity)); }

void OverlayStyle::strokeInside(QPainter& painter, const QRectF& rect, double radius, const QColor& colour,
                                double width) {
    // Without the namespace the call would find this member first and recurse without end.
    corvane::strokeInside(painter, rect, radius, colour, width);
}

} // namespace corvane
