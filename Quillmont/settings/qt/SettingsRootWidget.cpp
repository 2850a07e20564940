/*
 * Builds the settings window's content as a sidebar and a detail column and keeps both in step
 * with one model. A selected row or typed search text goes into the model, which reports the
 * change to modelChanged(); that updates the sidebar, the badges and the detail. showDetail() uses
 * an identity string to decide whether the detail must be rebuilt, and makeDetail() builds it.
 * Store changes come by a second observer and refresh the badges alone. When the sidebar is set
 * from the model its signals are blocked, which ends the round trip.
 */
#include "Quillmont/settings/qt/SettingsRootWidget.h"

#include "Quillmont/actions/Store.h"
#include "Quillmont/qt/SymbolIcons.h"
#include "Quillmont/settings/MacGestureSettings.h"
#include "Quillmont/settings/PermissionBanners.h"
#include "Quillmont/settings/StoreWatch.h"
#include "Quillmont/settings/qt/AccessibleNames.h"
#include "Quillmont/settings/qt/AutoScrollPageWidget.h"
#include "Quillmont/settings/qt/BannerWidgets.h"
#include "Quillmont/settings/qt/GeneralPageWidget.h"
#include "Quillmont/settings/qt/GesturesPageWidget.h"
#include "Quillmont/settings/qt/LentoraSettingsPageWidget.h"
#include "Quillmont/settings/qt/PinOnTopPageWidget.h"
#include "Quillmont/settings/qt/ProfileBarWidget.h"
#include "Quillmont/settings/qt/SearchResultsWidget.h"
#include "Quillmont/settings/qt/SettingsStyle.h"
#include "Quillmont/settings/qt/SnapActionsPageWidget.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QShortcut>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace corvane {

using namespace settings_style;

namespace {

// The item data that turns a list row into a page entry. Section headers carry none of it, so a
// valid pageRole is what tells an entry from a header.
constexpr int pageRole = Qt::UserRole;
constexpr int fingersRole = Qt::UserRole + 1;
constexpr int badgeRole = Qt::UserRole + 2;
constexpr int symbolRole = Qt::UserRole + 3;

// Call this only for rows that pass isEntry(): a header's missing data would convert to 0 and read
// as a real page kind.
Page pageOf(const QListWidgetItem& item) {
    return Page{static_cast<Page::Kind>(item.data(pageRole).toInt()), item.data(fingersRole).toLongLong()};
}

bool isEntry(const QListWidgetItem& item) { return item.data(pageRole).isValid(); }

// Draws a sidebar entry: its symbol (in the selection's text colour while selected), its label
// and its badge, a count in a capsule at the trailing edge. Section headers draw as Qt does.
class SidebarDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Draws from left to right, but fixes the badge first because the label gets only the room
    // that is left. With a row from 0 to 199, an 18 pixel symbol and a badge text 7 wide, the
    // capsule is 20 wide and starts at 171, and the label runs from 31 for 134 pixels before it is
    // elided.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        if (!index.data(pageRole).isValid()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QWidget* widget = opt.widget;
        const bool selected = opt.state & QStyle::State_Selected;
        // An option without a widget still gives a usable accent through its own palette.
        const QColor accent = widget ? settings_style::accent(*widget) : opt.palette.color(QPalette::Highlight);
        const QColor foreground = opt.palette.color(QPalette::Text);

        // The painter is shared by all rows, so pen, brush, font and render hint are put back at
        // the end.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // The selection as a source list shows it: a soft accent tint behind the entry.
        if (selected) {
            QColor tint = accent;
            tint.setAlphaF(0.2f);
            painter->setPen(Qt::NoPen);
            painter->setBrush(tint);
            painter->drawRoundedRect(QRectF(opt.rect).adjusted(0, 1, 0, -1), 6, 6);
        }
        const int side = opt.decorationSize.height();
        QRect iconRect(opt.rect.left() + 6, opt.rect.center().y() - side / 2, side, side);
        SymbolIcons::paint(*painter, index.data(symbolRole).toString().toStdString(), iconRect, accent);

