/*
 * Turns a plain widget into a floating panel, switches whether it takes the mouse, and draws
 * borders that stay inside their rectangle.
 */
#include "Quillmont/qt/FloatingPanel.h"

#include <QPainter>
#include <QPainterPath>

namespace corvane {

void makeFloatingPanel(QWidget& panel, bool shadow) {
    Qt::WindowFlags flags = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                            Qt::WindowDoesNotAcceptFocus | Qt::BypassWindowManagerHint;
    if (!shadow) flags |= Qt::NoDropShadowWindowHint;
    // This replaces all the flags the widget had and hides it if it was visible, so a panel is set
    // up before it is shown.
    panel.setWindowFlags(flags);
    panel.setAttribute(Qt::WA_ShowWithoutActivating);
    panel.setAttribute(Qt::WA_TranslucentBackground);
    panel.setFocusPolicy(Qt::NoFocus);
}

void makeMouseTransparent(QWidget& panel, bool transparent) {
    // The attribute carries the window flag along when set; the flag is settled after it.
    panel.setAttribute(Qt::WA_TransparentForMouseEvents, transparent);
    panel.setWindowFlag(Qt::WindowTransparentForInput, transparent);
}

void strokeInside(QPainter& painter, const QRectF& rect, double radius, const QColor& colour, double width) {
    double half = width / 2;
    QPainterPath border;
    // A stroke straddles its path. With width 1 the path moves in by 0.5 and the radius shrinks by
    // 0.5, so the outer edge meets the rectangle.
    border.addRoundedRect(rect.adjusted(half, half, -half, -half), radius - half, radius - half);
    painter.strokePath(border, QPen(colour, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
}

} // namespace corvane
