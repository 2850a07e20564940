/*
 * Draws a picture over a title as one button and turns a click into a delayed call of onPick.
 * Hover and selection are two flags whose setters ask for a repaint only on a change, and painting
 * reads both together with the content colour. A click clears the hover, closes the menus above
 * the button and queues the pick through a lifetime guard. onPick is looked up when the delay
 * ends, so it can be set after construction.
 */
#include "Quillmont/windows/qt/IconButton.h"

#include "Quillmont/windows/interaction/LayoutPanelContent.h"
#include "Quillmont/windows/qt/LayoutIconDrawing.h"
#include "platform/Scheduler.h"

#include <QFontMetricsF>
#include <QMenu>
#include <QPainter>

#include <algorithm>

namespace corvane {

namespace {

QString qtText(std::string_view value) { return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())); }

QColor accentWithAlpha(const QWidget& widget, double alpha) {
    QColor colour = widget.palette().color(QPalette::Highlight);
    colour.setAlphaF(static_cast<float>(alpha));
    return colour;
}

} // namespace

IconButton::IconButton(LentoraAction action, platform::Scheduler* scheduler, QWidget* parent, KeyComboStyle keyStyle)
    : QAbstractButton(parent), action_(action), scheduler_(scheduler) {
    const Size size = LayoutPanelContent::buttonSize;
    setFixedSize(static_cast<int>(size.width), static_cast<int>(size.height));
    setText(qtText(action.title()));
    setToolTip(qtText(LayoutPanelContent::toolTip(action, keyStyle)));
    setAccessibleName(qtText(action.title()));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    QFont small = font();
    // The font is sized in pixels because paintEvent scales pixelSize() for long titles; a font
    // sized in points reports -1 there.
    small.setPixelSize(static_cast<int>(LayoutPanelContent::titleFontSize));
    setFont(small);
    // The signal is named through QAbstractButton because this class has a clicked() of its own
    // that hides it.
    connect(this, &QAbstractButton::clicked, this, [this] { clicked(); });
}

IconButton::~IconButton() = default;

QSize IconButton::sizeHint() const {
    const Size size = LayoutPanelContent::buttonSize;
    return QSize(static_cast<int>(size.width), static_cast<int>(size.height));
}

void IconButton::setSelected(bool selected) {
    if (selected_ == selected) return;
    selected_ = selected;
    update();
}

void IconButton::setContentColour(const QColor& colour) {
    contentColour_ = colour;
    update();
}

QColor IconButton::contentColour() const {
    // Looked up at each paint, so until a valid colour is set the button follows its palette.
    return contentColour_.isValid() ? contentColour_ : palette().color(QPalette::ButtonText);
}

void IconButton::setHovering(bool hovering) {
    if (hovering_ == hovering) return;
    hovering_ = hovering;
    update();
}

void IconButton::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    setHovering(true);
}

void IconButton::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    setHovering(false);
}

void IconButton::clicked() {
    setHovering(false);
    // The menu (and the menus it opened from) closes before the window moves.
    for (QWidget* up = parentWidget(); up; up = up->parentWidget()) {
        if (auto* menu = qobject_cast<QMenu*>(up)) menu->close();
    }
    // The menus are closed by this point, so a button without a scheduler still dismisses them.
    if (!scheduler_) return;
    scheduler_->after(LayoutPanelContent::pickDelay, lifetime_.guard([action = action_](IconButton& button) {
        if (button.onPick) button.onPick(action);
    }));
}

void IconButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double radius = LayoutPanelContent::buttonCornerRadius;
    if (selected_ || hovering_) {
        // Selection outranks hovering: a selected button looks the same with or without the
        // pointer over it.
        double alpha = selected_ ? LayoutPanelContent::selectedAlpha : LayoutPanelContent::hoverAlpha;
        painter.setPen(Qt::NoPen);
        painter.setBrush(accentWithAlpha(*this, alpha));
        painter.drawRoundedRect(QRectF(rect()), radius, radius);
    }
    const QColor colour = contentColour();
    const Size image = LayoutPanelContent::imageSize;
    QFontMetricsF metrics(font());
    // The picture above the title, the two centred together.
    const double gap = 4;
    // Uses the height of the unshrunk font, so pictures in a row stay level even where one title
    // is set smaller.
    double top = (height() - image.height - gap - metrics.height()) / 2;
    painter.save();
    painter.translate((width() - image.width) / 2, top);
    LayoutIconDrawing::paint(painter, action_, QSizeF(image.width, image.height), colour);
    painter.restore();
    painter.setPen(colour);
    QRectF line(1, top + image.height + gap, width() - 2, metrics.height());
    // A long title ("Bottom Right") is set a little smaller rather than cut short.
    QFont fitted = font();
    double natural = metrics.horizontalAdvance(text());
    if (natural > line.width()) {
        // A 10-pixel title 70 wide on a line of 56 gets 10 * 56 / 70 = 8 pixels. The size never
        // goes below 8.
        fitted.setPixelSize(std::max(8, static_cast<int>(fitted.pixelSize() * line.width() / natural)));
        painter.setFont(fitted);
    }
    QFontMetricsF fittedMetrics(fitted);
    // At the floor of 8 pixels a title can still be too wide; it then ends in an ellipsis.
    painter.drawText(line, Qt::AlignHCenter | Qt::AlignTop,
                     fittedMetrics.elidedText(text(), Qt::ElideRight, line.width()));
}

} // namespace corvane
