#pragma once

#include "Quillmont/windows/QuitAllView.h"

#include <QDialog>
#include <QMessageBox>
#include <QPointer>

#include <vector>

class QCheckBox;
class QPushButton;

namespace corvane {

// The quit-all checklist window and its unsaved-changes alert on Qt. The window ("Quit All")
// floats above ordinary windows and never blocks: Return quits, Escape cancels. The alert is
// opened with open(), and its answer reaches the controller later. Main thread.
class QtQuitAllView final : public QuitAllView {
public:
    // The fixed sizes of the window's parts, in points.
    static constexpr int contentWidth = 340;
    static constexpr int windowWidth = 380;
    static constexpr int listMaximumHeight = 360;

    QtQuitAllView();
    ~QtQuitAllView() override;

    void showChecklist(QuitAllWindow& controller) override;
    void refreshChecklist(QuitAllWindow& controller) override;
    void closeChecklist() override;
    void showAlert(const Alert& alert, AlertAnswer answer) override;

    // The window and alert shown now, if any.
    QDialog* checklist() const { return window_.data(); }
    QMessageBox* alert() const { return alert_.data(); }
    const std::vector<QCheckBox*>& boxes() const { return boxes_; }
    QPushButton* quitButton() const { return quitButton_; }
    QCheckBox* rememberBox() const { return remember_; }

private:
    QPointer<QDialog> window_;
    QPointer<QMessageBox> alert_;
    std::vector<QCheckBox*> boxes_;
    QPushButton* quitButton_ = nullptr;
    QCheckBox* remember_ = nullptr;
};

} // namespace corvane
