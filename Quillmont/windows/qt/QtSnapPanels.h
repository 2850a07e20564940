#pragma once

#include "Quillmont/windows/interaction/SnapPanels.h"

#include <QWidget>

#include <array>

class QGraphicsOpacityEffect;

namespace corvane {

class IconButton;

// Makes a floating panel that the mouse passes through, to the windows under it.
void makeMouseTransparent(QWidget& panel);

// The snap preview on Qt: a floating panel that draws a rounded rectangle in the accent colour
// (taken when the panel is made), at the alpha the preview gives it. Main thread.
class QtSnapPreviewPanel final : public QWidget, public SnapPreviewView {
public:
    static constexpr double cornerRadius = 12;
    static constexpr double borderWidth = 2;
    static constexpr double borderAlpha = 0.85;
    static constexpr double fillAlpha = 0.22;

    QtSnapPreviewPanel();

    bool isVisible() const override { return QWidget::isVisible(); }
    void setFrame(const Rect& frame) override;
    void setAlpha(double alpha) override;
    void orderFrontRegardless() override;
    void orderOut() override { hide(); }

    double alpha() const { return alpha_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor border_;
    QColor fill_;
    double alpha_ = 1;
};

// The layout palette on Qt: a dark rounded panel 430 × 60 with the seven layout buttons, which
// the mouse passes through. Main thread.
class QtLayoutPalettePanel final : public QWidget, public LayoutPaletteView {
public:
    static constexpr double cornerRadius = 14;

    QtLayoutPalettePanel();

    bool isVisible() const override { return QWidget::isVisible(); }
    void setFrame(const Rect& frame) override;
    void orderFrontRegardless() override;
    void orderOut() override { hide(); }
    void setHighlighted(std::optional<std::size_t> button) override;
    void setReveal(double offset, double opacity) override;

    const std::array<IconButton*, 7>& buttons() const { return buttons_; }
    // The panel's content (background and buttons), which the opening slide moves.
    QWidget* content() const { return content_; }

private:
    QWidget* content_;
    QGraphicsOpacityEffect* fade_;
    std::array<IconButton*, 7> buttons_{};
};

} // namespace corvane
