/*
 * Cuts text to the width at hand in two ways. The label keeps the whole text apart from QLabel's
 * own text and rewrites the latter whenever the text, mode, font or size changes. The picker
 * stores nothing and shortens the choice in a temporary style option while painting, so its items
 * and current text stay whole.
 */
#include "Quillmont/settings/qt/ElidedLabel.h"

#include <QEvent>
#include <QFontMetrics>
#include <QStyleOptionComboBox>
#include <QStylePainter>

#include <algorithm>
#include <cmath>

namespace corvane {

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent) { setTextFormat(Qt::PlainText); }

void ElidedLabel::setFullText(const QString& text) {
    if (text == fullText_) return;
    fullText_ = text;
    setToolTip(text);
    // The size hint follows the whole text, so the layout must hear of a change even if the cut
    // text stays the same.
    updateGeometry();
    elide();
}

void ElidedLabel::setElideMode(Qt::TextElideMode mode) {
    mode_ = mode;
    elide();
}

// It asks for its whole text and makes do with any width.
QSize ElidedLabel::sizeHint() const {
    const QMargins margins = contentsMargins();
    // Rounded up: a width rounded down would cut the last letter.
    const int text = static_cast<int>(std::ceil(QFontMetricsF(font()).horizontalAdvance(fullText_)));
    // Measuring the shown text instead would make a label that was once cut ask for the cut width
    // and never grow back.
    return {text + margins.left() + margins.right(), QLabel::sizeHint().height()};
}

QSize ElidedLabel::minimumSizeHint() const { return {0, QLabel::minimumSizeHint().height()}; }

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    elide();
}

void ElidedLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) elide();
}

void ElidedLabel::elide() {
    const int width = contentsRect().width();
    const QString shown = fontMetrics().elidedText(fullText_, mode_, std::max(width, 0));
    if (text() != shown) setText(shown);
}

void ElidingPicker::paintEvent(QPaintEvent*) {
    // As QComboBox paints a picker that is not editable, with the shown text elided.
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    // A field 100 wide with a 16 pixel icon leaves 100 - 20 - 2 = 78 for the text.
    const int iconRoom = option.currentIcon.isNull() ? 0 : option.iconSize.width() + 4;
    option.currentText = fontMetrics().elidedText(option.currentText, Qt::ElideRight,
                                                  std::max(0, field.width() - iconRoom - 2));
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

} // namespace corvane
