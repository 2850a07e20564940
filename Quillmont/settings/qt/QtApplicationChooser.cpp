#include "Quillmont/settings/qt/QtApplicationChooser.h"

#include "Quillmont/qt/SymbolIcons.h"
#include "Quillmont/settings/qt/SettingsStyle.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace corvane {

using namespace settings_style;

QtApplicationChooser::QtApplicationChooser(Source source, std::function<QWidget*()> parentWindow)
    : source_(std::move(source)), parentWindow_(std::move(parentWindow)) {}

void QtApplicationChooser::chooseApplication(const Request& request, Completion completion) {
    // One panel at a time: a second request while one is open is cancelled at once.
    if (panel_) {
        if (completion) completion(std::nullopt);
        return;
    }
    auto entries = std::make_shared<std::vector<ApplicationEntry>>(source_ ? source_()
                                                                           : std::vector<ApplicationEntry>{});
    auto* panel = new QDialog(parentWindow_ ? parentWindow_() : nullptr);
    panel->setObjectName(QStringLiteral("ApplicationChooser"));
    panel->setWindowTitle(text(request.message));
    panel->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(panel);
    layout->addWidget(plainLabel(request.message, TextStyle::headline, panel));
    auto* list = new QListWidget(panel);
    list->setObjectName(QStringLiteral("Applications"));
    for (const auto& entry : *entries) {
        new QListWidgetItem(SymbolIcons::tinted("app.badge", panel->palette().color(QPalette::WindowText)),
                            text(entry.name), list);
    }
    layout->addWidget(list, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, panel);
    QPushButton* choose = buttons->addButton(text(request.prompt), QDialogButtonBox::AcceptRole);
    choose->setEnabled(false);
    layout->addWidget(buttons);
    panel->resize(360, 420);

    QObject::connect(list, &QListWidget::currentRowChanged, choose,
                     [choose](int row) { choose->setEnabled(row >= 0); });
    QObject::connect(list, &QListWidget::itemDoubleClicked, panel, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::accepted, panel, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, panel, &QDialog::reject);
    // The completion runs once, whichever way the panel ends.
    auto pending = std::make_shared<Completion>(std::move(completion));
    QObject::connect(panel, &QDialog::finished, panel, [pending, entries, list](int result) {
        Completion done = std::exchange(*pending, nullptr);
        if (!done) return;
        int row = list->currentRow();
        if (result == QDialog::Accepted && row >= 0 && row < static_cast<int>(entries->size())) {
            const auto& entry = (*entries)[static_cast<std::size_t>(row)];
            done(Choice{entry.path, entry.bundleIdentifier, entry.name});
        } else {
            done(std::nullopt);
        }
    });
    panel_ = panel;
    panel->setWindowModality(Qt::WindowModal);
    panel->open();
}

} // namespace corvane
