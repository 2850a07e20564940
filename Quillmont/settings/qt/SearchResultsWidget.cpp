/*
 * Shows search results as a scrolling column of buttons, rebuilt whole when the query or the store
 * changes. A refresh computes the results, builds a new column with settings pages above gestures,
 * and hands it to the scroll area, which deletes the old one. The button lists and section
 * pointers thus refer to the current column only. Clicks ask the model to open a page, while an
 * event filter on each button handles the arrow and Return keys in the order shown.
 */
#include "Quillmont/settings/qt/SearchResultsWidget.h"

#include "Quillmont/qt/SymbolIcons.h"
#include "Quillmont/settings/SettingsWindowModel.h"
#include "Quillmont/settings/StoreWatch.h"
#include "Quillmont/settings/qt/AccessibleNames.h"
#include "Quillmont/settings/qt/FormPage.h"
#include "Quillmont/settings/qt/FormSection.h"
#include "Quillmont/settings/qt/SettingsStyle.h"
#include "Quillmont/shell/qt/GestureGlyphDrawing.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace corvane {

using namespace settings_style;

ResultRowButton::ResultRowButton(QWidget* parent) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    // Makes Qt repaint the row when the pointer enters or leaves, which the hover tint depends on.
    setAttribute(Qt::WA_Hover);
}

// The button has no text or icon of its own, so its size is that of the layout gestureRow() puts
// inside it.
QSize ResultRowButton::sizeHint() const { return layout() ? layout()->sizeHint() : QAbstractButton::sizeHint(); }

QSize ResultRowButton::minimumSizeHint() const {
    return layout() ? layout()->minimumSize() : QAbstractButton::minimumSizeHint();
}

void ResultRowButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (hasFocus()) {
        // A ring in the accent colour marks the result the keyboard is on.
        painter.setPen(QPen(accent(*this), 2));
        painter.setBrush(Qt::NoBrush);
        // A pen 2 wide is centred on its path, so moving the path in by 1 keeps the whole ring
        // inside the widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
    }
    // A row neither hovered nor pressed gets no tint, though it may already have its focus ring.
    if (!underMouse() && !isDown()) return;
    QColor tint = palette().color(QPalette::WindowText);
    // Pressed is twice as strong as hovered, and it wins when both hold.
    tint.setAlphaF(isDown() ? 0.12f : 0.06f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tint);
    painter.drawRoundedRect(QRectF(rect()), 6, 6);
}

namespace {

// A label inside a row button lets the clicks through to the button, and keeps the text colour
// of a label rather than the button's.
template <typename Widget>
Widget* passive(Widget* widget) {
    widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    widget->setForegroundRole(QPalette::WindowText);
    return widget;
}

QLabel* sectionHeader(std::string_view title, QWidget* parent) {
    auto* label = plainLabel(title, TextStyle::headline, parent);
    label->setContentsMargins(10, 0, 10, 0);
    return label;
}

} // namespace

SearchResultsWidget::SearchResultsWidget(SettingsWindowModel& model, const SettingsServices& services,
                                         QWidget* searchField, QWidget* parent)
    : QScrollArea(parent), model_(model), services_(services), searchField_(searchField), column_(nullptr) {
    setObjectName(QStringLiteral("SearchResults"));
    // The results take the focus, not the area around them.
    setFocusPolicy(Qt::NoFocus);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    modelConnection_ = model_.observe([this](SettingsWindowModel::Change change) {
        // A query change that ends the search leaves the last results standing; store changes
        // rebuild them in either case.
        if (change == SettingsWindowModel::Change::query && model_.searching()) refresh();
    });
    storeConnection_ = services_.storeWatch.observe([this] { refresh(); });
    refresh();
}

SearchResultsWidget::~SearchResultsWidget() {
    // Both observers capture this, so they are cut off before the members they use are destroyed.
    modelConnection_.disconnect();
    storeConnection_.disconnect();
}

bool SearchResultsWidget::viewportEvent(QEvent* event) {
    // The column has to be fitted again whenever the visible width changes. It is null until the
    // first refresh() has made one.
    if (event->type() == QEvent::Resize && column_) keepReadable(*column_, viewport()->width());
    return QScrollArea::viewportEvent(event);
}

std::vector<QAbstractButton*> SearchResultsWidget::allButtons() const {
    std::vector<QAbstractButton*> buttons = settingsButtons_;
    buttons.insert(buttons.end(), gestureButtons_.begin(), gestureButtons_.end());
    return buttons;
}

// An index past the end changes nothing, which lets the key handler try the next result without
// checking.
bool SearchResultsWidget::focusResult(std::size_t index) {
    const auto buttons = allButtons();
    if (index >= buttons.size()) return false;
    buttons[index]->setFocus(Qt::TabFocusReason);
    ensureWidgetVisible(buttons[index]);
    return true;
}

void SearchResultsWidget::addKeys(QAbstractButton& button) { button.installEventFilter(this); }

// Positions run across both lists: with two settings pages and three gestures, Down on index 1
// moves to index 2, the first gesture. Returning true consumes the key, so neither the button nor
// the scroll area acts on it as well.
bool SearchResultsWidget::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QScrollArea::eventFilter(watched, event);
    const auto buttons = allButtons();
    const auto found = std::find(buttons.begin(), buttons.end(), watched);
    if (found == buttons.end()) return QScrollArea::eventFilter(watched, event);
    const auto index = static_cast<std::size_t>(found - buttons.begin());
    switch (static_cast<QKeyEvent*>(event)->key()) {
    case Qt::Key_Down:
        // On the last result this finds nothing and the focus stays where it is.
        focusResult(index + 1);
        return true;
    case Qt::Key_Up:
        // The index is unsigned, so 0 must be caught before subtracting; from there the focus goes
        // back to the search field, if one was given.
        if (index > 0) {
            focusResult(index - 1);
        } else if (searchField_) {
            searchField_->setFocus(Qt::BacktabFocusReason);
        }
        return true;
    // Handled here so that Return works alike on the push buttons of the settings pages and the
    // custom rows of the gestures.
    case Qt::Key_Return:
    case Qt::Key_Enter:
        (*found)->click();
        return true;
    default:
        return QScrollArea::eventFilter(watched, event);
    }
}

