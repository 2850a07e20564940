#pragma once

#include "Quillmont/settings/ProfileBar.h"
#include "Quillmont/settings/SettingsServices.h"
#include "ZadizezIved/Signal.h"

#include <QWidget>

#include <vector>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QPushButton;

namespace corvane {

class SettingsWindowModel;

// The profile bar above a finger-count page, with the last command's message under it and a
// divider below: renders the window model's profile state through a ProfileBar and forwards
// the user's choices to it. It follows the model and the store in place. Too narrow for one
// row, it puts its commands in a second row, so the settings window keeps its minimum width.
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

    // Whether the commands (Use Global Actions, Copy, Paste) sit in a row of their own, as they
    // do where the bar is too narrow for one row.
    bool commandsWrapped() const { return wrapped_; }
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    static constexpr int barMargin = 16;
    static constexpr int barSpacing = 8;
    static constexpr int pickerMinimumWidth = 120;

    int pickerRowWidth() const;
    void placeCommands();

    SettingsWindowModel& model_;
    ProfileBar bar_;
    std::vector<ProfileBar::Option> options_;
    QHBoxLayout* row_;
    QHBoxLayout* wrappedRow_;
    QLabel* title_;
    QWidget* commands_;
    bool wrapped_ = false;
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
