#pragma once

#include "Quillmont/windows/interaction/SnapPanels.h"

#include <QWidget>

#include <array>

class QGraphicsOpacityEffect;

namespace corvane {

class IconButton;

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
