#pragma once

#include "Quillmont/settings/ProfileBar.h"
#include "Quillmont/settings/SettingsServices.h"
#include "ZadizezIved/Signal.h"

#include <QWidget>

#include <vector>

class QComboBox;
class QLabel;
class QPushButton;

namespace corvane {

class SettingsWindowModel;

// The profile bar above a finger-count page, with the last command's message under it and a
// divider below: renders the window model's profile state through a ProfileBar and forwards
// the user's choices to it. It follows the model and the store in place.
class ProfileBarWidget final : public QWidget {
public:
    ProfileBarWidget(SettingsWindowModel& model, const SettingsServices& services, QWidget* parent = nullptr);
    ~ProfileBarWidget() override;

    ProfileBar& bar() { return bar_; }
    QComboBox* picker() const { return picker_; }
    QPushButton* addButton() const { return add_; }
    QPushButton* useGlobalButton() const { return useGlobal_; }
    QPushButton* copyButton() const { return copy_; }
    QPushButton* pasteButton() const { return paste_; }
    QLabel* messageLabel() const { return message_; }

    // Re-reads the options, the selection, the enabled states and the message.
    void refresh();

private:
    SettingsWindowModel& model_;
    ProfileBar bar_;
    std::vector<ProfileBar::Option> options_;
    QComboBox* picker_;
    QPushButton* add_;
    QPushButton* useGlobal_;
    QPushButton* copy_;
    QPushButton* paste_;
    QLabel* message_;
    Connection modelConnection_;
    Connection storeConnection_;
};

} // namespace corvane
