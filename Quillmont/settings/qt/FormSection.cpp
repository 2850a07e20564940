/*
 * Builds one section of a form: an optional header, a rounded card that holds the rows, and a
 * footer created when first set. The section's layout stacks these parts, while rows become
 * children of the card and sit in its own layout. The card also adjusts its window colour, which
 * its rows inherit, whenever its palette or parent changes.
 */
#include "Quillmont/settings/qt/FormSection.h"

#include "Quillmont/settings/qt/SettingsStyle.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace corvane {

using namespace settings_style;

FormCard::FormCard(QWidget* parent) : QWidget(parent) { adaptPalette(); }

void FormCard::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange) adaptPalette();
}

void FormCard::adaptPalette() {
    // setPalette() below sends a palette change that leads straight back here; the flag stops that
    // nested call.
    if (adapting_) return;
    // The parent's palette is read because the card's own already carries the adapted window
    // colour, which would hide the inherited one.
    const QPalette inherited = parentWidget() ? parentWidget()->palette() : QApplication::palette();
    const QColor base = inherited.color(QPalette::Base);
    const QColor text = inherited.color(QPalette::WindowText);
    QColor window = inherited.color(QPalette::Window);
    // A dark palette: the controls' outlines (the window colour, darkened) would vanish into the
    // card; a window colour halfway to the text makes them show.
    if (text.lightness() > base.lightness()) {
        // A base of (30, 30, 30) with text of (230, 230, 230) gives (130, 130, 130).
        window = QColor::fromRgbF((base.redF() + text.redF()) / 2, (base.greenF() + text.greenF()) / 2,
                                  (base.blueF() + text.blueF()) / 2);
    }
    if (palette().color(QPalette::Window) == window) return;
    adapting_ = true;
    QPalette adapted = palette();
    adapted.setColor(QPalette::Window, window);
    setPalette(adapted);
    adapting_ = false;
}

void FormCard::paintEvent(QPaintEvent*) {
    // A rounded card in the base colour with a thin border, as grouped forms draw their sections.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette().color(QPalette::Midlight), 1));
    painter.setBrush(palette().color(QPalette::Base));
    // The half pixel inset puts the centre of the 1 pixel pen on pixel centres, so the straight
    // edges stay sharp and inside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

FormSection::FormSection(std::string_view header, QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    if (!header.empty()) {
        auto* title = plainLabel(header, TextStyle::headline, this);
        title->setContentsMargins(10, 0, 10, 0);
        layout->addWidget(title);
    }
    card_ = new FormCard(this);
    card_->setObjectName(QStringLiteral("FormCard"));
    rows_ = new QVBoxLayout(card_);
    rows_->setContentsMargins(rowInset, 6, rowInset, 6);
    rows_->setSpacing(6);
    layout->addWidget(card_);
}

void FormSection::addRow(QWidget* row, QWidget* before) {
    row->setParent(card_);
    // A `before` that is not among the rows gives -1 as well, so the row is then added at the end.
    int index = before ? rows_->indexOf(before) : -1;
    if (index < 0) {
        rows_->addWidget(row);
    } else {
        rows_->insertWidget(index, row);
    }
    // setParent() hides a widget, so the row has to be shown again.
    row->show();
}

// The row leaves the layout but remains a child of the card; hiding, moving or deleting it is up
// to the caller.
void FormSection::removeRow(QWidget* row) { rows_->removeWidget(row); }

void FormSection::setFooter(std::string_view footer) {
    if (!footer_) {
        footer_ = new QLabel(this);
        formFooter(*footer_);
        layout()->addWidget(footer_);
    }
    footer_->setText(text(footer));
}

} // namespace corvane
