#pragma once

#include "Quillmont/shell/DemoOverlayView.h"
#include "Quillmont/shell/qt/OverlayPanel.h"

#include <QPalette>
#include <QSizeF>

class QPainter;
class QPaintEvent;

namespace corvane {

// The panel of the action badge and the demo badge. The action badge is a dark capsule with a
// lightning symbol and the action's label, centred in the panel; the demo badge is a dark card
// filling the panel with the gesture's glyph, its short title and its finger count.
class BadgePanel final : public OverlayPanel {
public:
    explicit BadgePanel(QWidget* parent = nullptr);

    void setBadge(const Badge& badge);
    const Badge& badge() const { return badge_; }

    // Draws a badge on a panel of the given size (used by the panel and for pictures).
    static void paint(QPainter& painter, QSizeF size, const Badge& badge, const QPalette& palette);
    // The rectangle of the action badge's capsule in a panel of that size.
    static QRectF capsuleRect(QSizeF size, const QString& title);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Badge badge_;
};

} // namespace corvane
