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
    return Rect(rect.x() - primary.x(), bottom - (static_cast<double>(rect.y()) + rect.height()), rect.width(),
                rect.height());
}

} // namespace

std::uint32_t QtScreens::displayNumber(const QString& name) {
    std::uint32_t hash = 2166136261u; // FNV-1a
    for (char byte : name.toUtf8()) {
        hash ^= static_cast<std::uint8_t>(byte);
        hash *= 16777619u;
    }
    return hash == 0 ? 1 : hash;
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
    if (QWindow* window = QGuiApplication::focusWindow(); window && window->screen()) {
        focused = window->screen();
    }
    return convert(focused->geometry(), focused->availableGeometry(), primary->geometry(), focused->name());
}

} // namespace platform::host

} // namespace corvane
