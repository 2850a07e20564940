#pragma once

#include "Quillmont/settings/ApplicationChooser.h"

#include <QDialog>
#include <QPointer>

#include <functional>
#include <vector>

class QWidget;

namespace corvane {

// The application chooser as a panel over the settings window: a field that filters as one
// types, a list of the applications the source names with their icons, "Choose" and "Cancel". It never blocks: the
// panel opens window-modal and the answer comes through the completion; a panel whose window went away answers nothing.
class QtApplicationChooser final : public ApplicationChooser {
public:
    using Source = std::function<std::vector<ApplicationEntry>()>;
    static constexpr const char* filterPrompt = "Filter apps";

    // `parentWindow` gives the window the panel sits on (it may be none when asked).
    QtApplicationChooser(Source source, std::function<QWidget*()> parentWindow);

    void chooseApplication(const Request& request, Completion completion) override;

    // The open panel, for tests.
    QDialog* panel() const { return panel_; }

private:
    Source source_;
    std::function<QWidget*()> parentWindow_;
    QPointer<QDialog> panel_;
};

} // namespace corvane