        const QString badge = index.data(badgeRole).toString();
        int textRight = opt.rect.right() - 6;
        if (!badge.isEmpty()) {
            QFont font = settings_style::font(TextStyle::caption, opt.font);
            painter->setFont(font);
            const QFontMetrics metrics(font);
            // The minimum of 20 keeps the capsule of a single digit from becoming a narrow sliver.
            const int width = std::max(metrics.horizontalAdvance(badge) + 12, 20);
            const int height = metrics.height() + 2;
            QRect capsule(opt.rect.right() - width - 8, opt.rect.center().y() - height / 2, width, height);
            QColor fill = foreground;
            fill.setAlphaF(0.15f);
            painter->setPen(Qt::NoPen);
            painter->setBrush(fill);
            painter->drawRoundedRect(capsule, height / 2.0, height / 2.0);
            painter->setPen(foreground);
            painter->drawText(capsule, Qt::AlignCenter, badge);
            textRight = capsule.left() - 6;
        }
        painter->setFont(opt.font);
        painter->setPen(foreground);
        QRect textRect(iconRect.right() + 8, opt.rect.top(), textRight - iconRect.right() - 8, opt.rect.height());
        painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetrics(opt.font).elidedText(opt.text, Qt::ElideRight, textRect.width()));
        painter->restore();
    }

    // Applies to headers as well as entries; a larger font can still make a row taller than 26.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        return {size.width(), std::max(size.height(), 26)};
    }
};

// The width a search field needs to show its whole prompt beside its leading symbol (the clear
// button shows only once there is text).
int searchFieldWidth(const QLineEdit& field) {
    // Adds up the parts beside the prompt. For instance, a prompt of 180, a 16 pixel icon, a frame
    // of 2 and no text margins give 180 + 24 + 4 + 12 = 220.
    const QFontMetrics metrics(field.font());
    const int symbol = field.style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, &field) + 8;
    const int frame = field.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &field);
    const QMargins margins = field.textMargins();
    return metrics.horizontalAdvance(field.placeholderText()) + symbol + 2 * frame + margins.left() + margins.right() +
           12;
}

// A page the settings window does not show yet: its title only.
QWidget* titledPage(std::string_view title) {
    // Made without a parent; the layout that showDetail() adds it to gives it one.
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(20, 16, 20, 20);
    layout->addWidget(plainLabel(title, TextStyle::title2, page));
    layout->addStretch(1);
    return page;
}

// A page that has no sidebar entry gets the title "General".
std::string_view pageTitle(const Page& page) {
    for (const auto& entry : sidebarEntries()) {
        if (entry.page == page) return entry.label;
    }
    return "General";
}

} // namespace

