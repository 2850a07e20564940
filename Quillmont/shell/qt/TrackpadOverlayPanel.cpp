/*
 * Draws a card of trackpad state and lets the user drag the panel that shows it. setCard() stores
 * the card and schedules a repaint; paintEvent() passes it to the static paint(), which lays out
 * header, surface and footer from the size it is given and needs no panel. Dragging is left to the
 * window system when it accepts, and otherwise runs through dragOffset_ from press to release.
 * Moves are compared with placedAt_ before the handler hears of them.
 */
#include "Quillmont/shell/qt/TrackpadOverlayPanel.h"

#include "Quillmont/qt/SymbolIcons.h"
#include "Quillmont/shell/qt/OverlayStyle.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWindow>

namespace corvane {

namespace {

constexpr double padding = 13;
constexpr double rowSpacing = 10;
constexpr double cardRadius = 17;
constexpr double surfaceRadius = 12;

QFont headerFont() { return OverlayStyle::callout(); }
QFont captionFont(QFont::Weight weight = QFont::Normal) { return OverlayStyle::caption(weight); }
QFont quadrantFont() { return OverlayStyle::font(9, QFont::Medium); }

QColor white(double opacity) { return OverlayStyle::white(opacity); }
QColor secondary() { return OverlayStyle::secondary(); }

// Row heights follow the font and are rounded up to whole units. surfaceRect() and paint() both
// use them, so the surface stays clear of the text rows.
double headerHeight() { return std::ceil(QFontMetricsF(headerFont()).height()); }
double footerHeight() { return std::ceil(QFontMetricsF(captionFont()).height()); }

void paintHeader(QPainter& painter, const QRectF& row, const TrackpadOverlayCard& card) {
    QFontMetricsF title(headerFont());
    // The symbol is a square slightly smaller than the text line, centred on the row; the title
    // starts 6 units to its right.
    double symbolSide = title.height() * 0.9;
    SymbolIcons::paint(painter, card.symbol,
                       QRectF(row.left(), row.center().y() - symbolSide / 2, symbolSide, symbolSide), Qt::white);
    painter.setFont(headerFont());
    painter.setPen(Qt::white);
    QRectF titleRect(row.left() + symbolSide + 6, row.top(), row.width() * 0.6, row.height());
    painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(card.title));
    painter.setFont(captionFont());
    painter.setPen(secondary());
    // Aligned within the whole row rather than the space beside the title, so the status ends at
    // the right padding edge.
    painter.drawText(row, Qt::AlignRight | Qt::AlignVCenter, QString::fromStdString(card.status));
}

void paintQuadrant(QPainter& painter, const QRectF& cell, const char* title, bool active) {
    if (active) {
        QColor fill = TrackpadOverlayPanel::mint();
        fill.setAlphaF(0.16f);
        painter.fillRect(cell, fill);
    }
    painter.setFont(quadrantFont());
    painter.setPen(active ? TrackpadOverlayPanel::mint() : white(0.5));
    painter.drawText(cell, Qt::AlignCenter, QString::fromUtf8(title));
}

void paintSurface(QPainter& painter, const QRectF& surface, const TrackpadOverlayCard& card) {
    QPainterPath shape;
    shape.addRoundedRect(surface, surfaceRadius, surfaceRadius);
    painter.fillPath(shape, white(0.06));

    // The quadrant fills are plain rectangles, so the rounded clip keeps them out of the corners.
    // Restoring before the outline and the dots leaves those unclipped.
    painter.save();
    painter.setClipPath(shape);
    double halfWidth = surface.width() / 2;
    double halfHeight = surface.height() / 2;
    auto active = [&](Gesture::Quadrant quadrant) { return card.activeQuadrant == quadrant; };
    paintQuadrant(painter, QRectF(surface.left(), surface.top(), halfWidth, halfHeight), "Upper Left",
                  active(Gesture::Quadrant::upperLeft));
    paintQuadrant(painter, QRectF(surface.center().x(), surface.top(), halfWidth, halfHeight), "Upper Right",
                  active(Gesture::Quadrant::upperRight));
    paintQuadrant(painter, QRectF(surface.left(), surface.center().y(), halfWidth, halfHeight), "Lower Left",
                  active(Gesture::Quadrant::lowerLeft));
    paintQuadrant(painter, QRectF(surface.center().x(), surface.center().y(), halfWidth, halfHeight), "Lower Right",
                  active(Gesture::Quadrant::lowerRight));
    // Each divider is 1 unit thick and starts half a unit before the centre, so it straddles the
    // boundary between quadrants.
    painter.fillRect(QRectF(surface.center().x() - 0.5, surface.top(), 1, surface.height()), white(0.18));
    painter.fillRect(QRectF(surface.left(), surface.center().y() - 0.5, surface.width(), 1), white(0.18));
    painter.restore();
    OverlayStyle::strokeInside(painter, surface, surfaceRadius, white(0.13));

    painter.setPen(Qt::NoPen);
    for (const auto& dot : card.dots) {
        // dotCentre() is given only the surface's size, so its result is relative to the surface
        // and the surface's corner is added when drawing.
        Point centre = TrackpadOverlayCard::dotCentre(dot, Size{surface.width(), surface.height()});
        QColor colour = dot.accepted ? TrackpadOverlayPanel::mint() : TrackpadOverlayPanel::orange();
        // One opacity applies to every dot on the card; acceptance changes only the colour.
        colour.setAlphaF(static_cast<float>(card.dotOpacity));
        painter.setBrush(colour);
        constexpr double radius = TrackpadOverlayCard::dotDiameter / 2;
        painter.drawEllipse(QPointF(surface.left() + centre.x, surface.top() + centre.y), radius, radius);
    }
}

void paintFooter(QPainter& painter, const QRectF& row, const TrackpadOverlayCard& card) {
    QFont caption = captionFont(QFont::Medium);
    QFontMetricsF metrics(caption);
    double symbolSide = metrics.height() * 0.9;
    SymbolIcons::paint(painter, "hand.tap",
                       QRectF(row.left(), row.center().y() - symbolSide / 2, symbolSide, symbolSide), secondary());
    // The text gets what the symbol and its gap leave of the row, and a longer footer is cut with
    // an ellipsis at that width.
    QRectF text(row.left() + symbolSide + 6, row.top(), row.width() - symbolSide - 6, row.height());
    painter.setFont(caption);
    painter.setPen(secondary());
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(QString::fromStdString(card.footer), Qt::ElideRight, text.width()));
}

} // namespace

