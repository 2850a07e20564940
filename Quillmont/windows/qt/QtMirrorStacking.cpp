#include "Quillmont/windows/qt/QtMirrorStacking.h"

#include "Quillmont/windows/qt/QtMirrorPanel.h"

#include <QApplication>
#include <QWidget>

namespace corvane {

MirrorStacking::Windows shownMirrorsAndOwnWindows() {
    MirrorStacking::Windows windows;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        // A shown window has its native window; asking for one would make it for a hidden one.
        if (!widget->isVisible() || !widget->internalWinId()) continue;
        auto number = static_cast<std::uint32_t>(widget->internalWinId());
        const Qt::WindowType type = widget->windowType();
        if (dynamic_cast<QtMirrorPanel*>(widget)) {
            windows.copies.push_back(number);
        } else if (type == Qt::Window || type == Qt::Dialog) {
            windows.own.push_back(number);
        }
    }
    return windows;
}

std::unique_ptr<MirrorStacking> makeMirrorStacking(platform::WindowStacking* stacking, platform::Scheduler& mainQueue) {
    // On Wayland (or offscreen) Qt's windows are no X windows, even where an X display is there.
    if (!stacking || QGuiApplication::platformName() != QStringLiteral("xcb")) return nullptr;
    return std::make_unique<MirrorStacking>(*stacking, mainQueue, shownMirrorsAndOwnWindows);
}

} // namespace corvane
