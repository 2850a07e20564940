/*
 * Menu item lists derived from the store or the main menu are rendered into real Qt menus, and the
 * resulting actions are checked by position, text and state. The store setters touch no menu: a
 * change shows once StatusMenu::items derives a new list and the renderer's apply receives it. In
 * the other direction, a triggered action reaches the callback given to the renderer, which
 * records what was chosen. The menu bar instead goes through the static fill, which leaves no
 * renderer to update later.
 */
#include "Quillmont/shell/MainMenu.h"
#include "Quillmont/shell/StatusMenu.h"
#include "Quillmont/shell/qt/QtMenu.h"
#include "support/MenuText.h"
#include "support/QtApplication.h"
#include "support/StoreFixture.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QWidgetAction>

#include <gtest/gtest.h>

namespace corvane {

namespace {

class QtMenuTest : public StoreFixture {
protected:
    // Qt needs an application object before a widget is created, so this has to run ahead of the
    // QMenu and QMenuBar in the test bodies.
    void SetUp() override { ensureQtApplication(); }

    Store store{desktop.services(), pipeline};
};

} // namespace

TEST_F(QtMenuTest, RendersTheStatusMenuAndUpdatesItInPlace) {
    QMenu menu;
    std::vector<MenuItem> chosen;
    QtMenu renderer(&menu, [&](const MenuItem& item) { chosen.push_back(item); });
    renderer.apply(StatusMenu::items(store, {}));

    auto actions = menu.actions();
    // The StatusMenu constants index straight into this list, so a wrong size must stop the test
    // before the lookups below.
    ASSERT_EQ(actions.size(), qsizetype{StatusMenu::count});
    EXPECT_EQ(shownTitle(*actions[StatusMenu::info]), QString::fromUtf8("0 trackpad(s) \u00b7 last: none yet"));
    EXPECT_FALSE(actions[StatusMenu::info]->isEnabled());
    // The hidden item still holds its slot; removing it would shift the positions after it.
    EXPECT_FALSE(actions[StatusMenu::stopShortcutLoop]->isVisible());
    EXPECT_TRUE(actions[StatusMenu::overlay]->isCheckable());
    EXPECT_FALSE(actions[StatusMenu::moveOverlay]->isEnabled());
    EXPECT_TRUE(actions[StatusMenu::pin + 1]->isSeparator());
    EXPECT_EQ(actions[StatusMenu::quit]->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));
    QMenu* layouts = actions[StatusMenu::layouts]->menu();
    ASSERT_NE(layouts, nullptr);
    EXPECT_EQ(shownTitle(*layouts->actions()[3]), QString::fromUtf8("2 \u00d7 2"));

    // A later state updates the same actions.
    QAction* pause = actions[StatusMenu::pauseGestures];
    store.setGesturesPaused(true);
    store.setIsShortcutLoopRunning(true);
    store.setShowTrackpadOverlay(true);
    store.setConfigError("Config & more");
    renderer.apply(StatusMenu::items(store, {}));
    // Comparing pointers catches a rebuild that equal titles would miss; `pause` and `layouts` are
    // also used again below.
    EXPECT_EQ(menu.actions()[StatusMenu::pauseGestures], pause);
    EXPECT_EQ(shownTitle(*pause), QStringLiteral("Resume Gestures"));
    EXPECT_TRUE(menu.actions()[StatusMenu::stopShortcutLoop]->isVisible());
    EXPECT_TRUE(menu.actions()[StatusMenu::overlay]->isChecked());
    EXPECT_TRUE(menu.actions()[StatusMenu::moveOverlay]->isEnabled());
    // Shown literally: "&" is no mnemonic marker.
    EXPECT_EQ(menu.actions()[StatusMenu::info]->text(), QStringLiteral("Config && more"));
    EXPECT_EQ(shownTitle(*menu.actions()[StatusMenu::info]), QStringLiteral("Config & more"));

    // Choosing hands over the item as last derived.
    pause->trigger();
    layouts->actions()[1]->trigger();
    ASSERT_EQ(chosen.size(), 2u);
    EXPECT_EQ(chosen[0].action, MenuAction::toggleGesturePause);
    EXPECT_EQ(chosen[0].title, "Resume Gestures");
    EXPECT_EQ(chosen[1].action, MenuAction::pickLayout);
    EXPECT_EQ(chosen[1].representedObject, "split");
}

