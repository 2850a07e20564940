#pragma once

#include "Quillmont/shell/GestureGlyph.h"

#include <QColor>
#include <QPointF>
#include <QWidget>

class QPainter;
class QPaintEvent;

namespace corvane {

// Draws a gesture glyph with QPainter: a rounded tile in the glyph's colour at low opacity, the
// symbol above one dot per finger in the full colour. Main thread (needs a QGuiApplication for
// the symbol images).
class GestureGlyphDrawing {
public:
    // The colour of a highlighted glyph (the system's green).
    static QColor highlightColour();
    // The colour of a glyph that is not highlighted: the palette's accent.
    static QColor accentColour(const QPalette& palette);
    static QColor colour(const GestureGlyph& glyph, const QPalette& palette);

    // Paints the glyph centred on `centre`, `scale` times its 44-point size; a highlighted
    // glyph grows by its own 12 % on top of that.
    static void paint(QPainter& painter, const GestureGlyph& glyph, QPointF centre, double scale, const QColor& colour);
};

// A widget that shows one gesture glyph, centred, at a given scale. Its size hint is the scaled
// tile with room for the highlight's growth.
class GestureGlyphWidget final : public QWidget {
public:
    explicit GestureGlyphWidget(const GestureGlyph& glyph, double scale = 1.0, QWidget* parent = nullptr);

    const GestureGlyph& glyph() const { return glyph_; }
    void setGlyph(const GestureGlyph& glyph);
    double glyphScale() const { return scale_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    GestureGlyph glyph_;
    double scale_;
};

} // namespace corvane
