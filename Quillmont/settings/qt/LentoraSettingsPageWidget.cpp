/*
 * Builds the window-manager settings page from form sections and keeps it in step with two
 * sources, the store and the page model. The constructor makes the widgets, binds check boxes,
 * pickers and the name field to getters and setters, connects the buttons to model commands, then
 * subscribes to both sources and draws once. A notice from either source runs render, which
 * refreshes the bound controls and sets texts, visibility and enabled state. The saved-layout rows
 * are rebuilt by renderLayouts when the list differs from shownLayouts_. The destructor ends the
 * subscriptions before it deletes the widgets that render touches.
 */
#include "Quillmont/settings/qt/LentoraSettingsPageWidget.h"

#include "Quillmont/actions/Store.h"
#include "Quillmont/qt/SymbolIcons.h"
#include "Quillmont/settings/PermissionBanners.h"
#include "Quillmont/settings/StoreWatch.h"
#include "Quillmont/settings/qt/AccessibleNames.h"
#include "Quillmont/settings/qt/BannerWidgets.h"
#include "Quillmont/settings/qt/ElidedLabel.h"
#include "Quillmont/settings/qt/FormSection.h"
#include "Quillmont/settings/qt/SettingsStyle.h"
#include "platform/Accessibility.h"
#include "platform/Services.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace corvane {

using namespace settings_style;

namespace {

// Object names of the parts of a saved-layout row. renderLayouts sets them, and the later searches
// for those parts depend on the same constants.
constexpr const char* restoreName = "Restore";
constexpr const char* optionsName = "LayoutOptions";
constexpr const char* nameName = "LayoutName";

// A picker over a table of choices, each carrying its value.
template <typename Value, std::size_t N>
QComboBox* picker(const std::array<LentoraSettingsPage::Choice<Value>, N>& choices, QWidget* parent) {
    // The item data is a qlonglong whatever Value is, because the getters and setters bound to
    // these pickers exchange that type; a choice of value 3 becomes an item carrying the qlonglong
    // 3.
    auto* box = new ElidingPicker(parent);
    for (const auto& choice : choices) box->addItem(text(choice.label), QVariant::fromValue<qlonglong>(choice.value));
    return box;
}

QLabel* caption(std::string_view words, QWidget* parent) { return secondaryText(words, TextStyle::caption, parent); }

QToolButton* stepButton(const QString& title, const QString& name, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setText(title);
    button->setObjectName(name);
    button->setAutoRaise(false);
    button->setFixedWidth(26);
    return button;
}

} // namespace

