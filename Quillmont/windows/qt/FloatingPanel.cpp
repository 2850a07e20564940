/*
 * Gives a widget the flags and attributes of a floating panel; changing window flags hides a
 * visible widget, so show it afterwards.
 */
#include "Quillmont/windows/qt/FloatingPanel.h"

namespace corvane {

void makeFloatingPanel(QWidget& panel) {
    panel.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
                         Qt::BypassWindowManagerHint);
    panel.setAttribute(Qt::WA_ShowWithoutActivating);
    panel.setAttribute(Qt::WA_TranslucentBackground);
}

} // namespace corvane
