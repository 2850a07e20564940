/*
 * Paints a symbol in the middle of a widget of fixed size, in the highlight or the accent colour.
 * setHighlighted() stores the state and asks for a repaint. paintEvent() then picks the colour
 * from that state.
 */
#include "Quillmont/settings/qt/SymbolTileWidget.h"

#include "Quillmont/qt/SymbolIcons.h"
#include "Quillmont/settings/qt/SettingsStyle.h"
#include "Quillmont/shell/GestureGlyph.h"
#include "Quillmont/shell/qt/GestureGlyphDrawing.h"

#include <QPainter>

#include <cmath>

namespace corvane {

namespace {

QSize tileSize() {
    // Rounded up, so the tile is never smaller than the enlarged glyph: a side of 30 at a scale of
    // 1.15 would be 34.5 and give 35.
    const int side = static_cast<int>(std::ceil(GestureGlyph::side * GestureGlyph::highlightScale));
    return {side, side};
}

} // namespace

SymbolTileWidget::SymbolTileWidget(std::string symbol, QWidget* parent) : QWidget(parent), symbol_(std::move(symbol)) {
    setFixedSize(tileSize());
}

void SymbolTileWidget::setHighlighted(bool highlighted) {
    if (highlighted == highlighted_) return;
    highlighted_ = highlighted;
    update();
}

QSize SymbolTileWidget::sizeHint() const { return tileSize(); }

void SymbolTileWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = highlighted_ ? GestureGlyphDrawing::highlightColour()
                                       : GestureGlyphDrawing::accentColour(palette());
    const double side = 22;
    // In a tile 36 wide, for example, the centre is 18 and the box runs from 7 to 29.
    QRectF box(QRectF(rect()).center() - QPointF(side / 2, side / 2), QSizeF(side, side));
    SymbolIcons::paint(painter, symbol_, box, colour);
}

} // namespace corvane