// Fills the page section by section. The widgets belong to their Qt parents and the fields only
// point at them. services_ and model_ are set before the body because the lambdas and the
// key-style texts use them.
LentoraSettingsPageWidget::LentoraSettingsPageWidget(const SettingsServices& services, QWidget* parent)
    : FormPage(parent),
      services_(services),
      model_(std::make_unique<LentoraSettingsPage>(services.store, services.store.windowManager(),
                                                   services.accessibility, services.workspace,
                                                   services.system.requirePreferences(), services.windowFeatures)) {
    setObjectName(QStringLiteral("LentoraSettingsPage"));
    using Page = LentoraSettingsPage;
    // Names the store object itself, not a local copy, so the lambdas that capture it by reference
    // stay valid after the constructor returns.
    Store& store = services_.store;

    // "Lentora".
    FormSection* lentora = addSection(Page::lentoraHeader);
    enable_ = new QCheckBox(text(Page::enableTitle), lentora);
    binder_.bind(
        *enable_, [&store] { return store.lentoraEnabled(); }, [&store](bool on) { store.setLentoraEnabled(on); });
    lentora->addRow(enable_);
    // The page keeps the banner in accessibilityBanner_, while the widget made here only refers to
    // it, so the widget must be deleted first.
    windowManagerBanner_ = AccessibilityBannerWidget::forPage(services_, accessibilityBanner_, lentora);
    lentora->addRow(windowManagerBanner_);
    status_ = secondaryText("", TextStyle::body, lentora);
    status_->setObjectName(QStringLiteral("LentoraStatus"));
    lentora->addRow(status_);
    switch_ = new QPushButton(text(Page::switchTitle), lentora);
    connect(switch_, &QPushButton::clicked, this, [this] { model_->switchToCorvane(); });
    // The button sits in a row widget that becomes its parent; render shows and hides that parent,
    // so that no empty row stays behind.
    lentora->addRow(leadingRow(switch_, lentora));
    allowAccessibility_ = new QPushButton(text(Page::allowAccessibilityTitle), lentora);
    connect(allowAccessibility_, &QPushButton::clicked, this, [this] { model_->allowAccessibility(); });
    lentora->addRow(leadingRow(allowAccessibility_, lentora));
    accessibilityOpenFailure_ = outcomeLine("AccessibilityOpenFailure", lentora);
    lentora->addRow(accessibilityOpenFailure_);

    // "Primary Display".
    FormSection* primary = addSection(Page::primaryHeader);
    autoTilePrimary_ = new QCheckBox(text(Page::autoTilePrimaryTitle), primary);
    binder_.bind(
        *autoTilePrimary_, [&store] { return store.lentoraAutoTile(); },
        [&store](bool on) { store.setLentoraAutoTile(on); });
    primary->addRow(autoTilePrimary_);
    layoutPicker_ = picker(Page::tilingStyles, primary);
    binder_.bind(
        *layoutPicker_,
        [&store] {
            // The inner cast turns the store's style into its enum value, the outer one into the
            // number the picker's items carry. The setter casts the number back.
            return static_cast<qlonglong>(static_cast<PrimaryTilingStyle::Value>(store.lentoraPrimaryTilingStyle()));
        },
        [&store](qlonglong style) {
            store.setLentoraPrimaryTilingStyle(static_cast<PrimaryTilingStyle::Value>(style));
        });
    layoutRow_ = labelledRow(Page::layoutTitle, layoutPicker_, primary);
    primary->addRow(layoutRow_);
    maximumApps_ = picker(Page::primaryLimits, primary);
    binder_.bind(
        *maximumApps_, [&store] { return qlonglong{store.lentoraPrimaryLimit()}; },
        [&store](qlonglong limit) { store.setLentoraPrimaryLimit(limit); });
    maximumAppsRow_ = labelledRow(Page::maximumAppsTitle, maximumApps_, primary);
    primary->addRow(maximumAppsRow_);
    primaryCaption_ = caption(Page::primaryCaption, primary);
    primary->addRow(primaryCaption_);

    // "Secondary Displays".
    FormSection* secondary = addSection(Page::secondaryHeader);
    autoTileSecondary_ = new QCheckBox(text(Page::autoTileSecondaryTitle), secondary);
    binder_.bind(
        *autoTileSecondary_, [&store] { return store.lentoraAutoTileSecondary(); },
        [&store](bool on) { store.setLentoraAutoTileSecondary(on); });
    secondary->addRow(autoTileSecondary_);
    rows_ = picker(Page::secondaryRows, secondary);
    binder_.bind(
        *rows_, [&store] { return qlonglong{store.lentoraSecondaryRows()}; },
        [&store](qlonglong rows) { store.setLentoraSecondaryRows(rows); });
    rowsRow_ = labelledRow(Page::rowsTitle, rows_, secondary);
    secondary->addRow(rowsRow_);
    columns_ = picker(Page::secondaryColumns, secondary);
    binder_.bind(
        *columns_, [&store] { return qlonglong{store.lentoraSecondaryColumns()}; },
        [&store](qlonglong columns) { store.setLentoraSecondaryColumns(columns); });
    columnsRow_ = labelledRow(Page::columnsTitle, columns_, secondary);
    secondary->addRow(columnsRow_);

    // "Window Settings".
    FormSection* window = addSection(Page::windowHeader);
    tileEditCaption_ = caption(Page::tileEditCaptionFor(services_.desktop().keyComboStyle()), window);
    window->addRow(tileEditCaption_);
    repopulate_ = new QPushButton(text(Page::repopulateTitle), window);
    connect(repopulate_, &QPushButton::clicked, this, [this] { model_->repopulateTiles(); });
    window->addRow(leadingRow(repopulate_, window));
    snap_ = new QCheckBox(text(Page::snapTitle), window);
    // From here on the window settings go through the model, unlike the tiling settings above,
    // which are bound straight to the store.
    binder_.bind(
        *snap_, [this] { return model_->snapWhenDragging(); }, [this](bool on) { model_->setSnapWhenDragging(on); });
    window->addRow(snap_);
    auto* gapControl = new QWidget(window);
    auto* gapLine = new QHBoxLayout(gapControl);
    gapLine->setContentsMargins(0, 0, 0, 0);
    gapLine->setSpacing(4);
    gapValue_ = plainLabel("", TextStyle::body, gapControl);
    QFont digits = gapValue_->font();
    // The style hint steers Qt to another fixed-width font if the named family is not installed,
    // so the digits keep one width and the value does not shift while the gap is stepped.
    digits.setStyleHint(QFont::Monospace);
    digits.setFamily(QStringLiteral("DejaVu Sans Mono"));
    gapValue_->setFont(digits);
    // Wide enough for every value the stepper reaches, so the row never clips it.
    gapValue_->setMinimumWidth(QFontMetrics(digits).horizontalAdvance(QStringLiteral("40.5 pt")));
    gapValue_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    makeSecondary(*gapValue_);
    gapLine->addWidget(gapValue_);
    // The stepper's buttons say for assistive technology what they do to the gap.
    gapDown_ = stepButton(QStringLiteral("\u2212"), QStringLiteral("GapDown"), gapControl);
    gapUp_ = stepButton(QStringLiteral("+"), QStringLiteral("GapUp"), gapControl);
    setSpokenName(*gapDown_, text(Page::narrowerGapName));
    setSpokenName(*gapUp_, text(Page::widerGapName));
    for (QToolButton* step : {gapDown_, gapUp_}) gapLine->addWidget(step);
    // The argument is a direction, -1 for narrower and 1 for wider. The label is not touched here:
    // render writes the new text and disables a button when the model allows no further step that
    // way.
    connect(gapDown_, &QToolButton::clicked, this, [this] { model_->stepGap(-1); });
    connect(gapUp_, &QToolButton::clicked, this, [this] { model_->stepGap(1); });
    window->addRow(labelledRow(Page::gapTitle, gapControl, window));
    confirmQuitAll_ = new QCheckBox(text(Page::confirmQuitAllTitle), window);
    binder_.bind(
        *confirmQuitAll_, [this] { return model_->confirmQuitAll(); },
        [this](bool on) { model_->setConfirmQuitAll(on); });
    window->addRow(confirmQuitAll_);
    rememberQuit_ = new QCheckBox(text(Page::rememberQuitTitle), window);
    binder_.bind(
        *rememberQuit_, [this] { return model_->rememberQuitChoices(); },
        [this](bool on) { model_->setRememberQuitChoices(on); });
    window->addRow(rememberQuit_);

    // "Saved Window Layouts".
    FormSection* layouts = addSection(Page::layoutsHeader);
    auto* saveRow = new QWidget(layouts);
    auto* saveLine = new QHBoxLayout(saveRow);
    saveLine->setContentsMargins(0, 0, 0, 0);
    layoutName_ = new QLineEdit(saveRow);
    layoutName_->setAccessibleName(text(Page::layoutNameTitle));
    layoutName_->setPlaceholderText(text(Page::layoutNamePrompt));
    // The model holds the typed name, which is why the save command below passes no argument.
    // toStdString() hands the name over as UTF-8.
    binder_.bind(
        *layoutName_, [this] { return text(model_->layoutName()); },
        [this](const QString& name) { model_->setLayoutName(name.toStdString()); });
    saveLine->addWidget(layoutName_, 1, Qt::AlignVCenter);
    save_ = new QPushButton(text(Page::saveTitle), saveRow);
    connect(save_, &QPushButton::clicked, this, [this] { model_->saveCurrentLayout(); });
    saveLine->addWidget(save_, 0, Qt::AlignVCenter);
    layouts->addRow(saveRow);
    // Starts without rows; renderLayouts fills it, and its static cast to QVBoxLayout relies on
    // the layout type chosen here.
    layoutRows_ = new QWidget(layouts);
    auto* rowsColumn = new QVBoxLayout(layoutRows_);
    rowsColumn->setContentsMargins(0, 0, 0, 0);
    rowsColumn->setSpacing(6);
    layouts->addRow(layoutRows_);
    layoutMessage_ = secondaryText("", TextStyle::body, layouts);
    layoutMessage_->setObjectName(QStringLiteral("LayoutMessage"));
    layouts->addRow(layoutMessage_);
    layouts->setFooter(Page::layoutsFooter);

    // "Keyboard Shortcuts".
    FormSection* shortcuts = addSection(Page::shortcutsHeader);
    // Built once and not touched by render; the counter feeds shortcutRowCount().
    for (const auto& row : LentoraSettingsPage::keyboardShortcuts(services_.desktop().keyComboStyle())) {
        auto* value = secondaryText(row.shortcut, TextStyle::body, shortcuts);
        value->setWordWrap(false);
        shortcuts->addRow(labelledRow(row.title, value, shortcuts));
        ++shortcutRows_;
    }

    // Subscribed only now that the widgets exist, because render uses their pointers, which have
    // no value before they are assigned. The explicit call gives the page its first state without
    // waiting for a change.
    modelConnection_ = model_->observe([this] { render(); });
    storeConnection_ = services_.storeWatch.observe([this] { render(); });
    render();
}

