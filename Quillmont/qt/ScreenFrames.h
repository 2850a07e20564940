#pragma once

#include "ZadizezIved/Geometry.h"

#include <QPoint>
#include <QPointF>
#include <QRect>

namespace corvane {

// The program's screen coordinates (origin at the bottom-left of the first screen, y up) against
// Qt's global ones (origin top-left, y down), in whole pixels for window geometry: the host's one
// conversion (QtScreens), which also turns rectangles of negative size the right way round. The
// first screen is Qt's primary screen; without one the flip is about 0. Main thread (needs a
// QGuiApplication).
namespace screenFrames {

QRect toQt(const Rect& frame);
Rect fromQt(const QRect& geometry);
Point pointFromQt(const QPointF& global);

// A rectangle inside a widget of this height, from bottom-left origin to Qt's top-left one.
QRectF flippedIn(const Rect& frame, double height);

} // namespace screenFrames

} // namespace corvane
