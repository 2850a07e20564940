/*
 * Shows the auto-scroll settings page and the sheet that guides the setup of the browser
 * companion. Both work on one AutoScrollPage model: controls write to it, and render() reads
 * everything back after a notice from the model or the store. The model also decides whether the
 * sheet is open, so the sheet only reports "Done" and the page's render() opens or removes it.
 */
#include "Quillmont/settings/qt/AutoScrollPageWidget.h"

#include "Quillmont/actions/Store.h"
#include "Quillmont/settings/PermissionBanners.h"
#include "Quillmont/settings/StoreWatch.h"
#include "Quillmont/settings/qt/BannerWidgets.h"
#include "Quillmont/settings/qt/FormSection.h"
#include "Quillmont/settings/qt/SettingsStyle.h"
#include "platform/Accessibility.h"
#include "platform/Services.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {

using namespace settings_style;

namespace {

// A picker of two choices for a switch: the first is off (0), the second on (1).
QComboBox* twoWayPicker(const char* off, const char* on, QWidget* parent) {
    // The numbers kept with the items are what the binder compares and passes on, so they have to
    // match false and true as 0 and 1.
    auto* box = new QComboBox(parent);
    box->addItem(text(off), 0);
    box->addItem(text(on), 1);
    return box;
}

} // namespace

// Keeps a reference to the page's model, so the sheet has to be deleted before that model is.
CompanionSetupSheet::CompanionSetupSheet(AutoScrollPage& page, QWidget* parent) : QDialog(parent), page_(page) {
    setObjectName(QStringLiteral("CompanionSetup"));
    setWindowTitle(text(AutoScrollPage::sheetTitle));
    setWindowModality(Qt::WindowModal);
    setFixedWidth(510);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    column->addWidget(plainLabel(AutoScrollPage::sheetTitle, TextStyle::title2, this));

    browser_ = new QComboBox(this);
    for (const auto& family : page_.families()) {
        browser_->addItem(text(family.label), text(family.value));
    }
    // The first function supplies the family to show, the second stores the user's choice. The
    // binder reads again at each refresh() in render().
    binder_.bind(
        *browser_, [this] { return text(page_.browserFamily()); },
        [this](const QString& family) { page_.setBrowserFamily(family.toStdString()); });
    column->addWidget(labelledRow(AutoScrollPage::browserTitle, browser_, this));

    instruction_ = plainLabel("", TextStyle::body, this);
    instruction_->setWordWrap(true);
    column->addWidget(instruction_);
    folder_ = new QPushButton(text(page_.showFolderTitle()), this);
    // Buttons in a dialog are auto-default, so with the focus here Return would open the folder
    // instead of pressing "Done".
    folder_->setAutoDefault(false);
    connect(folder_, &QPushButton::clicked, this, [this] { page_.showExtensionFolder(); });
    column->addWidget(folder_, 0, Qt::AlignLeft);
    error_ = plainLabel("", TextStyle::body, this);
    error_->setObjectName(QStringLiteral("CompanionSetupError"));
    error_->setWordWrap(true);
    QPalette errorPalette = error_->palette();
    errorPalette.setColor(QPalette::WindowText, red());
    error_->setPalette(errorPalette);
    column->addWidget(error_);
    column->addWidget(secondaryText(AutoScrollPage::approveNote, TextStyle::body, this));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    done_ = new QPushButton(text(AutoScrollPage::doneTitle), this);
    // The sheet's default action: Return presses it.
    done_->setDefault(true);
    // Tells the model instead of closing the sheet; the page's render() hides it once the model no
    // longer asks for it.
    connect(done_, &QPushButton::clicked, this, [this] { page_.done(); });
    buttons->addWidget(done_);
    column->addLayout(buttons);
    render();
}

void CompanionSetupSheet::render() {
    binder_.refresh();
    instruction_->setText(text(page_.instruction()));
    folder_->setVisible(page_.extensionSource().has_value());
    error_->setText(text(page_.companionSetupError().value_or("")));
    error_->setVisible(page_.companionSetupError().has_value());
    // The folder button and the error come and go, so the size is worked out again after them.
    // With the width fixed at 510, only the height changes.
    adjustSize();
}

// Escape, or closing the sheet, is "Done" too.
void CompanionSetupSheet::reject() { page_.done(); }

