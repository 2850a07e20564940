#include "Quillmont/qt/FloatingPanel.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>

namespace corvane {

void makeFloatingPanel(QWidget& panel, bool shadow) {
    Qt::WindowFlags flags = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                            Qt::WindowDoesNotAcceptFocus | Qt::BypassWindowManagerHint;
    if (!shadow) flags |= Qt::NoDropShadowWindowHint;
    panel.setWindowFlags(flags);
    panel.setAttribute(Qt::WA_ShowWithoutActivating);
    panel.setAttribute(Qt::WA_TranslucentBackground);
    panel.setFocusPolicy(Qt::NoFocus);
}

void makeStackedFloatingPanel(QWidget& panel) {
    makeFloatingPanel(panel);
    panel.setWindowFlag(Qt::BypassWindowManagerHint, false);
}

void keepAboveFloatingPanels(QWidget& window) { window.setWindowFlag(Qt::WindowStaysOnTopHint); }

std::vector<QWidget*> ownWindows() {
    std::vector<QWidget*> windows;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto type = widget->windowType();
        if (widget->isVisible() && (type == Qt::Window || type == Qt::Dialog)) windows.push_back(widget);
    }
    return windows;
}

void raiseOwnWindows() {
    for (QWidget* window : ownWindows()) window->raise();
}

void makeMouseTransparent(QWidget& panel, bool transparent) {
    // The attribute carries the window flag along when set; the flag is settled after it.
    panel.setAttribute(Qt::WA_TransparentForMouseEvents, transparent);
    panel.setWindowFlag(Qt::WindowTransparentForInput, transparent);
}

void strokeInside(QPainter& painter, const QRectF& rect, double radius, const QColor& colour, double width) {
    double half = width / 2;
    QPainterPath border;
    border.addRoundedRect(rect.adjusted(half, half, -half, -half), radius - half, radius - half);
    painter.strokePath(border, QPen(colour, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
}

} // namespace corvane
