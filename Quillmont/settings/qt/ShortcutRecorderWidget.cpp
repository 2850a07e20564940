/*
 * Shows a ShortcutRecorder as buttons and a popover, and feeds clicks, key presses and typed text
 * back to it. The recorder holds the state: the widget's handlers call it, and its observer runs
 * refresh(), which brings titles, tint, hint, event filter and popover into line. While it
 * records, the widget filters events of the whole application, so hiding or destroying the widget
 * has to stop the recorder. The popover deletes itself on closing, and its destroyed handler
 * clears the pointers to its children and ends manual entry.
 */
#include "Quillmont/settings/qt/ShortcutRecorderWidget.h"

#include "Quillmont/settings/ShortcutRecorder.h"
#include "Quillmont/settings/qt/AccessibleNames.h"
#include "Quillmont/settings/qt/QtKeyCodes.h"
#include "Quillmont/settings/qt/SettingsStyle.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace corvane {

using namespace settings_style;

ShortcutRecorderWidget::ShortcutRecorderWidget(ShortcutRecorder& recorder, QWidget* parent)
    : QWidget(parent), recorder_(recorder) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    button_ = new QPushButton(this);
    button_->setObjectName(QStringLiteral("RecordShortcut"));
    button_->setMinimumWidth(140);
    QFont buttonFont = button_->font();
    buttonFont.setWeight(QFont::Medium);
    button_->setFont(buttonFont);
    connect(button_, &QPushButton::clicked, this, [this] { recorder_.click(); });
    row->addWidget(button_);
    escapeHint_ = plainLabel(ShortcutRecorder::escapeHint, TextStyle::caption, this);
    makeSecondary(*escapeHint_);
    row->addWidget(escapeHint_);
    manualButton_ = new QPushButton(text(ShortcutRecorder::manualButtonTitle), this);
    manualButton_->setObjectName(QStringLiteral("EnterManually"));
    connect(manualButton_, &QPushButton::clicked, this, [this] {
        // enterManually() comes first, since openPopover() fills the field from the recorder's
        // manual text.
        recorder_.enterManually();
        openPopover();
    });
    row->addWidget(manualButton_);
    row->addStretch(1);
    connection_ = recorder_.observe([this] { refresh(); });
    refresh();
}

ShortcutRecorderWidget::~ShortcutRecorderWidget() {
    if (filtering_) qApp->removeEventFilter(this);
    // Disconnecting first keeps the destroyed handler from running inside this destructor.
    if (popover_) {
        popover_->disconnect(this);
        delete popover_;
    }
    // A recorder leaving the screen stops recording.
    recorder_.stop();
}

void ShortcutRecorderWidget::setSubject(const QString& subject) {
    subject_ = subject;
    const std::string words = subject.toStdString();
    setSpokenName(*manualButton_, text(ShortcutRecorder::manualButtonSpokenName(words)));
    if (field_) setSpokenName(*field_, text(ShortcutRecorder::manualFieldSpokenName(words)));
    refresh();
}

void ShortcutRecorderWidget::refresh() {
    button_->setText(text(recorder_.buttonTitle()));
    if (!subject_.isEmpty()) setSpokenName(*button_, text(recorder_.spokenName(subject_.toStdString())));
    // Tinted with the accent colour while recording.
    if (tinted_ != recorder_.recording()) {
        tinted_ = recorder_.recording();
        // Starts from the widget's own palette each time, so the pass that ends recording puts the
        // plain colours back.
        QPalette palette = QWidget::palette();
        if (tinted_) {
            palette.setColor(QPalette::Button, accent(*this));
            palette.setColor(QPalette::ButtonText, palette.color(QPalette::HighlightedText));
        }
        button_->setPalette(palette);
    }
    escapeHint_->setVisible(recorder_.recording());
    // filtering_ records whether the filter is installed, so it is installed and removed once per
    // recording.
    if (recorder_.recording() != filtering_) {
        filtering_ = recorder_.recording();
        if (filtering_) {
            qApp->installEventFilter(this);
        } else {
            qApp->removeEventFilter(this);
        }
    }
    if (popover_) {
        if (!recorder_.enteringManually()) {
            popover_->close();
        } else {
            // While the user types, the recorder already holds the field's text; setting it again
            // would move the cursor to the end.
            if (field_->text() != text(recorder_.manualShortcut())) field_->setText(text(recorder_.manualShortcut()));
            save_->setEnabled(recorder_.canSaveManualShortcut());
        }
    }
}

