/*
 * Builds the finger snap page from the shared settings services and keeps it in step with the
 * store. The constructor binds the switch to the stored setting, adds the note and status labels
 * and makes a row widget for each entry of SnapActionsPage::rows. It then calls storeChanged()
 * once for the first state and observes the store watch, which runs the same method on later
 * changes. That method refreshes the switch, the status text and the action rows.
 */
#include "Quillmont/settings/qt/SnapActionsPageWidget.h"

#include "Quillmont/actions/Store.h"
#include "Quillmont/settings/ActionRow.h"
#include "Quillmont/settings/SnapActionsPage.h"
#include "Quillmont/settings/StoreWatch.h"
#include "Quillmont/settings/qt/ActionRowWidget.h"
#include "Quillmont/settings/qt/FormSection.h"
#include "Quillmont/settings/qt/SettingsStyle.h"

#include <QCheckBox>
#include <QLabel>

#include <memory>

namespace corvane {

using namespace settings_style;

SnapActionsPageWidget::SnapActionsPageWidget(const SettingsServices& services, QWidget* parent)
    : FormPage(parent), services_(services) {
    setObjectName(QStringLiteral("SnapActionsPage"));
    Store& store = services_.store;

    FormSection* listening = addSection(SnapActionsPage::header);
    listen_ = new QCheckBox(text(SnapActionsPage::listenToggle), listening);
    listen_->setObjectName(QStringLiteral("ListenForSnaps"));
    // The switch only changes the setting; the application starts or stops the listener.
    binder_.bind(
        *listen_, [&store] { return store.listenForSnaps(); }, [&store](bool on) { store.setListenForSnaps(on); });
    const bool available = services_.system.microphone != nullptr;
    listen_->setEnabled(available);
    listening->addRow(listen_);
    note_ = plainLabel(available ? SnapActionsPage::microphoneNote : SnapActionsPage::unavailableNote, TextStyle::body,
                       listening);
    note_->setObjectName(QStringLiteral("SnapNote"));
    note_->setWordWrap(true);
    makeSecondary(*note_);
    listening->addRow(note_);
    status_ = plainLabel("", TextStyle::body, listening);
    status_->setObjectName(QStringLiteral("SnapStatus"));
    status_->setWordWrap(true);
    makeSecondary(*status_);
    listening->addRow(status_);

    FormSection* actions = addSection();
    ActionRow::Services rowServices{services_.store, services_.workspace,    services_.chooser,  services_.recorders,
                                    nullptr,         services_.system.sound, services_.desktop()};
    for (const auto& spec : SnapActionsPage::rows) {
        auto row = std::make_unique<ActionRow>(rowServices, spec.id, spec.title, std::nullopt);
        auto* widget = new ActionRowWidget(std::move(row), std::nullopt, SnapActionsPage::symbol);
        // rows_ only finds the widget again for lookups and updates; it does not own it.
        rows_[spec.id] = widget;
        actions->addRow(widget);
    }
    actions->setFooter(SnapActionsPage::footer);

    // Comes after the rows are made, since it walks rows_ to update them.
    storeChanged();
    connection_ = services_.storeWatch.observe([this] { storeChanged(); });
}

SnapActionsPageWidget::~SnapActionsPageWidget() = default;

ActionRowWidget* SnapActionsPageWidget::row(const std::string& id) const {
    // An id without a row gives null.
    auto found = rows_.find(id);
    return found == rows_.end() ? nullptr : found->second;
}

void SnapActionsPageWidget::storeChanged() {
    const Store& store = services_.store;
    binder_.refresh();
    const auto& status = store.snapStatus();
    // Without a microphone the line stays hidden even if the store has a status. When the status
    // goes away, the old text remains in the hidden label until the next one replaces it.
    status_->setVisible(status.has_value() && services_.system.microphone);
    if (status) status_->setText(text(*status));
    for (auto& [id, widget] : rows_) widget->row().storeChanged();
}

} // namespace corvane
