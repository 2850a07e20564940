/*
 * Converts between Qt's coordinates, where y runs down, and the program's, where y runs up from
 * the primary screen's bottom-left corner. The primary screen is read anew on each conversion, so
 * a changed arrangement needs no update here.
 */
#include "Quillmont/windows/qt/ScreenFrames.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace corvane {

namespace screenFrames {

namespace {

QRect primary() {
    QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen the rectangle is 0 by 0 at the origin, and the conversions merely flip y.
    return screen ? screen->geometry() : QRect();
}

int whole(double value) { return static_cast<int>(std::lround(value)); }

} // namespace

QRect toQt(const Rect& frame) {
    QRect first = primary();
    // Not QRect::bottom(), which is one less than y + height. On a primary screen 1080 high at y =
    // 0, a frame at y = 100 with height 200 has maxY 300 and lands at 780; fromQt() turns that
    // back into 100.
    double bottom = static_cast<double>(first.y()) + first.height();
    return QRect(whole(first.x() + frame.minX()), whole(bottom - frame.maxY()), whole(frame.size.width),
                 whole(frame.size.height));
}

Rect fromQt(const QRect& geometry) {
    QRect first = primary();
    double bottom = static_cast<double>(first.y()) + first.height();
    return Rect(geometry.x() - first.x(), bottom - (static_cast<double>(geometry.y()) + geometry.height()),
                geometry.width(), geometry.height());
}

Point pointFromQt(const QPointF& global) {
    QRect first = primary();
    double bottom = static_cast<double>(first.y()) + first.height();
    return Point{global.x() - first.x(), bottom - global.y()};
}

QRectF flippedIn(const Rect& frame, double height) {
    return QRectF(frame.minX(), height - frame.maxY(), frame.size.width, frame.size.height);
}

} // namespace screenFrames

} // namespace corvane
