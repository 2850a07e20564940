/*
 * Lists the frozen windows with a button to release each, along with a setting and a few commands,
 * all served by the page model. The buttons and the check box call the model, and its notices run
 * render, which refreshes the bound check box, decides what is visible and makes the window rows
 * anew. Showing and hiding the widget is passed on to the model, so that it knows when the page is
 * on screen.
 */
#include "Quillmont/settings/qt/PinOnTopPageWidget.h"

#include "Quillmont/actions/Store.h"
#include "Quillmont/settings/qt/AccessibleNames.h"
#include "Quillmont/settings/qt/FormSection.h"
#include "Quillmont/settings/qt/SettingsStyle.h"
#include "platform/Services.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {

using namespace settings_style;

namespace {

// Dynamic property that ties a row's button to its window; render writes it and unfreezeButton
// reads it.
constexpr const char* windowNumberProperty = "windowNumber";

} // namespace

PinOnTopPageWidget::PinOnTopPageWidget(const SettingsServices& services, QWidget* parent)
    : FormPage(parent),
      model_(std::make_unique<PinOnTopPage>(services.store.pinOnTop(), services.system.requirePreferences(),
                                            services.system.screenRecordingAccess, services.scheduler)) {
    setObjectName(QStringLiteral("PinOnTopPage"));

    FormSection* main = addSection();
    auto* title = plainLabel(PinOnTopPage::title, TextStyle::title2, main);
    title->setContentsMargins(0, 4, 0, 4);
    main->addRow(title);
    showButton_ = new QCheckBox(text(PinOnTopPage::showButtonTitle), main);
    binder_.bind(
        *showButton_, [this] { return model_->form().showButton; }, [this](bool on) { model_->setShowButton(on); });
    main->addRow(showButton_);
    screenRecording_ = new QPushButton(text(PinOnTopPage::screenRecordingTitle), main);
    connect(screenRecording_, &QPushButton::clicked, this, [this] { model_->requestScreenRecording(); });
    main->addRow(leadingRow(screenRecording_, main));
    toggle_ = new QPushButton(text(PinOnTopPage::toggleTitle), main);
    connect(toggle_, &QPushButton::clicked, this, [this] { model_->toggleFrontWindow(); });
    main->addRow(leadingRow(toggle_, main));
    main->setFooter(PinOnTopPage::footer(services.desktop().keyComboStyle()));

    FormSection* frozen = addSection(PinOnTopPage::frozenHeader);
    nothingFrozen_ = secondaryText(PinOnTopPage::nothingFrozen, TextStyle::body, frozen);
    frozen->addRow(nothingFrozen_);
    rows_ = new QWidget(frozen);
    auto* rowsLayout = new QVBoxLayout(rows_);
    rowsLayout->setContentsMargins(0, 0, 0, 0);
    rowsLayout->setSpacing(6);
    frozen->addRow(rows_);
    unfreezeAll_ = new QPushButton(text(PinOnTopPage::unfreezeAllTitle), frozen);
    connect(unfreezeAll_, &QPushButton::clicked, this, [this] { model_->unfreezeAll(); });
    frozen->addRow(leadingRow(unfreezeAll_, frozen));

    // Comes last because render uses the widgets made above. The direct call shows the model's
    // state without waiting for a change.
    connection_ = model_->observe([this] { render(); });
    render();
}

// Ends the notices first, so that render cannot run on a page that is being taken apart.
PinOnTopPageWidget::~PinOnTopPageWidget() { connection_.disconnect(); }

void PinOnTopPageWidget::showEvent(QShowEvent* event) {
    FormPage::showEvent(event);
    model_->shown();
}

void PinOnTopPageWidget::hideEvent(QHideEvent* event) {
    model_->hidden();
    FormPage::hideEvent(event);
}

// Compares the number stored on the buttons: for window 42, the button whose property reads 42 is
// returned. The pointer is good until the next render, which replaces the rows.
QPushButton* PinOnTopPageWidget::unfreezeButton(std::uint32_t number) const {
    for (auto* button : rows_->findChildren<QPushButton*>()) {
        if (button->property(windowNumberProperty).toUInt() == number) return button;
    }
    return nullptr;
}

// Counting push buttons counts rows, as render puts one such button in a row.
int PinOnTopPageWidget::rowCount() const { return static_cast<int>(rows_->findChildren<QPushButton*>().size()); }

void PinOnTopPageWidget::render() {
    const PinOnTopPage::Form& form = model_->form();
    binder_.refresh();
    screenRecording_->parentWidget()->setVisible(form.asksForScreenRecording);
    nothingFrozen_->setVisible(form.windows.empty());
    unfreezeAll_->parentWidget()->setVisible(form.offersUnfreezeAll());

    // The rows, one per frozen window, made anew from the list.
    auto* layout = static_cast<QVBoxLayout*>(rows_->layout());
    while (QLayoutItem* item = layout->takeAt(0)) {
        // Later: the press that changed the list may come from one of these rows.
        QWidget* row = item->widget();
        row->hide();
        // Detached at once, so that rowCount and unfreezeButton, which search the children, no
        // longer find a row still waiting for deletion.
        row->setParent(nullptr);
        row->deleteLater();
        delete item;
    }
    for (const auto& window : form.windows) {
        auto* button = new QPushButton(text(PinOnTopPage::unfreezeTitle), rows_);
        button->setProperty(windowNumberProperty, window.id);
        setSpokenName(*button, text(PinOnTopPage::unfreezeName(window.title)));
        // The id is copied because the loop's window refers into the form's list, which may have
        // changed by the time of the click.
        connect(button, &QPushButton::clicked, this, [this, id = window.id] { model_->unfreeze(id); });
        layout->addWidget(elidedRow(window.title, button, rows_));
    }
    rows_->setVisible(!form.windows.empty());
}

} // namespace corvane
