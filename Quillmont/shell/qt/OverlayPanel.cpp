#include "Quillmont/shell/qt/OverlayPanel.h"

#include "Quillmont/qt/FloatingPanel.h"
#include "Quillmont/qt/ScreenFrames.h"

namespace corvane {

OverlayPanel::OverlayPanel(const QString& title, bool ignoresMouseEvents, QWidget* parent)
    : QWidget(parent), ignoresMouseEvents_(ignoresMouseEvents) {
    setWindowTitle(title);
    makeFloatingPanel(*this, false);
    if (ignoresMouseEvents) makeMouseTransparent(*this);
}

void OverlayPanel::setScreenFrame(const Rect& frame) { setGeometry(screenFrames::toQt(frame)); }

Rect OverlayPanel::screenFrame() const { return screenFrames::fromQt(geometry()); }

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
    makeMouseTransparent(*this, ignores);
    if (visible) orderFront();
}

} // namespace corvane