AutoScrollPageWidget::AutoScrollPageWidget(const SettingsServices& services, QWidget* parent)
    : FormPage(parent),
      services_(services),
      model_(std::make_unique<AutoScrollPage>(services.store, services.accessibility, services.workspace,
                                              services.system.requirePreferences(), services.system.requireFiles(),
                                              services.resources, services.desktop())) {
    setObjectName(QStringLiteral("AutoScrollPage"));
    using Page = AutoScrollPage;

    FormSection* section = addSection(Page::sectionHeader);
    direction_ = twoWayPicker(Page::downTitle, Page::upTitle, section);
    // The first entry, 0, scrolls down and the second, 1, scrolls up, so picking the second calls
    // setUp() with 1.
    binder_.bind(
        *direction_, [this] { return qlonglong{model_->up()}; }, [this](qlonglong up) { model_->setUp(up); });
    section->addRow(labelledRow(Page::directionTitle, direction_, section));
    speed_ = twoWayPicker(Page::slowTitle, Page::fastTitle, section);
    binder_.bind(
        *speed_, [this] { return qlonglong{model_->fast()}; }, [this](qlonglong fast) { model_->setFast(fast); });
    section->addRow(labelledRow(Page::speedTitle, speed_, section));
    startStop_ = new QPushButton(section);
    connect(startStop_, &QPushButton::clicked, this, [this] {
        // The model is asked at the moment of the press, not the caption, as scrolling may have
        // ended since the last render().
        if (model_->autoScrolling()) {
            model_->stop();
        } else {
            model_->start();
        }
        // At once, not with the store's next burst: the press shows its outcome.
        render();
    });
    section->addRow(leadingRow(startStop_, section));
    companion_ = new QCheckBox(text(Page::companionTitle), section);
    binder_.bind(
        *companion_, [this] { return model_->useBrowserScrollCompanion(); },
        [this](bool on) { model_->setUseBrowserScrollCompanion(on); });
    section->addRow(companion_);
    companionNote_ = secondaryText(Page::companionSpeedNote, TextStyle::callout, section);
    section->addRow(companionNote_);
    setUp_ = new QPushButton(text(Page::setUpTitle), section);
    connect(setUp_, &QPushButton::clicked, this, [this] { model_->openCompanionSetup(); });
    section->addRow(leadingRow(setUp_, section));
    section->addRow(secondaryText(model_->shortcutsNote(), TextStyle::callout, section));
    status_ = secondaryText("", TextStyle::body, section);
    status_->setObjectName(QStringLiteral("AutoScrollStatus"));
    section->addRow(status_);
    section->addRow(AccessibilityBannerWidget::forPage(services_, accessibilityBanner_));
    section->setFooter(model_->sectionFooter());

    // Two sources can change what the page shows, the model's own state and the store, and both
    // lead to the same full render(). The call after them gives the page its first content.
    modelConnection_ = model_->observe([this] { render(); });
    storeConnection_ = services_.storeWatch.observe([this] { render(); });
    render();
}

// Disconnects first, so no notice can render a page half taken down. The widgets go next, because
// the model and the banner are members and would otherwise be destroyed before the base class
// deletes its children. takeWidget() hands the page's content to the caller, who then has to
// delete it; a null sheet_ is fine to delete.
AutoScrollPageWidget::~AutoScrollPageWidget() {
    modelConnection_.disconnect();
    storeConnection_.disconnect();
    // The sheet and the banner's widget refer to the model and the banner.
    delete sheet_;
    delete takeWidget();
}

void AutoScrollPageWidget::render() {
    const AutoScrollPage& page = *model_;
    binder_.refresh();
    direction_->setEnabled(page.optionsEditable());
    speed_->setEnabled(page.optionsEditable());
    startStop_->setText(text(page.autoScrolling() ? AutoScrollPage::stopTitle : AutoScrollPage::startTitle));
    // A running scroll can be stopped even when canStart() is false; that condition only matters
    // for starting.
    startStop_->setEnabled(page.autoScrolling() || page.canStart());
    companionNote_->setVisible(page.useBrowserScrollCompanion());
    status_->setText(text(page.status().value_or("")));
    status_->setVisible(page.status().has_value());

    if (page.showCompanionSetup()) {
        if (!sheet_) {
            // Made only on the first render() that asks for it. Later ones refresh the same sheet,
            // so it stays open while its content changes.
            sheet_ = new CompanionSetupSheet(*model_, this);
            sheet_->open();
        }
        sheet_->render();
    } else if (sheet_) {
        // Later: "Done" may be what closed it.
        sheet_->hide();
        // Hidden at once but deleted only when control returns to the event loop, as a signal of
        // its own button may still be running. Clearing the pointer now lets the next opening make
        // a new sheet without waiting for that.
        sheet_->deleteLater();
        sheet_ = nullptr;
    }
}

} // namespace corvane