// Builds the widgets first and attaches the observers last, since the handlers use the sidebar,
// the profile bar and the detail layout. The three calls at the end then bring the new widgets to
// the model's present state, as no change has been reported for it.
SettingsRootWidget::SettingsRootWidget(const SettingsServices& services, QWidget* parent)
    : QWidget(parent), services_(services), model_(services.store, services.desktop()) {
    setObjectName(QStringLiteral("CorvaneSettingsRoot"));
    auto* split = new QHBoxLayout(this);
    split->setContentsMargins(0, 0, 0, 0);
    split->setSpacing(0);

    // The sidebar: the search field above the list of pages.
    auto* sidebarColumn = new QWidget(this);
    sidebarColumn->setObjectName(QStringLiteral("Sidebar"));
    // Without its own background fill the column would not paint the slightly darker window colour
    // set below.
    sidebarColumn->setAutoFillBackground(true);
    QPalette sidebarPalette = sidebarColumn->palette();
    sidebarPalette.setColor(QPalette::Window, palette().color(QPalette::Window).darker(104));
    sidebarColumn->setPalette(sidebarPalette);
    auto* sidebarLayout = new QVBoxLayout(sidebarColumn);
    sidebarLayout->setContentsMargins(8, 10, 8, 8);
    sidebarLayout->setSpacing(8);
    search_ = new QLineEdit(sidebarColumn);
    search_->setObjectName(QStringLiteral("Search"));
    search_->setPlaceholderText(text(searchPrompt));
    search_->setClearButtonEnabled(true);
    setSpokenName(*search_, text(searchPrompt));
    QAction* searchSymbol = search_->addAction(SymbolIcons::tinted("magnifyingglass", secondary(*this)),
                                               QLineEdit::LeadingPosition);
    connect(searchSymbol, &QAction::triggered, search_, [this] { search_->setFocus(Qt::OtherFocusReason); });
    // The symbol's button and the clear button speak too (named on the buttons: a text on
    // their actions would take room from the prompt).
    const QAction* clear = search_->findChild<QAction*>(QStringLiteral("_q_qlineeditclearaction"));
    // The clear action is looked up by the object name Qt gives it internally. If that lookup
    // finds nothing, the clear button just stays without a spoken name.
    for (auto* button : search_->findChildren<QToolButton*>()) {
        if (button->defaultAction() == searchSymbol) setSpokenName(*button, text(searchSymbolName));
        if (clear && button->defaultAction() == clear) setSpokenName(*button, text(clearSearchName));
    }
    // Only the model is told; the results appear when it reports the query change to
    // modelChanged().
    connect(search_, &QLineEdit::textChanged, this,
            [this](const QString& query) { model_.setQuery(query.toStdString()); });
    sidebarLayout->addWidget(search_);
    search_->installEventFilter(this);
    // Ctrl+F (the desktop's Find key) goes to the search field from anywhere in the window.
    auto* find = new QShortcut(QKeySequence::Find, this);
    find->setContext(Qt::WidgetWithChildrenShortcut);
    connect(find, &QShortcut::activated, this, [this] {
        search_->setFocus(Qt::ShortcutFocusReason);
        search_->selectAll();
    });
    // The sidebar is as wide as the search field needs to show its whole prompt, and never
    // narrower than its ideal width; the list follows.
    const QMargins sidebarMargins = sidebarLayout->contentsMargins();
    // A field width of 220 and side margins of 8 each give 236, which beats the ideal width of
    // 200; a shorter prompt would leave the column at 200.
    sidebarColumn->setMinimumWidth(
        std::max({sidebarMinimumWidth, sidebarIdealWidth,
                  searchFieldWidth(*search_) + sidebarMargins.left() + sidebarMargins.right()}));

    sidebar_ = new QListWidget(sidebarColumn);
    sidebar_->setObjectName(QStringLiteral("Pages"));
    setSpokenName(*sidebar_, text(pagesName));
    sidebar_->setFrameShape(QFrame::NoFrame);
    sidebar_->setItemDelegate(new SidebarDelegate(sidebar_));
    sidebar_->setIconSize(QSize(18, 18));
    // Lets the column's darker colour show through behind the rows.
    sidebar_->viewport()->setAutoFillBackground(false);
    // The list's own width hint is ignored, so long labels are elided instead of widening the
    // sidebar.
    sidebar_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    std::string_view section;
    for (const auto& entry : sidebarEntries()) {
        // A header is added whenever the section differs from the previous entry's, so the entries
        // of one section must stand next to each other or its header appears twice.
        if (entry.section != section) {
            section = entry.section;
            auto* header = new QListWidgetItem(text(section), sidebar_);
            // With no flags the header can be neither selected nor reached by the arrow keys.
            header->setFlags(Qt::NoItemFlags);
            QFont font = settings_style::font(TextStyle::caption, sidebar_->font());
            font.setBold(true);
            header->setFont(font);
            // Secondary text, legible against the sidebar (Qt would draw an item that cannot be
            // selected in its faint disabled grey).
            header->setForeground(secondary(*sidebar_));
        }
        // The symbol in the accent colour, and in the selection's text colour while selected.
        auto* item = new QListWidgetItem(SymbolIcons::tinted(entry.symbol, accent(*this)), text(entry.label), sidebar_);
        // The symbol's name is kept beside the icon because the delegate paints from the name; the
        // icon itself still gives the row its decoration size.
        item->setData(symbolRole, QString::fromUtf8(entry.symbol.data(), static_cast<qsizetype>(entry.symbol.size())));
        item->setData(pageRole, static_cast<int>(entry.page.kind));
        item->setData(fingersRole, static_cast<qlonglong>(entry.page.fingers));
    }
    sidebar_->installEventFilter(this);
    connect(sidebar_, &QListWidget::itemSelectionChanged, this, [this] {
        auto selected = sidebar_->selectedItems();
        // An empty selection is passed on as no page, so the model does not keep a page the
        // sidebar no longer marks.
        if (selected.isEmpty()) {
            model_.setPage(std::nullopt);
        } else if (isEntry(*selected.front())) {
            model_.setPage(pageOf(*selected.front()));
        }
    });
    sidebarLayout->addWidget(sidebar_, 1);
    split->addWidget(sidebarColumn);

    split->addWidget(divider(QFrame::VLine, this));

    // The detail column: the banner above the page.
    auto* detailColumn = new QWidget(this);
    detailLayout_ = new QVBoxLayout(detailColumn);
    detailLayout_->setContentsMargins(0, 0, 0, 0);
    detailLayout_->setSpacing(0);
    // Without this service both banner_ and bannerWidget_ stay null, and banner() returns null.
    // The banner object is made first because its widget refers to it.
    if (services_.macGestures) {
        banner_ = std::make_unique<MacGestureBanner>(services_.scheduler, *services_.macGestures, services_.workspace,
                                                     services_.macGestures->activeNames());
        bannerWidget_ = new MacGestureBannerWidget(*banner_, detailColumn);
        detailLayout_->addWidget(bannerWidget_);
    }
    profileBar_ = new ProfileBarWidget(model_, services_, detailColumn);
    detailLayout_->addWidget(profileBar_);
    split->addWidget(detailColumn, 1);

    modelConnection_ = model_.observe([this](SettingsWindowModel::Change change) { modelChanged(change); });
    storeConnection_ = services_.storeWatch.observe([this] { storeChanged(); });
    syncSidebarSelection();
    refreshBadges();
    // Forced, so that the first page is built whatever the identity string holds.
    showDetail(true);
}

