/*
 * Asks for one file with a QFileDialog that lives on the stack and blocks until it closes. The
 * save and open methods set what differs between them, then pass the dialog to a common step that
 * configures the rest, runs it and converts the result to a path.
 */
#include "Quillmont/settings/qt/QtFileChooser.h"

#include "Quillmont/settings/qt/SettingsStyle.h"

#include <QFileDialog>
#include <QStringList>

#include <utility>

namespace corvane {

QtFileChooser::QtFileChooser(std::function<QWidget*()> parentWindow) : parentWindow_(std::move(parentWindow)) {}

std::optional<std::filesystem::path> QtFileChooser::run(QFileDialog& dialog, const Request& request) {
    const QString extension = settings_style::text(request.extension);
    // The extension comes without its dot: "json" gives the filter "JSON (*.json)".
    dialog.setNameFilter(extension.toUpper() + QStringLiteral(" (*.") + extension + QStringLiteral(")"));
    // Added to a typed name that has no suffix, so "backup" becomes "backup.json".
    dialog.setDefaultSuffix(extension);
    dialog.setLabelText(QFileDialog::Accept, settings_style::text(request.prompt));
    dialog.setWindowModality(Qt::WindowModal);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty()) return std::nullopt;
    return std::filesystem::path(files.front().toStdString());
}

std::optional<std::filesystem::path> QtFileChooser::chooseFileToSave(const Request& request) {
    QFileDialog dialog(parentWindow_ ? parentWindow_() : nullptr);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // AnyFile accepts a name that does not exist yet, as saving needs.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.selectFile(settings_style::text(request.suggestedName));
    return run(dialog, request);
}

std::optional<std::filesystem::path> QtFileChooser::chooseFileToOpen(const Request& request) {
    QFileDialog dialog(parentWindow_ ? parentWindow_() : nullptr);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return run(dialog, request);
}

} // namespace corvane
