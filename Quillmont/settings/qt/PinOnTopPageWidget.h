#pragma once

#include "Quillmont/settings/PinOnTopPage.h"
#include "Quillmont/settings/SettingsServices.h"
#include "Quillmont/settings/qt/FormPage.h"
#include "Quillmont/settings/qt/SettingBinder.h"

#include <cstdint>
#include <memory>

class QCheckBox;
class QLabel;
class QPushButton;

namespace corvane {

// The Freeze Window page ("PinOnTopPage"): renders its page model, which it lets refresh every
// second while the widget is on screen.
class PinOnTopPageWidget final : public FormPage {
public:
    explicit PinOnTopPageWidget(const SettingsServices& services, QWidget* parent = nullptr);
    ~PinOnTopPageWidget() override;

    PinOnTopPage& model() { return *model_; }
    QCheckBox* showButtonToggle() const { return showButton_; }
    QPushButton* screenRecordingButton() const { return screenRecording_; }
    QPushButton* toggleButton() const { return toggle_; }
    QLabel* nothingFrozenLabel() const { return nothingFrozen_; }
    QPushButton* unfreezeAllButton() const { return unfreezeAll_; }
    // The "Unfreeze" button of a frozen window's row; none when the list has no such row.
    QPushButton* unfreezeButton(std::uint32_t number) const;
    int rowCount() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void render();

    std::unique_ptr<PinOnTopPage> model_;
    SettingBinder binder_;
    QCheckBox* showButton_;
    QPushButton* screenRecording_;
    QPushButton* toggle_;
    QLabel* nothingFrozen_;
    QWidget* rows_;
    QPushButton* unfreezeAll_;
    Connection connection_;
};

} // namespace corvane