// The observers are cut off first so that no change reaches widgets that are being deleted. Left
// to QWidget's own destructor, the children would go only after the members they refer to. Only
// direct children are listed, because deleting one also deletes its descendants, and a full list
// would then hold dead pointers.
SettingsRootWidget::~SettingsRootWidget() {
    modelConnection_.disconnect();
    storeConnection_.disconnect();
    // The pages and banner widgets refer to the model and the banner; they go first.
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) delete child;
}

// Reads the text stored in the row rather than asking the model, so it tells what the sidebar
// shows. A page without an entry gives an empty string.
QString SettingsRootWidget::badge(const Page& page) const {
    for (int i = 0; i < sidebar_->count(); ++i) {
        QListWidgetItem* item = sidebar_->item(i);
        if (isEntry(*item) && pageOf(*item) == page) return item->data(badgeRole).toString();
    }
    return {};
}

// Returning true swallows the key; everything else goes on to the watched widget.
bool SettingsRootWidget::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (watched == search_) {
        auto* results = dynamic_cast<SearchResultsWidget*>(detail_);
        // Down is taken only when a result accepted the focus. With no results shown, or none to
        // focus, the field handles the key itself.
        if (key == Qt::Key_Down && results && results->focusResult(0)) return true;
        // In an empty field Escape is passed on, so it can still act outside the search.
        if (key == Qt::Key_Escape && !search_->text().isEmpty()) {
            leaveSearch();
            return true;
        }
    } else if (watched == sidebar_ && (key == Qt::Key_Home || key == Qt::Key_End)) {
        // The first and last rows may be section headers, which Qt's list would stop at.
        selectEdgePage(key == Qt::Key_End);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Gets the keys that the focused child left unhandled, so Escape works from a result too, not just
// from the field that eventFilter() watches.
void SettingsRootWidget::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && model_.searching()) {
        leaveSearch();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SettingsRootWidget::leaveSearch() {
    // Clearing the text emits textChanged, which empties the model's query; nothing else has to be
    // reset here.
    search_->clear();
    search_->setFocus(Qt::OtherFocusReason);
}

// Walks inwards from the chosen end to the first entry. With five rows and last set it tries 4, 3,
// 2 and so on, stepping over headers. The signals are not blocked here, so the new selection
// reaches the model as a click would.
void SettingsRootWidget::selectEdgePage(bool last) {
    for (int step = 0; step < sidebar_->count(); ++step) {
        QListWidgetItem* item = sidebar_->item(last ? sidebar_->count() - 1 - step : step);
        if (!isEntry(*item)) continue;
        sidebar_->setCurrentItem(item);
        sidebar_->scrollToItem(item);
        return;
    }
}

// Runs for changes from the user and from code alike, so each case must put up with widgets that
// already show the new state.
void SettingsRootWidget::modelChanged(SettingsWindowModel::Change change) {
    using Change = SettingsWindowModel::Change;
    switch (change) {
    case Change::page:
        syncSidebarSelection();
        showDetail();
        break;
    case Change::query:
        // While the user types, the field already holds the query. Setting it again would move the
        // cursor to the end; only a query changed elsewhere is written into the field.
        if (search_->text().toStdString() != model_.query()) search_->setText(text(model_.query()));
        showDetail();
        break;
    case Change::profile:
        // The badges are counted anew here because they come from the model, whose profile has
        // just changed.
        refreshBadges();
        showDetail();
        break;
    case Change::focus:
        revealFocus();
        break;
    default:
        break;
    }
}

void SettingsRootWidget::storeChanged() { refreshBadges(); }

void SettingsRootWidget::refreshBadges() {
    for (int i = 0; i < sidebar_->count(); ++i) {
        QListWidgetItem* item = sidebar_->item(i);
        if (!isEntry(*item)) continue;
        Page page = pageOf(*item);
        // Only the finger-count pages carry a badge.
        if (page.kind != Page::Kind::fingers) continue;
        auto badge = model_.assignmentBadge(page.fingers);
        QString value = badge ? text(*badge) : QString();
        // A row that never had a badge reads as an empty string and so equals "no badge"; it is
        // left untouched.
        if (item->data(badgeRole).toString() != value) item->setData(badgeRole, value);
    }
}

// Copies the model's page into the sidebar. The blocker matters: clearSelection() would otherwise
// emit itemSelectionChanged and set the model's page to none before the loop selects the right
// row. With no page in the model the sidebar stays without a selection.
void SettingsRootWidget::syncSidebarSelection() {
    QSignalBlocker blocker(sidebar_);
    sidebar_->clearSelection();
    if (!model_.page()) return;
    for (int i = 0; i < sidebar_->count(); ++i) {
        QListWidgetItem* item = sidebar_->item(i);
        if (isEntry(*item) && pageOf(*item) == *model_.page()) {
            item->setSelected(true);
            sidebar_->setCurrentItem(item);
        }
    }
}

// The identity says what the detail stands for: "search", "fingers " with the model's identity for
// that page, or "page " with the kind's number. As long as it stays the same the widget is kept,
// along with its scroll position and focus. Further typing in a search therefore keeps the same
// results widget.
void SettingsRootWidget::showDetail(bool force) {
    auto detail = model_.detail();
    std::string identity;
    if (detail.kind == SettingsWindowModel::Detail::Kind::searchResults) {
        identity = "search";
    } else if (detail.page.kind == Page::Kind::fingers) {
        identity = "fingers " + model_.fingerPageIdentity(detail.page.fingers);
    } else {
        identity = "page " + std::to_string(static_cast<int>(detail.page.kind));
    }
    // Set before the early return, so the bar is right even when the page itself is kept.
    profileBar_->setVisible(detail.kind == SettingsWindowModel::Detail::Kind::page &&
                            detail.page.kind == Page::Kind::fingers);
    if (!force && identity == detailIdentity_) return;
    detailIdentity_ = identity;
    QWidget* next = makeDetail();
    if (detail_) {
        detailLayout_->removeWidget(detail_);
        // The change may have been started by a click inside the old page, so it is deleted only
        // once control is back in the event loop. Until then it stays hidden and outside the
        // layout.
        detail_->deleteLater();
        detail_->hide();
    }
    detail_ = next;
    detailLayout_->addWidget(detail_, 1);
    // A widget added to a shown layout would show only on a later turn of the event loop; the
    // page is laid out and shown now.
    detail_->show();
    detailLayout_->activate();
    // A focus set before this page existed can be handed over now.
    revealFocus();
}

// Called both when the focus changes and after each new detail, since either may come first. If
// the model already wants the four-finger page while the three-finger page is still up, this
// returns and leaves the focus in the model; the call at the end of showDetail() then delivers it.
void SettingsRootWidget::revealFocus() {
    // The focus waits for the page it names: opening a result sets it before the page changes.
    auto* page = dynamic_cast<GesturesPageWidget*>(detail_);
    if (!page || !model_.focus() ||
        model_.detail() !=
            SettingsWindowModel::Detail{SettingsWindowModel::Detail::Kind::page, Page::fingerCount(page->fingers())})
        return;
    if (auto gesture = model_.takeFocus()) page->reveal(*gesture);
}

// Returns a widget without a place in the window; showDetail() puts it into the layout, which
// makes it a child of the detail column.
QWidget* SettingsRootWidget::makeDetail() {
    auto detail = model_.detail();
    if (detail.kind == SettingsWindowModel::Detail::Kind::searchResults)
        return new SearchResultsWidget(model_, services_, search_);
    switch (detail.page.kind) {
    case Page::Kind::fingers:
        return new GesturesPageWidget(services_, detail.page.fingers, model_.profile());
    case Page::Kind::lentora:
        return new LentoraSettingsPageWidget(services_);
    case Page::Kind::autoScroll:
        return new AutoScrollPageWidget(services_);
    case Page::Kind::pinOnTop:
        return new PinOnTopPageWidget(services_);
    case Page::Kind::general:
        // Without the general service the page falls through to the plain titled page below, as do
        // kinds that have no case here.
        if (services_.general) return new GeneralPageWidget(services_);
        break;
    case Page::Kind::snaps:
        return new SnapActionsPageWidget(services_);
    default:
        break;
    }
    return titledPage(pageTitle(detail.page));
}

} // namespace corvane
