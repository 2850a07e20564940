#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

#include <cstdlib>

namespace corvane {

// The pixel shows the colour at (nearly) full strength: opaque, each channel within `tolerance`.
inline bool showsColour(QColor pixel, QColor colour, int tolerance) {
    return pixel.alpha() >= 240 && std::abs(pixel.red() - colour.red()) <= tolerance &&
           std::abs(pixel.green() - colour.green()) <= tolerance && std::abs(pixel.blue() - colour.blue()) <= tolerance;
}

// What the widget paints, in a format whose pixels read back exactly.
inline QImage grabbedImage(QWidget& widget) { return widget.grab().toImage().convertToFormat(QImage::Format_ARGB32); }

} // namespace corvane