LentoraSettingsPageWidget::~LentoraSettingsPageWidget() {
    // With the subscriptions gone, no notice can reach render while the widgets are being deleted.
    modelConnection_.disconnect();
    storeConnection_.disconnect();
    // The banner's widget refers to the banner.
    delete takeWidget();
}

void LentoraSettingsPageWidget::render() {
    const LentoraSettingsPage& page = *model_;
    const Store& store = services_.store;
    binder_.refresh();

    status_->setText(text(store.lentoraStatus()));
    // One value selects among three offers, so at most one of the banner, the switch button and
    // the accessibility button is visible. For startWindowManager the banner shows and both button
    // rows are hidden.
    auto handOver = page.handOver();
    const bool noWindowManager = handOver == LentoraSettingsPage::HandOver::startWindowManager;
    windowManagerBanner_->setVisible(noWindowManager);
    // An empty status leaves no empty row.
    status_->setVisible(page.showsStatus());
    switch_->parentWidget()->setVisible(handOver == LentoraSettingsPage::HandOver::switchToCorvane);
    switch_->setEnabled(page.canSwitchToCorvane());
    allowAccessibility_->parentWidget()->setVisible(handOver == LentoraSettingsPage::HandOver::allowAccessibility);
    // A failure to open the settings is passed on only while the button it belongs to is on offer;
    // in other states no text is given.
    showMessage(*accessibilityOpenFailure_, handOver == LentoraSettingsPage::HandOver::allowAccessibility
                                                ? page.accessibilityOpenFailure()
                                                : std::nullopt);

    autoTilePrimary_->setEnabled(page.canChangeAutoTiling());
    layoutRow_->setVisible(page.showsPrimaryOptions());
    maximumAppsRow_->setVisible(page.showsMaximumApps());
    primaryCaption_->setVisible(page.showsPrimaryOptions());

    autoTileSecondary_->setEnabled(page.canChangeAutoTiling());
    rowsRow_->setVisible(page.showsSecondaryOptions());
    columnsRow_->setVisible(page.showsSecondaryOptions());

    tileEditCaption_->setVisible(page.showsRepopulate());
    repopulate_->parentWidget()->setVisible(page.showsRepopulate());
    gapValue_->setText(text(page.gapText()));
    gapDown_->setEnabled(page.canDecreaseGap());
    gapUp_->setEnabled(page.canIncreaseGap());

    save_->setEnabled(page.canSaveLayout());
    renderLayouts();
    // Without a message the text is cleared too, so the hidden label keeps no old wording.
    layoutMessage_->setText(text(page.layoutMessage().value_or("")));
    layoutMessage_->setVisible(page.layoutMessage().has_value());
}

