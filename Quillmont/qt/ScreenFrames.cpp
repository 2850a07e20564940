/*
 * Converts points and rectangles between the program's bottom-left coordinates and Qt's top-left
 * ones, leaving the screen flip to QtScreens.
 */
#include "Quillmont/qt/ScreenFrames.h"

#include "platform/host/QtScreens.h"

#include <cmath>

namespace corvane {

namespace screenFrames {

namespace {

int whole(double value) { return static_cast<int>(std::lround(value)); }

} // namespace

QRect toQt(const Rect& frame) {
    QRectF qt = platform::host::QtScreens::toQt(frame);
    return QRect(whole(qt.x()), whole(qt.y()), whole(qt.width()), whole(qt.height()));
}

Rect fromQt(const QRect& geometry) {
    // Qt's y grows downwards, so the lower edge is y plus height; QRect::bottom() would give one
    // less.
    Point bottomLeft = pointFromQt(QPointF(geometry.x(), static_cast<double>(geometry.y()) + geometry.height()));
    return Rect(bottomLeft.x, bottomLeft.y, geometry.width(), geometry.height());
}

Point pointFromQt(const QPointF& global) { return platform::host::QtScreens::fromQt(global); }

QRectF flippedIn(const Rect& frame, double height) {
    // In a height of 100, a frame from y 10 to 30 gets its top at 70.
    return QRectF(frame.minX(), height - frame.maxY(), frame.size.width, frame.size.height);
}

} // namespace screenFrames

} // namespace corvane