void SearchResultsWidget::refresh() {
    results_ = SearchResults::of(services_.store, model_.query(), services_.desktop());
    // The buttons in these lists are deleted with the old column at the end of this method, so
    // their pointers are dropped first.
    settingsButtons_.clear();
    gestureButtons_.clear();
    // showsSettings() reads this pointer, so it must stay null when no settings page matches.
    settingsSection_ = nullptr;

    auto* content = new QWidget;
    // From here column_ is the new layout, so a viewport resize during setWidget() does not reach
    // the one being deleted.
    column_ = new QVBoxLayout(content);
    column_->setContentsMargins(pageMargin, 16, pageMargin, 20);
    column_->setSpacing(6);

    if (!results_.settings.empty()) {
        column_->addWidget(sectionHeader(SearchResults::settingsHeader, content));
        settingsSection_ = new FormSection({}, content);
        for (const auto& entry : results_.settings) {
            auto* button = new QPushButton(SymbolIcons::tinted(entry.symbol, accent(*this)), text(entry.title));
            button->setFlat(true);
            button->setCursor(Qt::PointingHandCursor);
            // A ring in the accent colour marks the result the keyboard is on.
            button->setStyleSheet(
                QStringLiteral("QPushButton { text-align: left; padding: 4px 2px; border: 2px solid transparent; }"
                               "QPushButton:focus { border-color: palette(highlight); border-radius: 6px; }"));
            // Colours the title like a link, matching what a click does.
            QPalette linkPalette = button->palette();
            linkPalette.setColor(QPalette::ButtonText, linkPalette.color(QPalette::Link));
            button->setPalette(linkPalette);
            // Copied because entry refers into results_, which the next refresh replaces, while
            // the click handler needs the page later.
            const Page page = entry.page;
            connect(button, &QPushButton::clicked, this, [this, page] { model_.open(page, std::nullopt); });
            settingsSection_->addRow(button);
            settingsButtons_.push_back(button);
            addKeys(*button);
        }
        column_->addWidget(settingsSection_);
        column_->addSpacing(14);
    }

    // Unlike the settings section, the header and footer of the gestures are shown even without a
    // match; only the card is hidden.
    gesturesHeader_ = sectionHeader(results_.gesturesHeader, content);
    gesturesHeader_->setObjectName(QStringLiteral("GesturesHeader"));
    column_->addWidget(gesturesHeader_);
    gesturesSection_ = new FormSection({}, content);
    for (const auto& match : results_.gestures) gesturesSection_->addRow(gestureRow(match, gesturesSection_));
    // An empty card would draw an empty frame.
    gesturesSection_->card()->setVisible(!results_.gestures.empty());
    gesturesSection_->setFooter(SearchResults::footer);
    column_->addWidget(gesturesSection_);
    column_->addStretch(1);
    // The new column has seen no resize event yet, so it is fitted to the present width here.
    keepReadable(*column_, viewport()->width());
    // The scroll area takes ownership of the new content and deletes the previous one with all its
    // buttons.
    setWidget(content);
}

// Builds one row: glyph, title above action label, then finger caption and chevron. The visible
// children are passive, so a click anywhere on them reaches the button.
QWidget* SearchResultsWidget::gestureRow(const GestureSearchMatch& match, QWidget* parent) {
    auto* button = new ResultRowButton(parent);
    button->setToolTip(text(SearchResults::openHelp(match.fingers)));
    // The button has no text of its own for a screen reader to announce.
    setSpokenName(*button, text(SearchResults::spokenName(match)));
    auto* row = new QHBoxLayout(button);
    row->setContentsMargins(4, 4, 8, 4);
    row->setSpacing(12);
    auto* glyph = passive(new GestureGlyphWidget(GestureGlyph{match.gesture, false}, 1.0, button));
    glyph->setFixedSize(glyph->sizeHint());
    row->addWidget(glyph);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(2);
    lines->addWidget(passive(plainLabel(match.gesture.title(), TextStyle::headline, button)));
    auto* kind = passive(plainLabel(match.actionLabel, TextStyle::subheadline, button));
    makeSecondary(*kind);
    lines->addWidget(kind);
    row->addLayout(lines);
    // Takes up the spare width, which pushes the caption and the chevron to the right edge.
    row->addStretch(1);
    auto* fingers = passive(plainLabel(SearchResults::fingersCaption(match.fingers), TextStyle::caption, button));
    makeSecondary(*fingers);
    row->addWidget(fingers);
    auto* chevron = passive(new QLabel(button));
    chevron->setPixmap(SymbolIcons::tinted("chevron.right", tertiary(*this)).pixmap(12, 12));
    row->addWidget(chevron);
    const Page page = Page::fingerCount(match.fingers);
    // The name goes along with the page so that the model can single out this gesture's row;
    // settings results pass none.
    const std::string name = match.gesture.name();
    connect(button, &QAbstractButton::clicked, this, [this, page, name] { model_.open(page, name); });
    // refresh() calls this in the order of the matches, so the list order, and with it the arrow
    // keys, follows the rows on screen.
    gestureButtons_.push_back(button);
    addKeys(*button);
    return button;
}

} // namespace corvane