// Rebuilds the rows if an id, a name or the order differs from what is on screen. With A and B
// shown, deleting A leaves a list of just B: both rows go, one new row is made and B moves to
// index 0. An unchanged list keeps its widgets, so an open menu or the keyboard focus survives
// unrelated store changes.
void LentoraSettingsPageWidget::renderLayouts() {
    std::vector<std::pair<Uuid, std::string>> layouts;
    for (const auto& layout : services_.store.savedWindowLayouts()) layouts.emplace_back(layout.id, layout.name);
    const bool restorable = model_->canRestoreLayouts();
    if (layouts != shownLayouts_) {
        shownLayouts_ = layouts;
        auto* column = static_cast<QVBoxLayout*>(layoutRows_->layout());
        // Taking item 0 moves the rest down, so the loop ends when nothing is left. The taken item
        // belongs to the caller, and deleting it does not delete its widget, which is released
        // separately.
        while (QLayoutItem* item = column->takeAt(0)) {
            // Later: the press that changed the list may come from one of these rows.
            QWidget* row = item->widget();
            row->hide();
            // Detached at once, although deletion waits for the event loop, so that the search for
            // Restore buttons below meets only current rows.
            row->setParent(nullptr);
            row->deleteLater();
            delete item;
        }
        for (const auto& [id, name] : layouts) {
            auto* row = new QWidget(layoutRows_);
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(0, 0, 0, 0);
            // A long name is cut short rather than widening the page.
            auto* title = new ElidedLabel(row);
            title->setObjectName(QString::fromUtf8(nameName));
            title->setFullText(text(name));
            line->addWidget(title, 1);
            auto* restore = new QPushButton(text(LentoraSettingsPage::restoreTitle), row);
            restore->setObjectName(QString::fromUtf8(restoreName));
            setSpokenName(*restore, text(LentoraSettingsPage::restoreName(name)));
            // The id is copied into the lambda because the loop's variables are gone by the time
            // of the click. Going by id also keeps two layouts of the same name apart.
            connect(restore, &QPushButton::clicked, this, [this, id = id] { model_->restoreLayout(id); });
            line->addWidget(restore);
            auto* options = new QToolButton(row);
            options->setObjectName(QString::fromUtf8(optionsName));
            options->setAutoRaise(true);
            options->setIcon(SymbolIcons::tinted("ellipsis.circle", secondary(*this)));
            setSpokenName(*options, text(LentoraSettingsPage::layoutOptionsName(name)));
            options->setToolTip(text(LentoraSettingsPage::layoutOptionsLabel));
            options->setPopupMode(QToolButton::InstantPopup);
            options->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
            // setMenu does not take ownership, so the menu is made a child of the button and is
            // deleted along with its row.
            auto* menu = new QMenu(options);
            QAction* remove = menu->addAction(text(LentoraSettingsPage::deleteTitle));
            // Deleting changes the saved list, which can rebuild the rows while this action is
            // still being handled; the deferred deletion above keeps the menu alive that long.
            connect(remove, &QAction::triggered, this, [this, id = id] { model_->deleteLayout(id); });
            options->setMenu(menu);
            line->addWidget(options);
            column->addWidget(row);
        }
        layoutRows_->setVisible(!layouts.empty());
    }
    // Stands outside the comparison because whether layouts can be restored may change while the
    // list stays the same.
    for (auto* restore : layoutRows_->findChildren<QPushButton*>(QString::fromUtf8(restoreName)))
        restore->setEnabled(restorable);
}

