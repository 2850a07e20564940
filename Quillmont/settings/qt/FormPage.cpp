#include "Quillmont/settings/qt/FormPage.h"

#include "Quillmont/settings/qt/FormSection.h"
#include "Quillmont/settings/qt/SettingsStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {

using namespace settings_style;

FormPage::FormPage(QWidget* parent) : QScrollArea(parent), content_(new QWidget) {
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    column_ = new QVBoxLayout(content_);
    column_->setContentsMargins(20, 16, 20, 20);
    column_->setSpacing(18);
    column_->addStretch(1);
    setWidget(content_);
}

FormSection* FormPage::addSection(std::string_view header) {
    auto* section = new FormSection(header, content_);
    // Before the closing stretch.
    column_->insertWidget(column_->count() - 1, section);
    return section;
}

QWidget* labelledRow(std::string_view label, QWidget* control, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    auto* title = plainLabel(label, TextStyle::body, row);
    title->setWordWrap(true);
    line->addWidget(title, 1);
    if (control) line->addWidget(control, 0, Qt::AlignRight | Qt::AlignVCenter);
    return row;
}

QWidget* leadingRow(QWidget* control, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(control, 0, Qt::AlignLeft | Qt::AlignVCenter);
    line->addStretch(1);
    return row;
}

QLabel* secondaryText(std::string_view text, TextStyle style, QWidget* parent) {
    auto* label = plainLabel(text, style, parent);
    label->setWordWrap(true);
    makeSecondary(*label);
    return label;
}

QPushButton* namedButton(std::string_view title, const char* objectName, QWidget* parent) {
    auto* button = new QPushButton(text(title), parent);
    button->setObjectName(QString::fromLatin1(objectName));
    return button;
}

QLabel* outcomeLine(const char* objectName, QWidget* parent) {
    auto* line = secondaryText("", TextStyle::callout, parent);
    line->setObjectName(QString::fromLatin1(objectName));
    line->hide();
    return line;
}

void showMessage(QLabel& line, const std::optional<std::string>& message) {
    line.setVisible(message.has_value());
    if (!message) return;
    QString next = text(*message);
    if (line.text() != next) line.setText(next);
}

} // namespace corvane
