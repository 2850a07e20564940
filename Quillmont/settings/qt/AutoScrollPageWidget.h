#pragma once

#include "Quillmont/settings/AutoScrollPage.h"
#include "Quillmont/settings/SettingsServices.h"
#include "Quillmont/settings/qt/FormPage.h"
#include "Quillmont/settings/qt/SettingBinder.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace corvane {

class AccessibilityBanner;

// The companion sheet ("CompanionSetup"): the browser picker, the chosen family's instruction,
// the folder button and its error, and "Done", which answers Return.
class CompanionSetupSheet final : public QDialog {
public:
    CompanionSetupSheet(AutoScrollPage& page, QWidget* parent);

    QComboBox* browserPicker() const { return browser_; }
    QLabel* instructionLabel() const { return instruction_; }
    QPushButton* folderButton() const { return folder_; }
    QLabel* errorLabel() const { return error_; }
    QPushButton* doneButton() const { return done_; }

    // Shows the page's sheet state.
    void render();

protected:
    void reject() override;

private:
    AutoScrollPage& page_;
    SettingBinder binder_;
    QComboBox* browser_;
    QLabel* instruction_;
    QPushButton* folder_;
    QLabel* error_;
    QPushButton* done_;
};

// The auto-scroll page ("AutoScrollPage"): renders its page model, redrawing after each burst
// of store changes (auto scroll starting and ending) and each change of its own state.
class AutoScrollPageWidget final : public FormPage {
public:
    explicit AutoScrollPageWidget(const SettingsServices& services, QWidget* parent = nullptr);
    ~AutoScrollPageWidget() override;

    AutoScrollPage& model() { return *model_; }
    QComboBox* directionPicker() const { return direction_; }
    QComboBox* speedPicker() const { return speed_; }
    QPushButton* startStopButton() const { return startStop_; }
    QCheckBox* companionToggle() const { return companion_; }
    QLabel* companionNote() const { return companionNote_; }
    QPushButton* setUpButton() const { return setUp_; }
    QLabel* statusLabel() const { return status_; }
    // The companion sheet while it is open.
    CompanionSetupSheet* sheet() const { return sheet_; }

private:
    void render();

    SettingsServices services_;
    std::unique_ptr<AutoScrollPage> model_;
    SettingBinder binder_;
    std::unique_ptr<AccessibilityBanner> accessibilityBanner_;
    QComboBox* direction_;
    QComboBox* speed_;
    QPushButton* startStop_;
    QCheckBox* companion_;
    QLabel* companionNote_;
    QPushButton* setUp_;
    QLabel* status_;
    CompanionSetupSheet* sheet_ = nullptr;
    Connection modelConnection_;
    Connection storeConnection_;
};

} // namespace corvane