QWidget* LentoraSettingsPageWidget::windowManagerBanner() const { return windowManagerBanner_; }

// Counts list entries, not widgets; the two agree because renderLayouts makes one row per entry.
int LentoraSettingsPageWidget::layoutRowCount() const { return static_cast<int>(shownLayouts_.size()); }

namespace {

// Finds a named part of a row by the row's index in the column. Returns null for a negative index,
// for one past the end (index 2 with two rows) and for a row without such a child, so callers must
// check.
template <typename Child>
Child* childOfRow(QWidget* rows, int row, const char* name) {
    auto* layout = rows->layout();
    if (row < 0 || row >= layout->count()) return nullptr;
    QWidget* widget = layout->itemAt(row)->widget();
    return widget ? widget->findChild<Child*>(QString::fromUtf8(name)) : nullptr;
}

} // namespace

// The pointer is good until the saved list next changes, when the row is replaced; the same holds
// for the two lookups below.
QPushButton* LentoraSettingsPageWidget::restoreButton(int row) const {
    return childOfRow<QPushButton>(layoutRows_, row, restoreName);
}

QToolButton* LentoraSettingsPageWidget::layoutOptionsButton(int row) const {
    return childOfRow<QToolButton>(layoutRows_, row, optionsName);
}

QLabel* LentoraSettingsPageWidget::layoutNameLabel(int row) const {
    return childOfRow<QLabel>(layoutRows_, row, nameName);
}

} // namespace corvane
