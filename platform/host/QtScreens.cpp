/*
 * Translates between Qt's downward y axis and the program's upward one, with the primary screen's
 * geometry as the reference for both directions. The overloads without that geometry look it up
 * anew on each call, while the screen listings pass it in.
 */
#include "platform/host/QtScreens.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

namespace corvane {

namespace platform::host {

namespace {

Rect flipped(const QRect& rect, const QRect& primary) {
    // Qt's y grows downwards from the virtual desktop's top; ours grows upwards from the
    // primary screen's bottom edge.
    double bottom = static_cast<double>(primary.y()) + primary.height();
    // With a 1920x1080 primary at 0,0, a 1280x720 screen at 1920,0 gets x 1920 and y 1080 - (0 +
    // 720) = 360.
    return Rect(rect.x() - primary.x(), bottom - (static_cast<double>(rect.y()) + rect.height()), rect.width(),
                rect.height());
}

// Without a primary screen the rectangle is empty at 0,0, so conversion then only changes the sign
// of y.
QRect primaryGeometry() {
    QScreen* primary = QGuiApplication::primaryScreen();
    return primary ? primary->geometry() : QRect();
}

} // namespace

QRectF QtScreens::toQt(const Rect& rect, const QRect& primary) {
    // The sum is spelled out because QRect::bottom() gives one less than y + height.
    double bottom = static_cast<double>(primary.y()) + primary.height();
    Rect r = rect.standardized();
    // QRectF is anchored at its top left, so the upper edge, maxY, becomes Qt's y.
    return QRectF(r.minX() + primary.x(), bottom - r.maxY(), r.width(), r.height());
}

Point QtScreens::fromQt(const QPointF& point, const QRect& primary) {
    double bottom = static_cast<double>(primary.y()) + primary.height();
    return Point{point.x() - primary.x(), bottom - point.y()};
}

QRectF QtScreens::toQt(const Rect& rect) { return toQt(rect, primaryGeometry()); }

Point QtScreens::fromQt(const QPointF& point) { return fromQt(point, primaryGeometry()); }

std::uint32_t QtScreens::displayNumber(const QString& name) {
    const QByteArray bytes = name.toUtf8();
    return displayNumberForName(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

Screen QtScreens::convert(const QRect& geometry, const QRect& available, const QRect& primary, const QString& name) {
    Screen screen;
    screen.frame = flipped(geometry, primary);
    screen.visibleFrame = flipped(available, primary);
    screen.displayID = displayNumber(name);
    screen.name = name.toStdString();
    return screen;
}

std::vector<Screen> QtScreens::screens() {
    std::vector<Screen> result;
    QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary) {
        return result;
    }
    // One reading of the primary's geometry serves the whole list, so the frames share an origin.
    QRect origin = primary->geometry();
    result.push_back(convert(primary->geometry(), primary->availableGeometry(), origin, primary->name()));
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen != primary) {
            result.push_back(convert(screen->geometry(), screen->availableGeometry(), origin, screen->name()));
        }
    }
    return result;
}

std::optional<Screen> QtScreens::mainScreen() {
    QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary) {
        return std::nullopt;
    }
    QScreen* focused = primary;
    // Qt gives no focus window while none of this program's windows has the focus.
    if (QWindow* window = QGuiApplication::focusWindow(); window && window->screen()) {
        focused = window->screen();
    }
    // The origin stays the primary screen even when another screen has the focus.
    return convert(focused->geometry(), focused->availableGeometry(), primary->geometry(), focused->name());
}

} // namespace platform::host

} // namespace corvane
