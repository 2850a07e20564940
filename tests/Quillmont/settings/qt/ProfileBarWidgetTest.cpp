/*
 * Tests the bar above the finger pages where the user picks an app's profile, adds one, and links,
 * copies or pastes its gestures. The profile chosen in the bar goes into the model, which decides
 * what page is shown and under which key a new action is stored. Assignments in the store in turn
 * decide which profiles the picker lists and which buttons can be used. The last test leaves the
 * data aside and checks how the bar wraps when the window gets narrow.
 */
#include "Quillmont/settings/qt/ProfileBarWidget.h"
#include "Quillmont/settings/qt/ShortcutRecorderWidget.h"
#include "Quillmont/shell/qt/QtAppView.h"
#include "SettingsWidgetFixture.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace corvane;

namespace {

class ProfileBarWidgetTest : public SettingsWidgetFixture {
protected:
    // The bar belongs to the root widget, so the window has to be shown before this is called.
    ProfileBarWidget& bar() { return *root->profileBar(); }

    QStringList pickerItems() {
        QStringList items;
        for (int i = 0; i < bar().picker()->count(); ++i) items << bar().picker()->itemText(i);
        return items;
    }
};

} // namespace

TEST_F(ProfileBarWidgetTest, AddAnAppAssignAShortcutOnItsThreeFingerPageAndFindItInTheFile) {
    // Installing the application is what gives the profile the name Safari in the picker. In the
    // next test it is not installed, and the picker falls back to the bundle ID.
    desktop.installApplication("/Applications/Safari.app", "com.apple.Safari");
    showRoot();
    root->activateWindow();
    ASSERT_TRUE(bar().isVisible());
    EXPECT_EQ(pickerItems(), QStringList{QStringLiteral("Default for All Apps")});
    EXPECT_FALSE(bar().useGlobalButton()->isVisible());

    QTest::mouseClick(bar().addButton(), Qt::LeftButton);
    // The button only puts a request to the chooser. The profile is added and selected once the
    // answer below arrives.
    ASSERT_EQ(chooser.requests.size(), 1u);
    chooser.answer(ApplicationChooser::Choice{"/Applications/Safari.app", std::nullopt});
    settle();
    EXPECT_EQ(pickerItems(), (QStringList{QStringLiteral("Default for All Apps"), QStringLiteral("Safari")}));
    EXPECT_EQ(bar().picker()->currentText(), QStringLiteral("Safari"));
    ASSERT_NE(page(), nullptr);
    EXPECT_EQ(page()->bundleID(), "com.apple.Safari");
    // The badge counts the selected profile's own actions. It is 0 for the new profile and becomes
    // 1 after the shortcut is recorded.
    EXPECT_EQ(root->badge(Page::fingerCount(3)), QStringLiteral("0"));

    ActionRowWidget* swipe = page()->row("3-swipe-left");
    ASSERT_NE(swipe, nullptr);
    pick(*swipe, ActionKind::keys);
    ASSERT_NE(swipe->recorder(), nullptr);
    // The key goes to the window and not to the recorder, so the recorder has to receive it from
    // there while it is recording.
    QTest::keyClick(root.get(), Qt::Key_W, Qt::ControlModifier);
    settle();

    const std::string file = contents(store->configURL());
    // Matches the file's exact layout, line break and indentation included, so a change in how the
    // file is written fails here too.
    EXPECT_NE(file.find("\"app-gesture:com.apple.Safari:3-swipe-left\": {\n    \"keys\": \"ctrl+w\""),
              std::string::npos)
        << file;
    // The added profile has an empty entry of its own, next to the entry for its gesture.
    EXPECT_NE(file.find("\"app-profile:com.apple.Safari\": {}"), std::string::npos) << file;
    EXPECT_EQ(stored("3-swipe-left"), std::nullopt); // the global assignment is untouched
    EXPECT_EQ(root->badge(Page::fingerCount(3)), QStringLiteral("1"));
    EXPECT_TRUE(bar().copyButton()->isEnabled());
}

