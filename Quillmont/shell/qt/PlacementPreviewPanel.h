#pragma once

#include "Quillmont/shell/PlacementPreviewView.h"
#include "Quillmont/shell/qt/OverlayPanel.h"

#include <QColor>
#include <QPalette>
#include <QSizeF>

class QPainter;
class QPaintEvent;

namespace corvane {

// The window-placement preview on Qt: a rounded rectangle in the accent colour (read once, when
// the panel is made), translucent inside with a firmer border, drawn at the alpha the preview
// animates. It floats above other windows, never takes focus and lets the mouse through. Main
// thread.
class PlacementPreviewPanel final : public OverlayPanel, public PlacementPreviewView {
public:
    static constexpr double cornerRadius = 14;
    static constexpr double borderWidth = 2;
    static constexpr double borderAlpha = 0.9;
    static constexpr double fillAlpha = 0.18;

    explicit PlacementPreviewPanel(QWidget* parent = nullptr);

    bool isVisible() const override { return QWidget::isVisible(); }
    void setFrame(const Rect& frame) override { setScreenFrame(frame); }
    void setAlpha(double alpha) override;
    void orderFront() override { OverlayPanel::orderFront(); }
    void orderOut() override { OverlayPanel::orderOut(); }

    double alpha() const { return alpha_; }

    // Draws the preview on a panel of the given size in the palette's accent colour.
    static void paint(QPainter& painter, QSizeF size, const QColor& accent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor accent_;
    double alpha_ = 1;
};

} // namespace corvane
