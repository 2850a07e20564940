/*
 * Drives the Qt row of a single gesture as a user would: it picks a kind of action, sends key
 * presses and clicks, and compares the widgets with what the store holds. Picking a kind alone may
 * only open an editor or start a recording, and the store changes once the entry is complete.
 * Where a test writes to the store while the window is open, it calls settle() so that the widgets
 * catch up. Rows are updated in place, so a reference to one stays good through these changes.
 */
#include "Quillmont/model/ConfigurationFile.h"
#include "Quillmont/settings/ActionRow.h"
#include "Quillmont/settings/qt/ElidedLabel.h"
#include "Quillmont/settings/qt/ShortcutRecorderWidget.h"
#include "SettingsWidgetFixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>

using namespace corvane;

namespace {

class ActionRowWidgetTest : public SettingsWidgetFixture {
protected:
    // The window is built on first use, so a test can prepare the store or the desktop family
    // beforehand. Rows are looked up on the page being shown, which is the three-finger page at
    // the start, so the gestures used here begin with "3-".
    ActionRowWidget& row(const std::string& gesture) {
        if (!root) showRoot();
        ActionRowWidget* widget = page()->row(gesture);
        EXPECT_NE(widget, nullptr);
        return *widget;
    }
};

} // namespace

TEST_F(ActionRowWidgetTest, RecordingCtrlAltLeftIntoARowStoresControlOptionLeft) {
    ActionRowWidget& swipe = row("3-swipe-left");
    root->activateWindow();
    // Picking the kind starts the recording at once, without a click on the recorder's button.
    pick(swipe, ActionKind::keys);
    ASSERT_NE(swipe.recorder(), nullptr);
    EXPECT_TRUE(swipe.recorder()->isVisible());
    EXPECT_EQ(swipe.recorder()->mainButton()->text(), QStringLiteral("Press a shortcut\u2026"));
    // Modifiers alone are no shortcut yet.
    QTest::keyClick(root.get(), Qt::Key_Control);
    EXPECT_EQ(stored("3-swipe-left"), std::nullopt);
    QTest::keyClick(root.get(), Qt::Key_Left, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(stored("3-swipe-left"), (Action{.keys = "ctrl+opt+left"}));
    EXPECT_EQ(swipe.recorder()->mainButton()->text(), QString::fromStdString(*displayKeyCombo("ctrl+opt+left")));
    EXPECT_EQ(swipe.picker()->currentText(), QStringLiteral("Keyboard Shortcut"));
}

TEST_F(ActionRowWidgetTest, TheConfigurationFileNamesTheModifierKeysPressed) {
    // The Control key is ctrl, Alt is opt, Super (Qt's Meta) is cmd, whatever Qt calls them.
    struct Press {
        Qt::Key key;
        Qt::KeyboardModifiers held;
        const char* stored;
    };
    // The stored order is ctrl, opt, shift, cmd and then the key, however the modifiers are
    // combined here. The last press lists them backwards and still gives "ctrl+opt+shift+cmd+a".
    const Press presses[] = {
        {Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier, "ctrl+shift+k"},
        {Qt::Key_Space, Qt::MetaModifier, "cmd+space"},
        {Qt::Key_Return, Qt::AltModifier | Qt::MetaModifier, "opt+cmd+return"},
        {Qt::Key_A, Qt::MetaModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier,
         "ctrl+opt+shift+cmd+a"},
    };
    ActionRowWidget& swipe = row("3-swipe-left");
    root->activateWindow();
    pick(swipe, ActionKind::keys);
    for (const Press& press : presses) {
        // The pick above has already started the first recording, and a click during a recording
        // would cancel it. Each stored press ends its recording, so the later presses need the
        // click.
        if (!swipe.row().recorder().recording()) swipe.recorder()->mainButton()->click();
        QTest::keyClick(root.get(), press.key, press.held);
        // Reads the file back from disk and not from the store, so each press must have been
        // written out by now.
        auto file = ConfigurationFile::decode(contents(store->configURL()));
        ASSERT_TRUE(file.ok());
        EXPECT_EQ(file->at("3-swipe-left"), (Action{.keys = press.stored})) << press.stored;
        EXPECT_EQ(swipe.recorder()->mainButton()->text(), QString::fromStdString(*displayKeyCombo(press.stored)));
    }
}

TEST_F(ActionRowWidgetTest, WhileRecordingTypedLettersReachNoTextField) {
    showRoot();
    store->set(Action{.shell = "ls"}, "3-tap");
    settle();
    ActionRowWidget& tap = row("3-tap");
    QLineEdit* field = tap.commandField();
    field->setFocus();
    ActionRowWidget& swipe = row("3-swipe-right");
    pick(swipe, ActionKind::keys);
    // The key is sent to the text field itself, yet the recording takes it first: the field keeps
    // "ls" and the swipe gets "shift+x".
    QTest::keyClick(field, Qt::Key_X, Qt::ShiftModifier);
    EXPECT_EQ(field->text(), QStringLiteral("ls"));
    EXPECT_EQ(stored("3-swipe-right"), (Action{.keys = "shift+x"}));
    // Recording is over: the field takes letters again.
    QTest::keyClicks(field, QStringLiteral("a"));
    EXPECT_EQ(field->text(), QStringLiteral("lsa"));
}

TEST_F(ActionRowWidgetTest, EscapeCancelsAndThePickerReturnsToTheStoredKind) {
    store->set(Action{.app = "/Applications/Safari.app"}, "3-tap");
    settle();
    ActionRowWidget& tap = row("3-tap");
    EXPECT_EQ(tap.picker()->currentText(), QStringLiteral("Open App"));
    pick(tap, ActionKind::keys);
    EXPECT_TRUE(tap.row().recorder().recording());
    // Starting to record has not touched the stored action, so after the cancel the picker can go
    // back to "Open App" by reading the store.
    QTest::keyClick(root.get(), Qt::Key_Escape);
    EXPECT_FALSE(tap.row().recorder().recording());
    EXPECT_EQ(tap.picker()->currentText(), QStringLiteral("Open App"));
    EXPECT_EQ(stored("3-tap"), (Action{.app = "/Applications/Safari.app"}));
}

TEST_F(ActionRowWidgetTest, AShortcutTypedByHandIsStoredNormalised) {
    ActionRowWidget& tap = row("3-tap");
    pick(tap, ActionKind::keys);
    QTest::mouseClick(tap.recorder()->manualButton(), Qt::LeftButton);
    EXPECT_FALSE(tap.row().recorder().recording());
    ASSERT_NE(tap.recorder()->manualEntry(), nullptr);
    QLineEdit* field = tap.recorder()->manualField();
    // Modifiers alone cannot be saved. The next keys are appended to this text, giving "cmd+shift
    // + K", which is valid and is stored as "shift+cmd+k".
    QTest::keyClicks(field, QStringLiteral("cmd+shift"));
    EXPECT_FALSE(tap.recorder()->saveButton()->isEnabled());
    QTest::keyClicks(field, QStringLiteral(" + K"));
    EXPECT_TRUE(tap.recorder()->saveButton()->isEnabled());
    // Return in the field saves just as the Save button does.
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(stored("3-tap"), (Action{.keys = "shift+cmd+k"}));
}

TEST_F(ActionRowWidgetTest, TheShellEditorShowsItsButtonsAsTheDraftChanges) {
    store->set(Action{.preset = ActionKind::missionControl}, "3-tap");
    settle();
    ActionRowWidget& tap = row("3-tap");
    // Opens an empty draft while Mission Control stays stored. The draft can be cancelled but not
    // saved until it holds a command.
    pick(tap, ActionKind::shell);
    EXPECT_TRUE(tap.commandField()->isVisible());
    EXPECT_TRUE(tap.cancelCommandButton()->isVisible());
    EXPECT_FALSE(tap.saveCommandButton()->isEnabled());
    QTest::keyClicks(tap.commandField(), QStringLiteral(" say hi "));
    EXPECT_TRUE(tap.saveCommandButton()->isEnabled());
    QTest::mouseClick(tap.saveCommandButton(), Qt::LeftButton);
    // The blanks around the typed command are trimmed before it is stored.
    EXPECT_EQ(stored("3-tap"), (Action{.shell = "say hi"}));
    EXPECT_FALSE(tap.cancelCommandButton()->isVisible());
    EXPECT_EQ(tap.summaryLabel()->text(), QStringLiteral("Runs say hi"));
}

TEST_F(ActionRowWidgetTest, TheRowShowsDetectedHintsAndLoopControlsInPlace) {
    ActionRowWidget& swipe = row("3-swipe-left");
    store->setFlashing("3-swipe-left");
    settle();
    EXPECT_TRUE(swipe.detectedLabel()->isVisible());
    store->setFlashing(std::nullopt);
    settle();
    EXPECT_FALSE(swipe.detectedLabel()->isVisible());

    // Set before the pick, because the update that follows the pick is what brings the hint into
    // the row.
    macGestures.conflicts["3-swipe-left"] =
        "Also assigned to Swipe between pages or spaces in macOS Trackpad settings.";
    pick(swipe, ActionKind::missionControl);
    EXPECT_TRUE(swipe.hintLabel()->isVisible());
    EXPECT_EQ(swipe.hintLabel()->text().toStdString(), macGestures.conflicts["3-swipe-left"]);

    pick(swipe, ActionKind::shortcutLoop);
    // A loop has nothing to repeat until a shortcut is recorded, so its controls stay hidden.
    // record() then hands the row a shortcut directly, without key events.
    EXPECT_FALSE(swipe.loopControls()->isVisible());
    swipe.row().record("cmd+z");
    EXPECT_TRUE(swipe.loopControls()->isVisible());
    // The same widget is updated in place.
    EXPECT_EQ(page()->row("3-swipe-left"), &swipe);
}

TEST_F(ActionRowWidgetTest, AKeyWithoutANameBeepsAndRecordingGoesOn) {
    ActionRowWidget& tap = row("3-tap");
    root->activateWindow();
    pick(tap, ActionKind::keys);
    // Pause has no name the recorder knows. It beeps and stores nothing, and the recording stays
    // open so that the next key can still be taken. The unchanged beep count at the end shows that
    // Ctrl+P was accepted silently.
    QTest::keyClick(root.get(), Qt::Key_Pause, Qt::ControlModifier);
    EXPECT_EQ(desktop.sound().beepCount(), 1);
    EXPECT_TRUE(tap.row().recorder().recording());
    EXPECT_EQ(stored("3-tap"), std::nullopt);
    QTest::keyClick(root.get(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(stored("3-tap"), (Action{.keys = "ctrl+p"}));
    EXPECT_EQ(desktop.sound().beepCount(), 1);
}

TEST_F(ActionRowWidgetTest, ASummaryIsElidedToTheRowsWidthAtEverySize) {
    // Longer than a row has room for in the window's opening size, short enough for a row of the
    // page's widest (readable) column.
    const std::string command = "rsync --archive --delete ~/Documents/ /media/backup/";
    store->set(Action{.shell = command}, "3-tap");
    settle();
    ActionRowWidget& tap = row("3-tap");
    ElidedLabel* summary = tap.summaryLabel();
    const QString whole = QString::fromStdString("Runs " + command);
    // Qt posts layout requests as events. They are delivered here before anything is measured, or
    // the label could still have its old width.
    auto resizeTo = [&](int width) {
        root->resize(width, 600);
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QApplication::processEvents();
    };
    auto shownWhole = [&] { return summary->text() == whole; };
    // Measures the text as shown, with the label's own font, against the room inside its margins.
    auto fits = [&] {
        return summary->fontMetrics().horizontalAdvance(summary->text()) <= summary->contentsRect().width();
    };

    resizeTo(860);
    EXPECT_FALSE(shownWhole());
    EXPECT_TRUE(summary->text().endsWith(QStringLiteral("\u2026"))) << summary->text().toStdString();
    // Without its last character, the ellipsis, the shown text must be the beginning of the whole
    // one, so it is cut at the end and not in the middle.
    EXPECT_TRUE(whole.startsWith(summary->text().chopped(1)));
    EXPECT_TRUE(fits());
    EXPECT_EQ(summary->toolTip(), whole);

    // Growing again must bring the whole summary back, so the label has to shorten from the full
    // text each time and not from what it last showed.
    resizeTo(1400);
    EXPECT_TRUE(shownWhole()) << summary->text().toStdString();

    resizeTo(700);
    EXPECT_TRUE(summary->text().endsWith(QStringLiteral("\u2026"))) << summary->text().toStdString();
    EXPECT_TRUE(fits());
}

TEST_F(ActionRowWidgetTest, OnALinuxHostThePickerOffersWhatActsThereAndKeysReadInWords) {
    // Comes before the first call to row(), so the window is built with the Linux conventions from
    // the start.
    desktop.systemInfo().setDesktopFamily(platform::DesktopFamily::linuxDesktop);
    store->set(Action{.preset = ActionKind::missionControl}, "3-swipe-up");
    store->set(Action{.keys = "ctrl+opt+left"}, "3-swipe-left");
    auto has = [](ActionRowWidget& widget, ActionKind kind) {
        // The picker keeps each kind as an int in its item data, and findData gives -1 when none
        // matches. The inner cast gets the plain enum value out of ActionKind first.
        return widget.picker()->findData(static_cast<int>(static_cast<ActionKind::Value>(kind))) >= 0;
    };
    ActionRowWidget& up = row("3-swipe-up");
    // The stored Mission Control shows, says why, and cannot be picked anew.
    EXPECT_EQ(up.picker()->currentText(), QStringLiteral("Mission Control"));
    // Compares the full text, since the text on display may be elided to the width of the row.
    EXPECT_EQ(up.summaryLabel()->fullText(), QStringLiteral("Not available on this system"));
    auto* model = qobject_cast<QStandardItemModel*>(up.picker()->model());
    ASSERT_NE(model, nullptr);
    // The stored kind keeps its entry so that the row can show it, but the entry is disabled. A
    // row that does not hold the kind, such as the left swipe below, does not list it at all.
    EXPECT_FALSE(model->item(up.picker()->currentIndex())->isEnabled());
    ActionRowWidget& left = row("3-swipe-left");
    EXPECT_FALSE(has(left, ActionKind::missionControl));
    EXPECT_FALSE(has(left, ActionKind::siriVoice));
    EXPECT_TRUE(has(left, ActionKind::lockScreen));
    EXPECT_EQ(left.summaryLabel()->fullText(), QStringLiteral("Presses Ctrl+Alt+Left"));
    EXPECT_EQ(left.recorder()->mainButton()->text(), QStringLiteral("Ctrl+Alt+Left"));

    // Once something else is picked, Mission Control leaves the picker.
    pick(up, ActionKind::openFinder);
    EXPECT_EQ(stored("3-swipe-up"), (Action{.preset = ActionKind::openFinder}));
    EXPECT_FALSE(has(up, ActionKind::missionControl));
    EXPECT_EQ(up.picker()->currentText(), QStringLiteral("Open Home Folder"));
    pick(up, ActionKind::shell);
    // The example command follows the desktop too: xdg-open is what opens a link on Linux.
    EXPECT_EQ(up.commandField()->placeholderText(), QStringLiteral("xdg-open https://example.org"));
}
