#include "Quillmont/shell/qt/OverlayPanel.h"

#include "platform/host/QtScreens.h"

#include <cmath>

namespace corvane {

namespace {

Qt::WindowFlags panelFlags(bool ignoresMouseEvents) {
    Qt::WindowFlags flags = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                            Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint;
    if (ignoresMouseEvents) flags |= Qt::WindowTransparentForInput;
    return flags;
}

} // namespace

OverlayPanel::OverlayPanel(const QString& title, bool ignoresMouseEvents, QWidget* parent)
    : QWidget(parent, panelFlags(ignoresMouseEvents)), ignoresMouseEvents_(ignoresMouseEvents) {
    setWindowTitle(title);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
}

void OverlayPanel::setScreenFrame(const Rect& frame) {
    QRectF qt = platform::host::QtScreens::toQt(frame);
    setGeometry(static_cast<int>(std::lround(qt.x())), static_cast<int>(std::lround(qt.y())),
                static_cast<int>(std::lround(qt.width())), static_cast<int>(std::lround(qt.height())));
}

Rect OverlayPanel::screenFrame() const {
    QRect qt = geometry();
    Point bottomLeft = platform::host::QtScreens::fromQt(QPointF(qt.x(), qt.y() + qt.height()));
    return Rect(bottomLeft.x, bottomLeft.y, qt.width(), qt.height());
}

void OverlayPanel::orderFront() {
    show();
    raise();
}

void OverlayPanel::orderOut() { hide(); }

void OverlayPanel::setIgnoresMouseEvents(bool ignores) {
    if (ignores == ignoresMouseEvents_) return;
    ignoresMouseEvents_ = ignores;
    // Changing window flags re-creates the native window, which hides it.
    bool visible = isVisible();
    setWindowFlags(panelFlags(ignores));
    if (visible) orderFront();
}

} // namespace corvane
