/*
 * Lists the entries the source returns in a window-modal dialog and reports the pick through a
 * completion. Each accepted request reads the source anew and builds a fresh dialog, whose signal
 * handlers share one copy of the entries. Filtering hides list rows instead of removing them, so a
 * row number stays a valid index into those entries. Both buttons and a double click lead to the
 * dialog's finished signal, and that handler runs the completion.
 */
#include "Quillmont/settings/qt/QtApplicationChooser.h"

#include "Quillmont/qt/SymbolIcons.h"
#include "Quillmont/settings/qt/AccessibleNames.h"
#include "Quillmont/settings/qt/SettingsStyle.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace corvane {

using namespace settings_style;

namespace {

// The application's icon from the desktop's icon theme (or the file its entry names), else the
// generic one.
QIcon applicationIcon(const ApplicationEntry& entry, const QIcon& fallback) {
    if (!entry.icon || entry.icon->empty()) return fallback;
    const QString name = text(*entry.icon);
    // An absolute path is loaded as an image file; any other name is looked up in the icon theme.
    if (QFileInfo(name).isAbsolute()) {
        QIcon file(name);
        // A QIcon made from a path can be non-null even when the file gives no image, so an icon
        // without sizes also yields the fallback.
        return file.isNull() || file.availableSizes().isEmpty() ? fallback : file;
    }
    return QIcon::fromTheme(name, fallback);
}

} // namespace

QtApplicationChooser::QtApplicationChooser(Source source, std::function<QWidget*()> parentWindow)
    : source_(std::move(source)), parentWindow_(std::move(parentWindow)) {}

void QtApplicationChooser::chooseApplication(const Request& request, Completion completion) {
    // One panel at a time: a second request while one is open is cancelled at once.
    if (panel_) {
        if (completion) completion(std::nullopt);
        return;
    }
    // Held by shared pointer because the handlers below use the entries after this method has
    // returned.
    auto entries = std::make_shared<std::vector<ApplicationEntry>>(source_ ? source_()
                                                                           : std::vector<ApplicationEntry>{});
    auto* panel = new QDialog(parentWindow_ ? parentWindow_() : nullptr);
    panel->setObjectName(QStringLiteral("ApplicationChooser"));
    panel->setWindowTitle(text(request.message));
    // Deleting the panel on close also clears panel_, a QPointer, which lets the next request
    // through. While the completion runs the panel still exists, so a request made from inside it
    // is cancelled.
    panel->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(panel);
    auto* title = plainLabel(request.message, TextStyle::headline, panel);
    layout->addWidget(title);
    // Typing narrows the list.
    auto* filter = new QLineEdit(panel);
    filter->setObjectName(QStringLiteral("Filter"));
    filter->setPlaceholderText(text(filterPrompt));
    filter->setClearButtonEnabled(true);
    setSpokenName(*filter, text(filterPrompt));
    layout->addWidget(filter);
    auto* list = new QListWidget(panel);
    list->setObjectName(QStringLiteral("Applications"));
    setSpokenName(*list, text(request.message));
    list->setIconSize(QSize(24, 24));
    const QIcon fallback = SymbolIcons::tinted("app.badge", panel->palette().color(QPalette::WindowText));
    // Rows go in unsorted, so row i shows entry i; the filter and the finished handler both rely
    // on that.
    for (const auto& entry : *entries) new QListWidgetItem(applicationIcon(entry, fallback), text(entry.name), list);
    layout->addWidget(list, 1);
    title->setBuddy(filter);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, panel);
    QPushButton* choose = buttons->addButton(text(request.prompt), QDialogButtonBox::AcceptRole);
    choose->setEnabled(false);
    layout->addWidget(buttons);
    panel->resize(360, 420);

    // The row is -1 when nothing is current, which disables the button.
    QObject::connect(list, &QListWidget::currentRowChanged, choose,
                     [choose, list](int row) { choose->setEnabled(row >= 0 && !list->isRowHidden(row)); });
    QObject::connect(filter, &QLineEdit::textChanged, list, [entries, list, choose](const QString& typed) {
        const std::string words = typed.toStdString();
        int first = -1;
        for (int row = 0; row < list->count(); ++row) {
            const bool shown = applicationMatches((*entries)[static_cast<std::size_t>(row)], words);
            list->setRowHidden(row, !shown);
            if (shown && first < 0) first = row;
        }
        // The first match is the one "Choose" takes, unless the chosen one still shows.
        if (list->currentRow() < 0 || list->isRowHidden(list->currentRow())) list->setCurrentRow(first);
        // currentRowChanged is silent when the current row stays the same, so the button is
        // updated here too.
        choose->setEnabled(list->currentRow() >= 0 && !list->isRowHidden(list->currentRow()));
    });
    QObject::connect(list, &QListWidget::itemDoubleClicked, panel, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::accepted, panel, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, panel, &QDialog::reject);
    // The completion runs once, whichever way the panel ends.
    auto pending = std::make_shared<Completion>(std::move(completion));
    QObject::connect(panel, &QDialog::finished, panel, [pending, entries, list](int result) {
        // Taking the completion out leaves an empty one behind, so a repeated finished signal does
        // nothing.
        Completion done = std::exchange(*pending, nullptr);
        if (!done) return;
        int row = list->currentRow();
        // Accepting without a current row counts as a cancel.
        if (result == QDialog::Accepted && row >= 0 && row < static_cast<int>(entries->size())) {
            const auto& entry = (*entries)[static_cast<std::size_t>(row)];
            done(Choice{entry.path, entry.bundleIdentifier, entry.name});
        } else {
            done(std::nullopt);
        }
    });
    panel_ = panel;
    panel->setWindowModality(Qt::WindowModal);
    // Returns at once; the answer arrives later through the finished handler.
    panel->open();
}

} // namespace corvane
