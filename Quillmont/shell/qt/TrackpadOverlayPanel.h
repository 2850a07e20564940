#pragma once

#include "Quillmont/shell/TrackpadOverlayCard.h"
#include "Quillmont/shell/TrackpadOverlayView.h"
#include "Quillmont/shell/qt/OverlayPanel.h"

#include <QColor>
#include <QPoint>
#include <QRectF>

#include <optional>

class QMouseEvent;
class QMoveEvent;
class QPainter;
class QPaintEvent;

namespace corvane {

// The trackpad overlay's card on Qt: header, trackpad surface with its quadrant grid and the
// contacts, and footer. A press anywhere on it drags the whole panel (while it does not ignore
// the mouse); each move the user makes is reported to the move handler.
class TrackpadOverlayPanel final : public OverlayPanel {
public:
    explicit TrackpadOverlayPanel(QWidget* parent = nullptr);

    static QColor mint();
    static QColor orange();

    void setCard(const TrackpadOverlayCard& card);
    const std::optional<TrackpadOverlayCard>& card() const { return card_; }
    void setMoveHandler(TrackpadOverlayView::MoveHandler handler) { onMove_ = std::move(handler); }
    // Places the panel without reporting a move.
    void place(const Rect& frame);

    // The trackpad surface of a card of the given size, in the card's coordinates.
    static QRectF surfaceRect(QSizeF size);
    static void paint(QPainter& painter, QSizeF size, const TrackpadOverlayCard& card);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    std::optional<TrackpadOverlayCard> card_;
    TrackpadOverlayView::MoveHandler onMove_;
    // Where the program put the panel; a move to anywhere else is the user's.
    QPoint placedAt_;
    // While dragging by hand: the press's offset from the panel's top-left corner.
    std::optional<QPoint> dragOffset_;
};

} // namespace corvane
