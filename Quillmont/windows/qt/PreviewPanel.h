#pragma once

#include "Quillmont/windows/interaction/SnapPanels.h"

#include <QColor>
#include <QSizeF>
#include <QString>
#include <QWidget>

class QPainter;
class QPaintEvent;

namespace corvane {

// The panel of a preview of where a window will land (SnapPreview), on Qt: a floating panel the
// mouse passes through, drawing a rounded rectangle in the accent colour (taken when the panel is
// made), translucent inside under a firmer border, at the alpha the preview gives it. Drag
// snapping and the window-placement preview each have one, in their own look. Main thread.
class PreviewPanel final : public QWidget, public SnapPreviewView {
public:
    static constexpr double borderWidth = 2;

    struct Look {
        QString title;
        double cornerRadius = 12;
        double borderAlpha = 0.85;
        double fillAlpha = 0.22;
    };
    // Drag snapping's preview: "Snap Preview", corners of 12, border 0.85, inside 0.22.
    static Look snapLook();
    // The window-placement preview: "Window Placement Preview", corners of 14, border 0.9,
    // inside 0.18.
    static Look placementLook();

    explicit PreviewPanel(Look look);

    bool isVisible() const override { return QWidget::isVisible(); }
    void setFrame(const Rect& frame) override;
    void setAlpha(double alpha) override;
    void orderFrontRegardless() override;
    void orderOut() override { hide(); }

    const Look& look() const { return look_; }
    double alpha() const { return alpha_; }

    // Draws the preview on a panel of the given size: the inside, then the border over it.
    static void paint(QPainter& painter, QSizeF size, const QColor& accent, const Look& look);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Look look_;
    QColor accent_;
    double alpha_ = 1;
};

} // namespace corvane
