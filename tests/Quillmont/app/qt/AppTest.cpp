/*
 * Runs the assembled application on a real Qt event loop over simulated services and checks what
 * reaches its windows, menus and store. The fixture builds one set of services and parts for each
 * test and makeApp hands them to an App, so a test can act through the interface and read the
 * result from the store, or act on the parts and look at the widgets. Tests that read the settings
 * window or the status menu call launch first; the one about the window manager's windows needs
 * only a constructed App.
 */
#include "Quillmont/actions/Store.h"
#include "Quillmont/app/qt/App.h"
#include "Quillmont/input/GestureInput.h"
#include "Quillmont/input/SnapListener.h"
#include "Quillmont/settings/ActionRow.h"
#include "Quillmont/settings/SnapActionsPage.h"
#include "Quillmont/settings/qt/ActionRowWidget.h"
#include "Quillmont/settings/qt/GesturesPageWidget.h"
#include "Quillmont/settings/qt/SettingsRootWidget.h"
#include "Quillmont/settings/qt/ShortcutRecorderWidget.h"
#include "Quillmont/settings/qt/SnapActionsPageWidget.h"
#include "Quillmont/shell/AppComposition.h"
#include "Quillmont/shell/AppCore.h"
#include "Quillmont/shell/LiveAppParts.h"
#include "Quillmont/shell/StatusMenu.h"
#include "Quillmont/shell/qt/QtAppView.h"
#include "Quillmont/windows/Hotkeys.h"
#include "Quillmont/windows/LentoraIntegration.h"
#include "Quillmont/windows/QuitAllWindow.h"
#include "Quillmont/windows/WindowManager.h"
#include "Quillmont/windows/interaction/PinButton.h"
#include "Quillmont/windows/interaction/PinOnTop.h"
#include "Quillmont/windows/qt/LayoutPanel.h"
#include "Quillmont/windows/qt/QtPinButtonPanel.h"
#include "platform/host/HostServices.h"
#include "platform/sim/TemporaryFolder.h"
#include "support/MenuText.h"
#include "support/QtApplication.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWidgetAction>

#include <gtest/gtest.h>

namespace corvane {

namespace {

// The whole application on this machine's Qt event loop, with the simulated desktop for every
// service only macOS has, in a home folder of its own.
class AppTest : public testing::Test {
protected:
    // Runs after the fixture's members are constructed but before the test body, so the
    // QApplication is in place before makeApp leads to any widget.
    void SetUp() override { ensureQtApplication(); }

    // The context comes from parts, so the App works on the same store and window manager that the
    // fixture's references point to. The result is not launched yet. A test keeps it in a local
    // variable, so it is destroyed before the parts it uses.
    std::unique_ptr<App> makeApp(std::vector<std::string> arguments) {
        return std::make_unique<App>(parts.context(std::move(arguments)));
    }

    // The order of these members matters, because each is built from the one before: the folder
    // gives host its path, host gives the services, the services build parts, and the references
    // point into parts. Destruction runs backwards, so the folder outlasts everything that may
    // still use it.
    platform::sim::TemporaryFolder home;
    platform::host::HostServices host{home.path()};
    platform::Services services = host.services();
    // The program's parts as the corvane program builds them.
    AppComposition parts{services};
    Store& store = parts.store();
    PinOnTop& pinOnTop = parts.pinOnTop();
    WindowManager& windowManager = parts.windowManager();
};

// The menu command with this shortcut.
QAction* menuCommand(QMenuBar* bar, const QKeySequence& shortcut) {
    // Looks only at the direct entries of each top-level menu, not into nested submenus. A
    // top-level entry without a menu is skipped. The null result lets the caller's assertion
    // report a command that is not there.
    for (QAction* top : bar->actions()) {
        if (!top->menu()) continue;
        for (QAction* action : top->menu()->actions()) {
            if (action->shortcut() == shortcut) return action;
        }
    }
    return nullptr;
}

} // namespace

TEST_F(AppTest, StartsOpensTheSettingsHostAndQuitsCleanly) {
    auto app = makeApp({"corvane", "--settings"});
    bool ran = false;
    // A zero timer fires once exec is running, so launch happens inside the event loop and quit
    // has a loop to end. An assertion that fails in the lambda returns from the lambda alone,
    // which is why ran is set at its end and checked separately.
    QTimer::singleShot(0, app.get(), [&] {
        app->launch();
        // Closing the settings window leaves the application running; the next opening shows
        // the same window.
        QMainWindow* window = app->view().settingsWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isVisible());
        window->close();
        app->core().openSettings();
        EXPECT_EQ(app->view().settingsWindow(), window);
        EXPECT_TRUE(window->isVisible());
        ran = true;
        QCoreApplication::quit();
    });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    ASSERT_TRUE(ran);