TEST_F(QtMenuTest, ALayoutPanelStandsInPlaceOfItsItems) {
    QMenu menu;
    std::vector<MenuItem> chosen;
    QtMenu renderer(&menu, [&](const MenuItem& item) { chosen.push_back(item); });
    renderer.apply(StatusMenu::items(store, {}));
    QMenu* layouts = menu.actions()[StatusMenu::layouts]->menu();
    ASSERT_NE(layouts, nullptr);
    const qsizetype plainCount = layouts->actions().size();

    int panelsMade = 0;
    renderer.setLayoutPanel([&]() -> QWidget* {
        ++panelsMade;
        return new QLabel(QStringLiteral("panel"));
    });
    EXPECT_TRUE(renderer.showsLayoutPanel());
    // Looked up again because switching the panel may replace the submenu, which would leave the
    // earlier pointer stale.
    layouts = menu.actions()[StatusMenu::layouts]->menu();
    ASSERT_NE(layouts, nullptr);
    // Twelve leave and one arrives, hence minus 11: the panel sits at index 0 and the item
    // formerly at index 12 moves to index 1.
    auto actions = layouts->actions();
    // Twelve items (two titles, ten window actions) become one panel.
    ASSERT_EQ(actions.size(), plainCount - 11);
    auto* panel = qobject_cast<QWidgetAction*>(actions[0]);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panelsMade, 1);
    EXPECT_EQ(shownTitle(*actions[1]), QStringLiteral("Quit All Apps"));

    // Updates keep the panel and still reach the items after it.
    store.setLentoraAutoTile(true);
    renderer.apply(StatusMenu::items(store, {.lentoraActive = true}));
    EXPECT_EQ(layouts->actions()[0], panel);
    EXPECT_EQ(panelsMade, 1);
    EXPECT_TRUE(layouts->actions()[1]->isEnabled());
    // The derived list knows nothing of the panel, so action 1 must map to item 12; "quitAll"
    // below shows that the offset was applied.
    layouts->actions()[1]->trigger();
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0].representedObject, "quitAll");

    // Without it the plain items come back.
    renderer.setLayoutPanel({});
    layouts = menu.actions()[StatusMenu::layouts]->menu();
    ASSERT_NE(layouts, nullptr);
    EXPECT_EQ(layouts->actions().size(), plainCount);
    EXPECT_EQ(shownTitle(*layouts->actions()[1]), QStringLiteral("Split"));
}

TEST_F(QtMenuTest, MainMenuBarCarriesItsShortcuts) {
    QMenuBar bar;
    std::vector<MenuAction> chosen;
    // The callback dereferences `action`, so it may run only for items that carry one.
    QtMenu::fill(&bar, MainMenu::items(), [&](const MenuItem& item) { chosen.push_back(*item.action); });
    auto top = bar.actions();
    ASSERT_EQ(top.size(), 2);
    EXPECT_EQ(shownTitle(*top[0]), QStringLiteral("Corvane"));
    auto edit = top[1]->menu()->actions();
    ASSERT_EQ(edit.size(), 7);
    EXPECT_EQ(edit[0]->shortcut(), QKeySequence(QStringLiteral("Ctrl+Z")));
    EXPECT_EQ(edit[1]->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+Z")));
    EXPECT_EQ(top[0]->menu()->actions()[0]->shortcut(), QKeySequence(QStringLiteral("Ctrl+,")));
    edit[6]->trigger();
    EXPECT_EQ(chosen, std::vector<MenuAction>{MenuAction::performClose});
}

TEST_F(QtMenuTest, EveryMenuOfTheMenuBarHasAccessKeysOfItsOwn) {
    QMenuBar bar;
    QtMenu::fill(&bar, MainMenu::items(), [](const MenuItem&) {});
    auto keysOf = [](const QList<QAction*>& level) {
        QStringList keys;
        for (QAction* action : level) {
            if (action->isSeparator()) continue;
            const QKeySequence key = QKeySequence::mnemonic(action->text());
            // The check for an empty key is needed besides the count: a single item without a key
            // adds one distinct empty string, and the totals would still agree.
            EXPECT_FALSE(key.isEmpty()) << action->text().toStdString();
            keys << key.toString();
        }
        // Shared keys lower the result: Alt+F, Alt+E, Alt+F gives 2 for three items, and the
        // caller's comparison fails.
        keys.removeDuplicates();
        return keys.size();
    };
    EXPECT_EQ(keysOf(bar.actions()), bar.actions().size());
    for (QAction* top : bar.actions()) {
        int items = 0;
        for (QAction* action : top->menu()->actions()) items += !action->isSeparator();
        // Keys are compared within one menu, so two menus may use the same letter.
        EXPECT_EQ(keysOf(top->menu()->actions()), items) << top->text().toStdString();
    }
}

} // namespace corvane
