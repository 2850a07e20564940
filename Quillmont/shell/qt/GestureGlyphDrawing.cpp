#include "Quillmont/shell/qt/GestureGlyphDrawing.h"

#include "Quillmont/qt/SymbolIcons.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace corvane {

QColor GestureGlyphDrawing::highlightColour() { return QColor::fromRgbF(0.204f, 0.780f, 0.349f); }

QColor GestureGlyphDrawing::accentColour(const QPalette& palette) { return palette.color(QPalette::Highlight); }

QColor GestureGlyphDrawing::colour(const GestureGlyph& glyph, const QPalette& palette) {
    return glyph.highlighted ? highlightColour() : accentColour(palette);
}

void GestureGlyphDrawing::paint(QPainter& painter, const GestureGlyph& glyph, QPointF centre, double scale,
                                const QColor& colour) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(centre);
    painter.scale(scale * glyph.scale(), scale * glyph.scale());

    constexpr double half = GestureGlyph::side / 2;
    QPainterPath tile;
    tile.addRoundedRect(QRectF(-half, -half, GestureGlyph::side, GestureGlyph::side), GestureGlyph::cornerRadius,
                        GestureGlyph::cornerRadius);
    QColor fill = colour;
    fill.setAlphaF(static_cast<float>(colour.alphaF() * GestureGlyph::backgroundOpacity));
    painter.fillPath(tile, fill);

    // A symbol in a 13-point bold font stands about as tall as the point size plus a little.
    const double symbolSide = GestureGlyph::symbolPointSize + 2;
    const double stackHeight = symbolSide + GestureGlyph::stackSpacing + GestureGlyph::dotDiameter;
    const double top = -stackHeight / 2;
    SymbolIcons::paint(painter, glyph.symbol(), QRectF(-symbolSide / 2, top, symbolSide, symbolSide), colour);

    auto dots = static_cast<double>(std::max<std::int64_t>(0, glyph.dotCount()));
    double rowWidth = dots * GestureGlyph::dotDiameter + std::max(0.0, dots - 1) * GestureGlyph::dotSpacing;
    double dotTop = top + symbolSide + GestureGlyph::stackSpacing;
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    for (int i = 0; i < static_cast<int>(dots); ++i) {
        double left = -rowWidth / 2 + i * (GestureGlyph::dotDiameter + GestureGlyph::dotSpacing);
        painter.drawEllipse(QRectF(left, dotTop, GestureGlyph::dotDiameter, GestureGlyph::dotDiameter));
    }
    painter.restore();
}

GestureGlyphWidget::GestureGlyphWidget(const GestureGlyph& glyph, double scale, QWidget* parent)
    : QWidget(parent), glyph_(glyph), scale_(scale) {
    setAttribute(Qt::WA_TranslucentBackground);
}

void GestureGlyphWidget::setGlyph(const GestureGlyph& glyph) {
    glyph_ = glyph;
    update();
}

QSize GestureGlyphWidget::sizeHint() const {
    int side = static_cast<int>(std::ceil(GestureGlyph::side * scale_ * GestureGlyph::highlightScale));
    return {side, side};
}

void GestureGlyphWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    GestureGlyphDrawing::paint(painter, glyph_, QRectF(rect()).center(), scale_,
                               GestureGlyphDrawing::colour(glyph_, palette()));
}

} // namespace corvane