    QMainWindow* window = app->view().settingsWindow();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Corvane"));
    EXPECT_EQ(window->centralWidget()->objectName(), QStringLiteral("CorvaneSettingsRoot"));
    EXPECT_GE(window->width(), QtAppView::settingsMinimumWidth);
    // The main menu shows in the settings window.
    ASSERT_NE(window->menuBar(), nullptr);
    EXPECT_EQ(window->menuBar()->actions().size(), 2);
    // The status menu was built from the store.
    ASSERT_NE(app->view().statusMenu(), nullptr);
    EXPECT_EQ(app->view().statusMenu()->actions().size(), qsizetype{StatusMenu::count});
    // This machine offers no system-wide hot keys, and the status says so.
    EXPECT_EQ(store.lentoraStatus(),
              "Unavailable shortcuts: Split, Stacked, 2 \u00d7 2, 2 \u00d7 3, Left, Right, Top, Bottom, Top Left, "
              "Top Right, Bottom Left, Bottom Right, Maximize, Full Screen, Center, Restore, Freeze Window, "
              "Quit All Apps");
    // The shutdown ran: the built-in window manager is off.
    EXPECT_FALSE(windowManager.isActive());
    // This machine has no sound classifier: nothing listens for finger snaps.
    EXPECT_EQ(app->parts().snapListener(), nullptr);
}

TEST_F(AppTest, WithoutTheFlagTheSettingsWindowWaitsForTheUser) {
    auto app = makeApp({"corvane"});
    app->launch();
    EXPECT_EQ(app->view().settingsWindow(), nullptr);
    // Choosing "Settings…" in the status menu opens it.
    app->view().statusMenu()->actions()[StatusMenu::settings]->trigger();
    ASSERT_NE(app->view().settingsWindow(), nullptr);
    EXPECT_TRUE(app->view().settingsWindow()->isVisible());
    // A minimized window comes back.
    app->view().settingsWindow()->showMinimized();
    app->core().applicationShouldHandleReopen();
    EXPECT_FALSE(app->view().settingsWindow()->isMinimized());
}

TEST_F(AppTest, StatusMenuCommandsReachTheStoreAndEditActionsTheFocusedField) {
    auto app = makeApp({"corvane", "--settings"});
    app->launch();
    app->view().statusMenu()->actions()[StatusMenu::demo]->trigger();
    EXPECT_TRUE(store.showDemoOverlay());
    // The store has the new value as soon as the command is triggered, but the menu is given a
    // turn of the event loop before its check mark is read.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(app->view().statusMenu()->actions()[StatusMenu::demo]->isChecked());

    // The central widget becomes the field's parent and owns it, so the test does not delete it.
    auto* field = new QLineEdit(QStringLiteral("hello"), app->view().settingsWindow()->centralWidget());
    field->show();
    field->setFocus();
    // performEditAction is called without naming a widget, so the field has to be the
    // application's focus widget for the command to reach it. Focus set inside an inactive window
    // does not count as that, hence the activation.
    QApplication::setActiveWindow(app->view().settingsWindow());
    field->selectAll();
    EXPECT_TRUE(field->hasSelectedText());
    ASSERT_EQ(QApplication::focusWidget(), field);
    // With all of "hello" selected, cutting leaves an empty field, and undo then brings the text
    // back through the field's own history.
    QtAppView::performEditAction(MenuAction::cut);
    EXPECT_EQ(field->text(), QString());
    QtAppView::performEditAction(MenuAction::undo);
    EXPECT_EQ(field->text(), QStringLiteral("hello"));
}

TEST_F(AppTest, TheWindowManagersWindowsShowOnQtWhileTheAppLives) {
    // Counts only visible windows, because a hidden widget can still be among the top-level ones.
    auto quitAllWindows = [] {
        int count = 0;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->windowTitle() == QStringLiteral("Quit All") && widget->isVisible()) ++count;
        }
        return count;
    };
    auto app = makeApp({"corvane"});
    platform::RunningApplication notes;
    notes.processIdentifier = 4242;
    notes.name = "Notes";
    windowManager.quitAllWindow().show({notes});
    EXPECT_EQ(quitAllWindows(), 1);
    EXPECT_NE(dynamic_cast<QtPinButtonPanel*>(&pinOnTop.pinButton().view()), nullptr);

    // Only the App goes; the window manager and the pin button live on in parts. They must let go
    // of their Qt windows at this point. view() returns a reference, so the pin button still has a
    // view afterwards, just not a Qt one, and the cast gives null.
    app.reset();
    EXPECT_EQ(quitAllWindows(), 0);
    EXPECT_EQ(dynamic_cast<QtPinButtonPanel*>(&pinOnTop.pinButton().view()), nullptr);
}

