/*
 * Puts a single dot into a floating panel and passes clicks, pinned state and size on to it,
 * converting between Qt's geometry and the program's frames in both directions.
 */
#include "Quillmont/windows/qt/QtPinButtonPanel.h"

#include "Quillmont/qt/FloatingPanel.h"
#include "Quillmont/qt/ScreenFrames.h"
#include "Quillmont/windows/qt/PinDot.h"

namespace corvane {

QtPinButtonPanel::QtPinButtonPanel() : dot_(new PinDot(this)) {
    makeFloatingPanel(*this);
    setWindowTitle(QStringLiteral("Freeze"));
}

void QtPinButtonPanel::connect(std::function<void()> clicked) { dot_->onClick = std::move(clicked); }

Rect QtPinButtonPanel::frame() const { return screenFrames::fromQt(geometry()); }

void QtPinButtonPanel::setFrame(const Rect& frame) {
    setGeometry(screenFrames::toQt(frame));
    update();
}

void QtPinButtonPanel::orderFrontRegardless() {
    show();
    raise();
}

void QtPinButtonPanel::setPinned(bool pinned) { dot_->setPinned(pinned); }

// The dot is in no layout, so it is stretched over the whole panel on each resize; otherwise it
// would keep its old size after setFrame().
void QtPinButtonPanel::resizeEvent(QResizeEvent*) { dot_->setGeometry(rect()); }

} // namespace corvane
