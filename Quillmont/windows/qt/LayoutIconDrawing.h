#pragma once

#include "Quillmont/windows/LentoraAction.h"

#include <QColor>
#include <QImage>
#include <QSizeF>

class QPainter;

namespace corvane {

// Draws the window actions' pictograms (Icons::pictogram) in one colour, as the system tints a
// template image: the label colour in menus and buttons, white on a dark panel. Main thread.
class LayoutIconDrawing {
public:
    LayoutIconDrawing() = delete;

    // Draws the pictogram into the rectangle (0, 0, size) of the painter.
    static void paint(QPainter& painter, LentoraAction action, QSizeF size, const QColor& colour);
    // The pictogram as a transparent picture of `size` points at `scale` pixels a point.
    static QImage image(LentoraAction action, QSizeF size, const QColor& colour, double scale = 2);
};

} // namespace corvane
