/*
 * Lays out settings pages as a scrolling column of sections and supplies the rows and text lines
 * that go into them. Controls are marked for the trailing column by a property, and the page later
 * finds them by searching its content. It then measures the widest control and the widest title
 * part, and gives the marked controls one common width. This runs again when the viewport is
 * resized and when the content asks for a new layout.
 */
#include "Quillmont/settings/qt/FormPage.h"

#include "Quillmont/settings/FormColumn.h"
#include "Quillmont/settings/qt/AccessibleNames.h"
#include "Quillmont/settings/qt/ElidedLabel.h"
#include "Quillmont/settings/qt/FormSection.h"
#include "Quillmont/settings/qt/SettingsStyle.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace corvane {

using namespace settings_style;

namespace {

// A dynamic property lets a row mark its control before the row belongs to a page.
// joinTrailingColumn() sets it and alignTrailingColumn() looks for it.
constexpr const char* trailingProperty = "corvaneTrailingColumn";

// The box layout under `layout` that holds the widget, if any.
QBoxLayout* lineHolding(QLayout* layout, const QWidget* widget) {
    // Items that hold a widget or a spacer have no inner layout, so the recursion passes null here
    // and ends.
    if (!layout) return nullptr;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        // A widget found in a layout that is not a box, such as a grid, gives null, and
        // leadingWidth() then counts 0 for it.
        if (item->widget() == widget) return qobject_cast<QBoxLayout*>(layout);
        if (QBoxLayout* inner = lineHolding(item->layout(), widget)) return inner;
    }
    return nullptr;
}

// What the items before the control on its line want: the row's title part.
int leadingWidth(const QWidget& control) {
    QBoxLayout* line = control.parentWidget() ? lineHolding(control.parentWidget()->layout(), &control) : nullptr;
    if (!line) return 0;
    int spacing = line->spacing();
    if (spacing < 0)
        spacing = control.style()->layoutSpacing(QSizePolicy::DefaultType, QSizePolicy::DefaultType, Qt::Horizontal,
                                                 nullptr, &control);
    int width = line->contentsMargins().left();
    for (int i = 0; i < line->count(); ++i) {
        QLayoutItem* item = line->itemAt(i);
        if (item->widget() == &control) break;
        // Hidden widgets and spacers take no room, so neither their width nor a gap is counted.
        if (item->isEmpty()) continue;
        // With no left margin, a title that wants 120 and a spacing of 12 give 132.
        width += item->sizeHint().width() + spacing;
    }
    return width;
}

} // namespace

FormPage::FormPage(QWidget* parent) : QScrollArea(parent), content_(new QWidget) {
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    // The page's controls take the focus; the area around them is no tab stop of its own.
    setFocusPolicy(Qt::NoFocus);
    column_ = new QVBoxLayout(content_);
    column_->setContentsMargins(pageMargin, 16, pageMargin, 20);
    column_->setSpacing(18);
    // This stretch stays the last item and takes the spare height, which keeps the sections at the
    // top. addSection() relies on it being there.
    column_->addStretch(1);
    setWidget(content_);
    // Rows that come and go change what the titles want.
    content_->installEventFilter(this);
}

void FormPage::alignTrailingColumn() {
    QList<QWidget*> controls;
    for (QWidget* child : content_->findChildren<QWidget*>()) {
        if (child->property(trailingProperty).toBool()) controls.append(child);
    }
    if (controls.isEmpty()) return;
    form_column::Trailing column;
    // The width is worked out from the viewport, not read from the rows, which may not be laid out
    // yet. A viewport of 500, if within the readable width, leaves 460 after the page margins,
    // less a row inset on each side.
    column.rowWidth = std::min(viewport()->width(), form_column::readableWidth) - 2 * pageMargin -
                      2 * FormSection::rowInset;
    for (QWidget* control : controls) {
        column.widestControl = std::max(column.widestControl, control->sizeHint().width());
        column.widestLeading = std::max(column.widestLeading, leadingWidth(*control));
    }
    const int width = form_column::trailingWidth(column);
    for (QWidget* control : controls) {
        // Setting a width asks for another layout, which comes back here through eventFilter().
        // Skipping controls that already have the width lets that cycle end.
        if (control->minimumWidth() != width || control->maximumWidth() != width) control->setFixedWidth(width);
    }
}

bool FormPage::viewportEvent(QEvent* event) {
    // Before the content is laid out for the new width.
    if (event->type() == QEvent::Resize) {
        keepReadable(*column_, viewport()->width());
        alignTrailingColumn();
    }
    return QScrollArea::viewportEvent(event);
}

bool FormPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == content_ && event->type() == QEvent::LayoutRequest) alignTrailingColumn();
    // The event is passed on, so the content still carries out its own layout.
    return QScrollArea::eventFilter(watched, event);
}

void joinTrailingColumn(QWidget* control) { control->setProperty(trailingProperty, true); }

FormSection* FormPage::addSection(std::string_view header) {
    auto* section = new FormSection(header, content_);
    // Before the closing stretch.
    column_->insertWidget(column_->count() - 1, section);
    return section;
}

void keepReadable(QBoxLayout& column, int viewportWidth) {
    // Beyond the readable width the column's sides grow alike, so it stays centred.
    const int extra = std::max(0, viewportWidth - form_column::readableWidth);
    // The odd pixel goes to the right: an extra of 101 adds 50 on the left and 51 on the right.
    const int left = pageMargin + extra / 2;
    const int right = pageMargin + extra - extra / 2;
    const QMargins margins = column.contentsMargins();
    if (margins.left() != left || margins.right() != right)
        column.setContentsMargins(left, margins.top(), right, margins.bottom());
}

QWidget* labelledRow(std::string_view label, QWidget* control, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    auto* title = plainLabel(label, TextStyle::body, row);
    title->setWordWrap(true);
    line->addWidget(title, 1);
    // Without a control the row is just its title.
    if (control) {
        line->addWidget(control, 0, Qt::AlignRight | Qt::AlignVCenter);
        // The title names the control for assistive technology (a picker's own name would be
        // its value).
        title->setBuddy(control);
        if (qobject_cast<QComboBox*>(control)) {
            joinTrailingColumn(control);
            setSpokenName(*control, text(label));
        }
    }
    return row;
}

// Unlike labelledRow(), this neither joins a picker to the trailing column nor sets its spoken
// name.
QWidget* elidedRow(std::string_view label, QWidget* control, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    auto* title = new ElidedLabel(row);
    title->setFullText(text(label));
    line->addWidget(title, 1);
    if (control) {
        line->addWidget(control, 0, Qt::AlignRight | Qt::AlignVCenter);
        title->setBuddy(control);
    }
    return row;
}

QWidget* leadingRow(QWidget* control, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(control, 0, Qt::AlignLeft | Qt::AlignVCenter);
    // The stretch takes the rest of the row, so the control is not widened.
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
    // An explicit hide is needed: a child that was never hidden would appear along with its
    // parent.
    line->hide();
    return line;
}

void showMessage(QLabel& line, const std::optional<std::string>& message) {
    line.setVisible(message.has_value());
    // The old text stays in the hidden line and is replaced when the next message arrives.
    if (!message) return;
    QString next = text(*message);
    if (line.text() != next) line.setText(next);
}

} // namespace corvane