bool ShortcutRecorderWidget::eventFilter(QObject* watched, QEvent* event) {
    if (!filtering_) return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Claims the key for the recorder, so that no shortcut (⌘Q, ⌘W) fires.
        event->accept();
        return true;
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        // A modifier on its own is no key press yet.
        if (isModifierKey(*key)) return true;
        // A key without a mapping still reaches the recorder, as unnamedKeyCode with the modifiers
        // that are down.
        auto press = macKeyPress(*key);
        recorder_.handleKeyDown(press ? press->keyCode : unnamedKeyCode,
                                press ? press->flags : macModifierFlags(static_cast<int>(key->modifiers())));
        return true;
    }
    // Swallowed too, so that no widget gets the release of a press that was kept from it.
    case QEvent::KeyRelease:
        return true;
    default:
        return QWidget::eventFilter(watched, event);
    }
}

void ShortcutRecorderWidget::hideEvent(QHideEvent* event) {
    // A hidden widget that went on recording would keep taking the application's keys.
    recorder_.stop();
    QWidget::hideEvent(event);
}

void ShortcutRecorderWidget::openPopover() {
    if (!popover_) {
        auto* popover = new QFrame(this, Qt::Popup);
        popover->setObjectName(QStringLiteral("ManualShortcutEntry"));
        popover->setFrameShape(QFrame::StyledPanel);
        popover->setAttribute(Qt::WA_DeleteOnClose);
        auto* row = new QHBoxLayout(popover);
        field_ = new QLineEdit(popover);
        field_->setPlaceholderText(text(ShortcutRecorder::manualPlaceholder));
        field_->setAccessibleName(subject_.isEmpty()
                                      ? QStringLiteral("Shortcut")
                                      : text(ShortcutRecorder::manualFieldSpokenName(subject_.toStdString())));
        save_ = new QPushButton(QStringLiteral("Save"), popover);
        row->addWidget(field_, 1);
        row->addWidget(save_);
        popover->setFixedWidth(310);
        // textEdited is sent for the user's edits only, so the setText() calls here and in
        // refresh() do not come back to the recorder.
        connect(field_, &QLineEdit::textEdited, this,
                [this](const QString& typed) { recorder_.setManualShortcut(typed.toStdString()); });
        connect(field_, &QLineEdit::returnPressed, this, [this] { recorder_.saveManualShortcut(); });
        connect(save_, &QPushButton::clicked, this, [this] { recorder_.saveManualShortcut(); });
        // Dismissing the popover stores nothing.
        connect(popover, &QObject::destroyed, this, [this] {
            // The children are gone with the popover, and these are plain pointers. popover_ is a
            // QPointer and is already null, so a refresh() set off by dismissManualEntry() skips
            // the popover.
            field_ = nullptr;
            save_ = nullptr;
            recorder_.dismissManualEntry();
        });
        popover_ = popover;
    }
    field_->setText(text(recorder_.manualShortcut()));
    save_->setEnabled(recorder_.canSaveManualShortcut());
    // The popover is a window of its own and so is placed in global coordinates, with its top left
    // corner at the button's bottom left.
    popover_->move(manualButton_->mapToGlobal(QPoint(0, manualButton_->height())));
    popover_->show();
    field_->setFocus();
}

} // namespace corvane