TrackpadOverlayPanel::TrackpadOverlayPanel(QWidget* parent)
    : OverlayPanel(QStringLiteral("Trackpad Overlay"), true, parent) {
    resize(270, 214);
}

QColor TrackpadOverlayPanel::mint() { return QColor(102, 212, 207); }

QColor TrackpadOverlayPanel::orange() { return QColor(255, 159, 10); }

void TrackpadOverlayPanel::setCard(const TrackpadOverlayCard& card) {
    card_ = card;
    // A card without help text clears the tooltip left by the previous card.
    setToolTip(card.footerHelp ? QString::fromStdString(*card.footerHelp) : QString());
    update();
}

void TrackpadOverlayPanel::place(const Rect& frame) {
    setScreenFrame(frame);
    placedAt_ = pos();
}

QRectF TrackpadOverlayPanel::surfaceRect(QSizeF size) {
    // At 270 by 214, with a header 16 high and a footer 13 high, top is 13 + 16 + 10 = 39 and
    // bottom is 214 - 13 - 13 - 10 = 178, giving a surface 244 wide and 139 high.
    double top = padding + headerHeight() + rowSpacing;
    double bottom = size.height() - padding - footerHeight() - rowSpacing;
    // A panel too short for its rows gets a surface of zero height, not a negative one.
    return QRectF(padding, top, size.width() - 2 * padding, std::max(0.0, bottom - top));
}

void TrackpadOverlayPanel::paint(QPainter& painter, QSizeF size, const TrackpadOverlayCard& card) {
    // Saved and restored so that the caller's painter keeps its own hints, font and pen.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QRectF whole(QPointF(0, 0), size);
    QPainterPath background;
    background.addRoundedRect(whole, cardRadius, cardRadius);
    painter.fillPath(background, QColor::fromRgbF(0.09f, 0.09f, 0.09f, 0.94f));
    OverlayStyle::strokeInside(painter, whole, cardRadius, white(0.13));

    paintHeader(painter, QRectF(padding, padding, size.width() - 2 * padding, headerHeight()), card);
    paintSurface(painter, surfaceRect(size), card);
    paintFooter(painter,
                QRectF(padding, size.height() - padding - footerHeight(), size.width() - 2 * padding, footerHeight()),
                card);
    painter.restore();
}

void TrackpadOverlayPanel::paintEvent(QPaintEvent*) {
    // Nothing is drawn until the first card has been set.
    if (!card_) return;
    QPainter painter(this);
    paint(painter, QSizeF(size()), *card_);
}

void TrackpadOverlayPanel::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // The window system moves the panel where it can; elsewhere it follows the pointer by hand.
    if (windowHandle() && windowHandle()->startSystemMove()) return;
    // With the panel at (420, 260), a press at (500, 300) stores (80, 40); moving the pointer to
    // (510, 305) then puts the panel at (430, 265).
    dragOffset_ = event->globalPosition().toPoint() - pos();
}

void TrackpadOverlayPanel::mouseMoveEvent(QMouseEvent* event) {
    if (dragOffset_) move(event->globalPosition().toPoint() - *dragOffset_);
}

// Releasing any button ends a drag by hand.
void TrackpadOverlayPanel::mouseReleaseEvent(QMouseEvent*) { dragOffset_.reset(); }

void TrackpadOverlayPanel::moveEvent(QMoveEvent* event) {
    OverlayPanel::moveEvent(event);
    // A move that ends where the panel was placed is not the user's, and without a handler there
    // is nobody to tell.
    if (pos() == placedAt_ || !onMove_) return;
    onMove_(screenFrame().origin);
}

} // namespace corvane
