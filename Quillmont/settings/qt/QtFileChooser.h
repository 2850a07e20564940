#pragma once

#include "Quillmont/settings/FileChooser.h"

#include <functional>

class QFileDialog;
class QWidget;

namespace corvane {

// The desktop's file dialogs, modal over the settings window.
class QtFileChooser final : public FileChooser {
public:
    // `parentWindow` gives the window the dialog sits on (it may be none when asked).
    explicit QtFileChooser(std::function<QWidget*()> parentWindow);

    std::optional<std::filesystem::path> chooseFileToSave(const Request& request) override;
    std::optional<std::filesystem::path> chooseFileToOpen(const Request& request) override;

private:
    std::optional<std::filesystem::path> run(QFileDialog& dialog, const Request& request);

    std::function<QWidget*()> parentWindow_;
};

} // namespace corvane
