#include "Quillmont/settings/qt/FormSection.h"

#include "Quillmont/settings/qt/SettingsStyle.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace corvane {

using namespace settings_style;

void FormCard::paintEvent(QPaintEvent*) {
    // A rounded card in the base colour with a thin border, as grouped forms draw their sections.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette().color(QPalette::Midlight), 1));
    painter.setBrush(palette().color(QPalette::Base));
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
    int index = before ? rows_->indexOf(before) : -1;
    if (index < 0) {
        rows_->addWidget(row);
    } else {
        rows_->insertWidget(index, row);
    }
    row->show();
}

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
