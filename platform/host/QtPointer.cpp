/*
 * Answers each query from Qt's current state and keeps nothing between calls; QtScreens flips the
 * position, and Qt's button flags are folded into the program's own mask.
 */
#include "platform/host/QtPointer.h"

#include "platform/host/QtScreens.h"

#include <QCursor>
#include <QGuiApplication>

namespace corvane {

namespace platform::host {

Point QtPointer::location() { return QtScreens::fromQt(QPointF(QCursor::pos())); }

std::uint32_t QtPointer::pressedButtons() {
    Qt::MouseButtons buttons = QGuiApplication::mouseButtons();
    std::uint32_t result = 0;
    if (buttons & Qt::LeftButton) result |= leftButton;
    if (buttons & Qt::RightButton) result |= rightButton;
    // Middle, side and further buttons share one bit, so two of them held look like one.
    if (buttons & ~(Qt::LeftButton | Qt::RightButton)) result |= otherButton;
    return result;
}

} // namespace platform::host

} // namespace corvane