TEST_F(AppTest, TheStatusMenuHoldsTheLayoutPanelWhereTheTrayDrawsAQtMenu) {
    auto app = makeApp({"corvane"});
    app->launch();
    QMenu* status = app->view().statusMenu();
    ASSERT_NE(status, nullptr);
    // A tray that hands its menu to the desktop over D-Bus gets the plain items instead.
    const bool holds = status->platformMenu() == nullptr;
    EXPECT_EQ(app->view().showsLayoutPanel(), holds);
    QMenu* layouts = status->actions()[StatusMenu::layouts]->menu();
    ASSERT_NE(layouts, nullptr);
    // The cast gives null for a plain action, so one lookup serves both branches: a widget action
    // holding the panel, or an ordinary item with a title.
    auto* first = qobject_cast<QWidgetAction*>(layouts->actions()[0]);
    if (holds) {
        ASSERT_NE(first, nullptr);
        EXPECT_NE(dynamic_cast<LayoutPanel*>(first->defaultWidget()), nullptr);
    } else {
        EXPECT_EQ(first, nullptr);
        EXPECT_EQ(shownTitle(*layouts->actions()[0]), QStringLiteral("Arrange windows"));
    }
}

TEST_F(AppTest, ARecordedCtrlWOrQInTheSettingsWindowNeitherClosesItNorQuits) {
    auto app = makeApp({"corvane", "--settings"});
    app->launch();
    QMainWindow* window = app->view().settingsWindow();
    ASSERT_NE(window, nullptr);
    auto* root = dynamic_cast<corvane::SettingsRootWidget*>(window->centralWidget());
    ASSERT_NE(root, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QAction* quit = menuCommand(window->menuBar(), QKeySequence(QStringLiteral("Ctrl+Q")));
    QAction* close = menuCommand(window->menuBar(), QKeySequence(QStringLiteral("Ctrl+W")));
    ASSERT_NE(quit, nullptr);
    ASSERT_NE(close, nullptr);
    // The spies count each activation of the commands and are attached before the first key is
    // sent, so a single leaked shortcut would show in the counts at the end.
    QSignalSpy quitSpy(quit, &QAction::triggered);
    QSignalSpy closeSpy(close, &QAction::triggered);

    auto* page = dynamic_cast<corvane::GesturesPageWidget*>(root->detailPage());
    ASSERT_NE(page, nullptr);
    // Each round clicks the recorder to start recording, then sends the key to the window rather
    // than to the recorder, the way a menu shortcut would arrive. For "3-swipe-left", Ctrl+Q must
    // end up in the store as "ctrl+q" while the Quit command stays silent.
    for (auto [gesture, key, text] :
         {std::tuple{"3-swipe-left", Qt::Key_Q, "ctrl+q"}, std::tuple{"3-swipe-right", Qt::Key_W, "ctrl+w"}}) {
        corvane::ActionRowWidget* row = page->row(gesture);
        ASSERT_NE(row, nullptr);
        // The first launch's file gives both swipes a shortcut: their recorders show it.
        ASSERT_TRUE(row->recorder()->isVisible());
        QTest::mouseClick(row->recorder()->mainButton(), Qt::LeftButton);
        ASSERT_TRUE(row->row().recorder().recording());
        QTest::keyClick(window, key, Qt::ControlModifier);
        auto stored = store.actions().find(gesture);
        ASSERT_NE(stored, store.actions().end());
        EXPECT_EQ(stored->second.keys, text);
    }
    EXPECT_EQ(quitSpy.count(), 0);
    EXPECT_EQ(closeSpy.count(), 0);
    EXPECT_TRUE(window->isVisible());

    // Not recording, the same key closes the window: the shortcut really is there.
    QTest::keyClick(window, Qt::Key_W, Qt::ControlModifier);
    // This also shows that the second recording ended with its own key: a recorder still listening
    // would have taken this Ctrl+W as well, and the count would stay at 0.
    EXPECT_EQ(closeSpy.count(), 1);
}

TEST_F(AppTest, WithoutASoundClassifierFingerSnapsSayTheyAreNotAvailableAndTheSwitchKeepsItsValue) {
    // Set before the App is made, so the page first appears with the setting already on. The
    // switch must then be checked yet disabled, and the stored value must not be reset just
    // because listening is impossible.
    store.setListenForSnaps(true);
    auto app = makeApp({"corvane", "--settings"});
    app->launch();
    QMainWindow* window = app->view().settingsWindow();
    ASSERT_NE(window, nullptr);
    auto* root = dynamic_cast<SettingsRootWidget*>(window->centralWidget());
    ASSERT_NE(root, nullptr);
    // The page is chosen through the model, and detailPage is expected to return the new page's
    // widget straight away, without a turn of the event loop.
    root->model().setPage(Page::of(Page::Kind::snaps));
    auto* snaps = dynamic_cast<SnapActionsPageWidget*>(root->detailPage());
    ASSERT_NE(snaps, nullptr);
    EXPECT_EQ(snaps->noteLabel()->text().toStdString(), SnapActionsPage::unavailableNote);
    EXPECT_TRUE(snaps->listenToggle()->isChecked());
    EXPECT_FALSE(snaps->listenToggle()->isEnabled());
    EXPECT_TRUE(store.listenForSnaps());
    EXPECT_EQ(app->parts().snapListener(), nullptr);
}

} // namespace corvane