TEST_F(ProfileBarWidgetTest, TheButtonsFollowTheAssignmentsAndShowTheirMessages) {
    // Safari is listed below because of its one gesture, without a profile entry. Chrome has no
    // gestures and is listed because of its empty profile entry.
    store->set(Action{.keys = "cmd+["}, "3-swipe-left");
    store->set(Action{.keys = "cmd+w"}, "app-gesture:com.apple.Safari:3-tap");
    store->set(Action{}, "app-profile:com.google.Chrome");
    showRoot();
    EXPECT_EQ(pickerItems(), (QStringList{QStringLiteral("Default for All Apps"), QStringLiteral("com.apple.Safari"),
                                          QStringLiteral("com.google.Chrome")}));
    EXPECT_FALSE(bar().copyButton()->isEnabled());
    EXPECT_FALSE(bar().pasteButton()->isEnabled());
    EXPECT_FALSE(bar().messageLabel()->isVisible());
    EXPECT_EQ(bar().useGlobalButton()->toolTip(), QStringLiteral("Link unassigned gestures to their global actions"));

    // Choosing in the picker selects the profile and replaces the page.
    bar().picker()->setCurrentIndex(1);
    // Setting the index from code does not emit activated, so the signal a user's choice would
    // give is emitted by hand.
    Q_EMIT bar().picker()->activated(1);
    EXPECT_EQ(root->model().profile(), "com.apple.Safari");
    EXPECT_EQ(page()->bundleID(), "com.apple.Safari");
    EXPECT_TRUE(bar().useGlobalButton()->isVisible());
    ASSERT_TRUE(bar().useGlobalButton()->isEnabled());

    bar().useGlobalButton()->click();
    settle();
    EXPECT_TRUE(bar().messageLabel()->isVisible());
    // The one gesture linked is 3-swipe-left, which has a global action but none for Safari. 3-tap
    // already has its own action and is left alone. Nothing remains to link, so the button locks.
    EXPECT_EQ(bar().messageLabel()->text(), QStringLiteral("Linked 1 gestures to global actions."));
    EXPECT_EQ(bar().messageLabel()->textFormat(), Qt::PlainText);
    EXPECT_FALSE(bar().useGlobalButton()->isEnabled());

    bar().copyButton()->click();
    // The two overrides are Safari's own 3-tap and the link just made for 3-swipe-left.
    EXPECT_EQ(bar().messageLabel()->text(), QStringLiteral("Copied 2 gesture overrides from com.apple.Safari."));
    // Pasting into the profile the gestures were copied from is not offered. Selecting Chrome
    // unlocks the button.
    EXPECT_FALSE(bar().pasteButton()->isEnabled());
    root->model().setProfile("com.google.Chrome");
    ASSERT_TRUE(bar().pasteButton()->isEnabled());
    bar().pasteButton()->click();
    settle();
    EXPECT_EQ(bar().messageLabel()->text(), QStringLiteral("Pasted 2 gesture overrides into com.google.Chrome."));
    EXPECT_EQ(stored("app-gesture:com.google.Chrome:3-tap"), (Action{.keys = "cmd+w"}));
    EXPECT_TRUE(bar().copyButton()->isEnabled());

    // The bar belongs to the finger pages only; the message stays across pages.
    root->model().setPage(Page::of(Page::Kind::general));
    EXPECT_FALSE(bar().isVisible());
    root->model().setPage(Page::fingerCount(2));
    EXPECT_TRUE(bar().isVisible());
    EXPECT_EQ(bar().messageLabel()->text(), QStringLiteral("Pasted 2 gesture overrides into com.google.Chrome."));
}

TEST_F(ProfileBarWidgetTest, TooNarrowForOneRowTheCommandsMoveBelowThePicker) {
    showRoot();
    root->model().setChosenApp("firefox", "Firefox");
    // Selecting a profile makes the button for global actions visible. It is hidden for the
    // default profile, and the check for whole buttons below needs all four.
    root->model().setProfile("firefox");
    auto resizeTo = [&](int width) {
        root->resize(width, 600);
        // Delivers the pending layout requests first, so that the new arrangement is worked out
        // before the other events are handled and the sizes are read.
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QApplication::processEvents();
    };
    // Every button shows whole, inside the bar.
    auto buttonsWhole = [&] {
        for (QPushButton* button :
             {bar().addButton(), bar().useGlobalButton(), bar().copyButton(), bar().pasteButton()}) {
            // Each button's place is translated into the bar's coordinates. A button narrower than
            // its size hint would have its text cut, so that counts as not whole, even inside the
            // bar.
            const QRect place(button->mapTo(&bar(), QPoint(0, 0)), button->size());
            if (!button->isVisible() || !bar().rect().contains(place) || button->width() < button->sizeHint().width())
                return false;
        }
        return true;
    };
    resizeTo(860);
    EXPECT_FALSE(bar().commandsWrapped());
    EXPECT_TRUE(buttonsWhole());
    // The settings window can still be narrowed to its minimum width.
    EXPECT_LE(root->minimumSizeHint().width(), QtAppView::settingsMinimumWidth);
    resizeTo(QtAppView::settingsMinimumWidth);
    // Qt would keep the window wider if its contents demanded more, so this confirms that the
    // narrow width was really reached.
    EXPECT_EQ(root->width(), QtAppView::settingsMinimumWidth);
    EXPECT_TRUE(bar().commandsWrapped());
    EXPECT_TRUE(buttonsWhole());
    // A larger y means further down, so the commands now sit below the picker.
    EXPECT_GT(bar().copyButton()->mapTo(&bar(), QPoint(0, 0)).y(), bar().picker()->mapTo(&bar(), QPoint(0, 0)).y());
    // Widening the window again has to bring the commands back to one row, so the wrapping is not
    // a one-way change.
    resizeTo(860);
    EXPECT_FALSE(bar().commandsWrapped());
}
