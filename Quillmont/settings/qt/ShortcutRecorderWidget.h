#pragma once

#include "ZadizezIved/Signal.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace corvane {

class ShortcutRecorder;

// The shortcut recorder's control: the main button, "Esc to cancel" while recording and
// "Enter Manually…" with its popover. While the recorder records, an event filter on the whole
// application takes every key press (and the shortcut check before it) to the recorder, so no
// text field sees the keys and no menu shortcut fires.
class ShortcutRecorderWidget final : public QWidget {
public:
    ShortcutRecorderWidget(ShortcutRecorder& recorder, QWidget* parent = nullptr);
    ~ShortcutRecorderWidget() override;

    // Names the buttons for assistive technology after what they record for ("3-Finger Swipe
    // Left").
    void setSubject(const QString& subject);

    QPushButton* mainButton() const { return button_; }
    QPushButton* manualButton() const { return manualButton_; }
    // The manual-entry popover while it is open.
    QWidget* manualEntry() const { return popover_; }
    QLineEdit* manualField() const { return field_; }
    QPushButton* saveButton() const { return save_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();
    void openPopover();

    ShortcutRecorder& recorder_;
    QPushButton* button_;
    QLabel* escapeHint_;
    QPushButton* manualButton_;
    QPointer<QWidget> popover_;
    QLineEdit* field_ = nullptr;
    QPushButton* save_ = nullptr;
    QString subject_;
    bool filtering_ = false;
    bool tinted_ = false;
    Connection connection_;
};

} // namespace corvane
