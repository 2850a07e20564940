#pragma once

#include <QWidget>

#include <functional>

class QPainter;

namespace corvane {

// The round blue freeze dot: slightly translucent on a window that is not frozen, solid with a
// white pin on a frozen one. A press on it (also the first press on an inactive panel) calls
// `onClick`. Main thread.
class PinDot final : public QWidget {
public:
    explicit PinDot(QWidget* parent = nullptr);

    std::function<void()> onClick;

    bool pinned() const { return pinned_; }
    // Redraws only when the look changes.
    void setPinned(bool pinned);

    // Draws the dot filling `size`, for the widget and for pictures.
    static void paint(QPainter& painter, QSizeF size, bool pinned);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool pinned_ = false;
};

} // namespace corvane
