#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace corvane {

// The pixel shows the colour at (nearly) full strength: opaque, each channel within `tolerance`.
inline bool showsColour(QColor pixel, QColor colour, int tolerance) {
    return pixel.alpha() >= 240 && std::abs(pixel.red() - colour.red()) <= tolerance &&
           std::abs(pixel.green() - colour.green()) <= tolerance && std::abs(pixel.blue() - colour.blue()) <= tolerance;
}

// The contrast of two colours by WCAG 2 (1 to 21; text needs 4.5 to be legible at level AA).
inline double contrastRatio(QColor a, QColor b) {
    auto luminance = [](QColor colour) {
        auto channel = [](double value) {
            return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
    };
    const double first = luminance(a);
    const double second = luminance(b);
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

// What the widget paints, in a format whose pixels read back exactly.
inline QImage grabbedImage(QWidget& widget) { return widget.grab().toImage().convertToFormat(QImage::Format_ARGB32); }

} // namespace corvane
