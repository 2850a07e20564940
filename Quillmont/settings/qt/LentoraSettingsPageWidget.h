/*
 * Declares the window-manager settings page and the pointers it keeps to its controls. The getters
 * hand out those pointers without giving up ownership, which lies with the Qt parent widgets. The
 * private render and renderLayouts bring the controls up to date from model_ and the store, and
 * the two connections at the end are what triggers them. Layout rows are replaced as the saved
 * list changes, so they are reached by index and not through fields of their own.
 */
#pragma once

#include "Quillmont/settings/LentoraSettingsPage.h"
#include "Quillmont/settings/SettingsServices.h"
#include "Quillmont/settings/qt/FormPage.h"
#include "Quillmont/settings/qt/SettingBinder.h"

#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace corvane {

class AccessibilityBanner;
class AccessibilityBannerWidget;

// The window-manager page ("LentoraSettingsPage"): renders its page model and the store's
// window-manager settings, redrawing after each burst of store changes and each change of the
// page's own state.
class LentoraSettingsPageWidget final : public FormPage {
public:
    explicit LentoraSettingsPageWidget(const SettingsServices& services, QWidget* parent = nullptr);
    // Defined where AccessibilityBanner is a complete type, which the unique_ptr to it needs for
    // deletion; here the class is only forward-declared.
    ~LentoraSettingsPageWidget() override;

    LentoraSettingsPage& model() { return *model_; }
    QCheckBox* enableToggle() const { return enable_; }
    QLabel* statusLabel() const { return status_; }
    QPushButton* switchButton() const { return switch_; }
    QPushButton* allowAccessibilityButton() const { return allowAccessibility_; }
    QLabel* accessibilityOpenFailureLabel() const { return accessibilityOpenFailure_; }
    // Shown in the place of the status and "Allow Accessibility…" while no window manager runs.
    QWidget* windowManagerBanner() const;
    QCheckBox* autoTilePrimaryToggle() const { return autoTilePrimary_; }
    QComboBox* layoutPicker() const { return layoutPicker_; }
    QComboBox* maximumAppsPicker() const { return maximumApps_; }
    QCheckBox* autoTileSecondaryToggle() const { return autoTileSecondary_; }
    QComboBox* rowsPicker() const { return rows_; }
    QComboBox* columnsPicker() const { return columns_; }
    QPushButton* repopulateButton() const { return repopulate_; }
    QCheckBox* snapToggle() const { return snap_; }
    QLabel* gapLabel() const { return gapValue_; }
    QToolButton* gapDown() const { return gapDown_; }
    QToolButton* gapUp() const { return gapUp_; }
    QCheckBox* confirmQuitAllToggle() const { return confirmQuitAll_; }
    QCheckBox* rememberQuitToggle() const { return rememberQuit_; }
    QLineEdit* layoutNameField() const { return layoutName_; }
    QPushButton* saveButton() const { return save_; }
    QLabel* layoutMessageLabel() const { return layoutMessage_; }
    // The layout rows, in list order: each has its name, "Restore" and the options menu.
    int layoutRowCount() const;
    // Null if the row is out of range. Ask again after the list changes, since a rebuilt row has
    // new widgets.
    QPushButton* restoreButton(int row) const;
    QToolButton* layoutOptionsButton(int row) const;
    QLabel* layoutNameLabel(int row) const;
    int shortcutRowCount() const { return shortcutRows_; }

private:
    void render();
    void renderLayouts();

    SettingsServices services_;
    std::unique_ptr<LentoraSettingsPage> model_;
    SettingBinder binder_;
    // The raw widget pointers have no initial value, so the constructor must assign them before
    // the first render(). They do not own what they point at.
    QCheckBox* enable_;
    QLabel* status_;
    QPushButton* switch_;
    QPushButton* allowAccessibility_;
    QLabel* accessibilityOpenFailure_;
    // Must outlive windowManagerBanner_, which refers to it; the destructor deletes the widgets
    // before this member is destroyed.
    std::unique_ptr<AccessibilityBanner> accessibilityBanner_;
    AccessibilityBannerWidget* windowManagerBanner_;
    QCheckBox* autoTilePrimary_;
    QComboBox* layoutPicker_;
    QComboBox* maximumApps_;
    QLabel* primaryCaption_;
    QWidget* layoutRow_;
    QWidget* maximumAppsRow_;
    QCheckBox* autoTileSecondary_;
    QComboBox* rows_;
    QComboBox* columns_;
    QWidget* rowsRow_;
    QWidget* columnsRow_;
    QLabel* tileEditCaption_;
    QPushButton* repopulate_;
    QCheckBox* snap_;
    QLabel* gapValue_;
    QToolButton* gapDown_;
    QToolButton* gapUp_;
    QCheckBox* confirmQuitAll_;
    QCheckBox* rememberQuit_;
    QLineEdit* layoutName_;
    QPushButton* save_;
    QWidget* layoutRows_;
    QLabel* layoutMessage_;
    // Id and name of the layouts now on screen, in row order; renderLayouts rebuilds the rows only
    // when the store's list differs from this one.
    std::vector<std::pair<Uuid, std::string>> shownLayouts_;
    int shortcutRows_ = 0;
    Connection modelConnection_;
    Connection storeConnection_;
};

} // namespace corvane
