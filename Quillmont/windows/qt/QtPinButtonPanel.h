#pragma once

#include "Quillmont/windows/interaction/PinPanels.h"

#include <QWidget>

namespace corvane {

class PinDot;

// The pin button on Qt: a tiny floating panel that is the dot alone. Frames are in the window
// manager's screen coordinates. Main thread.
class QtPinButtonPanel final : public QWidget, public PinButtonView {
public:
    QtPinButtonPanel();

    void connect(std::function<void()> clicked) override;
    Rect frame() const override;
    void setFrame(const Rect& frame) override;
    bool isVisible() const override { return QWidget::isVisible(); }
    void orderFrontRegardless() override;
    void orderOut() override { hide(); }
    void setPinned(bool pinned) override;

    PinDot& dot() { return *dot_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    PinDot* dot_;
};

} // namespace corvane
