#pragma once

#include "Quillmont/windows/interaction/PinPanels.h"

#include <QImage>
#include <QWidget>

#include <memory>

namespace corvane {

class PinDot;

// A frozen window's mirror on Qt: a floating panel that shows the latest captured picture
// stretched over it, turns presses, drags and scrolls on it into the mirror's input (in the
// panel's bottom-left coordinates and the screen's), and carries the dot. Main thread.
class QtMirrorPanel final : public QWidget, public MirrorPanelView {
public:
    QtMirrorPanel();

    void connect(ClickView& clicks, std::function<void()> dotClicked) override;
    Rect frame() const override;
    void setFrame(const Rect& frame) override;
    bool isVisible() const override { return QWidget::isVisible(); }
    void orderFrontRegardless() override;
    void orderOut() override { hide(); }
    int level() const override { return panelLevel; }
    std::optional<double> backingScaleFactor() const override;
    void setDotFrame(const Rect& frame) override;
    void setDotPinned(bool pinned) override;
    void showFrame(std::shared_ptr<const platform::CapturedFrame> frame) override;

    PinDot& dot() { return *dot_; }
    // The picture shown now (null before the first frame).
    const QImage& picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    Point inPanel(const QPointF& local) const;
    void placeDot();

    ClickView* clicks_ = nullptr;
    PinDot* dot_;
    Rect dotFrame_;
    // Keeps the pixels the picture points into.
    std::shared_ptr<const platform::CapturedFrame> frame_;
    QImage picture_;
};

} // namespace corvane
