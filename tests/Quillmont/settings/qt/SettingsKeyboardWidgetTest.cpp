/*
 * Sends key presses to the settings window and follows the focus from the search field to the
 * results, the sidebar and the controls of a page. showActive() has to come first, because a
 * widget has the keyboard focus only in the active window. Many keys go to
 * QApplication::focusWidget() rather than to a fixed widget, so a step depends on where the one
 * before left the focus.
 */
#include "Quillmont/settings/qt/SearchResultsWidget.h"
#include "SettingsWidgetFixture.h"

#include <QLineEdit>
#include <QListWidget>
#include <QScrollArea>
#include <QTest>

using namespace corvane;

namespace {

// The settings window driven from the keyboard alone, as the active window.
class SettingsKeyboardWidgetTest : public SettingsWidgetFixture {
protected:
    void showActive() {
        showRoot();
        QApplication::setActiveWindow(root.get());
        root->activateWindow();
        // Delivers the pending activation events before a test sets or checks the focus.
        QApplication::processEvents();
    }

    SearchResultsWidget* results() const { return dynamic_cast<SearchResultsWidget*>(root->detailPage()); }

    // The page the sidebar has selected.
    QString selectedPage() const {
        auto selected = root->sidebar()->selectedItems();
        // Empty unless exactly one page is selected, so a comparison with a page's name also fails
        // on none or several.
        return selected.size() == 1 ? selected.front()->text() : QString();
    }
};

} // namespace

TEST_F(SettingsKeyboardWidgetTest, CtrlFGoesToTheSearchFieldFromAnywhereInTheWindow) {
    showActive();
    // Starts from a picker inside a page, as the shortcut has to work from deep in the window and
    // not just beside the field.
    page()->row("3-swipe-left")->picker()->setFocus();
    ASSERT_FALSE(root->searchField()->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(root->searchField()->hasFocus());
}

TEST_F(SettingsKeyboardWidgetTest, DownEntersTheResultsReturnOpensOneAndEscapeLeavesTheSearch) {
    // Both gestures carry the same action, so "close" finds two results, and the list can be
    // walked from one to the other.
    store->set(Action{.preset = ActionKind::closeWindow}, "2-swipe-down");
    store->set(Action{.preset = ActionKind::closeWindow}, "4-tap");
    showActive();
    root->searchField()->setFocus();
    QTest::keyClicks(root->searchField(), QStringLiteral("close"));
    ASSERT_NE(results(), nullptr);
    ASSERT_EQ(results()->gestureButtons().size(), 2u);

    // Down moves into the results and along them; Up from the first goes back to the field.
    QTest::keyClick(root->searchField(), Qt::Key_Down);
    QAbstractButton* first = results()->gestureButtons()[0];
    EXPECT_TRUE(first->hasFocus());
    QTest::keyClick(first, Qt::Key_Down);
    EXPECT_TRUE(results()->gestureButtons()[1]->hasFocus());
    // The first Up goes from the second result to the first, the next one from there to the field.
    QTest::keyClick(results()->gestureButtons()[1], Qt::Key_Up);
    QTest::keyClick(first, Qt::Key_Up);
    EXPECT_TRUE(root->searchField()->hasFocus());

    // Escape from a result clears the search and comes back to the field.
    QTest::keyClick(root->searchField(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(root->searchField()->text(), QString());
    // The results page is gone once the search is cleared, so first must not be used below; the
    // next search is reached through the focus instead.
    EXPECT_EQ(results(), nullptr);
    EXPECT_TRUE(root->searchField()->hasFocus());

    // Return opens the result under the focus.
    QTest::keyClicks(root->searchField(), QStringLiteral("close"));
    QTest::keyClick(root->searchField(), Qt::Key_Down);
    // The second Down moves on from the first result to the second, the 4-tap, which is why the
    // page opened has four fingers.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    settle();
    EXPECT_EQ(root->searchField()->text(), QString());
    ASSERT_NE(page(), nullptr);
    EXPECT_EQ(page()->fingers(), 4);
    EXPECT_EQ(page()->highlighted(), "4-tap");

    // Escape in the field with text clears it there.
    QTest::keyClicks(root->searchField(), QStringLiteral("close"));
    QTest::keyClick(root->searchField(), Qt::Key_Escape);
    EXPECT_EQ(root->searchField()->text(), QString());
    EXPECT_TRUE(root->searchField()->hasFocus());
}

TEST_F(SettingsKeyboardWidgetTest, TheResultUnderTheKeyboardShowsAFocusMark) {
    store->set(Action{.preset = ActionKind::closeWindow}, "2-swipe-down");
    showActive();
    QTest::keyClicks(root->searchField(), QStringLiteral("window"));
    ASSERT_NE(results(), nullptr);
    ASSERT_FALSE(results()->settingsButtons().empty());
    ASSERT_FALSE(results()->gestureButtons().empty());
    // One button of each kind, as settings and gestures have separate lists of buttons.
    for (QAbstractButton* button : {results()->settingsButtons().front(), results()->gestureButtons().front()}) {
        // Takes the focus away from the button, so that the plain picture is drawn without the
        // mark.
        root->searchField()->setFocus();
        QApplication::processEvents();
        const QImage plain = button->grab().toImage();
        // Gives the reason Tab would give, as a style may draw its mark only for focus that came
        // from the keyboard.
        button->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        ASSERT_TRUE(button->hasFocus());
        EXPECT_NE(button->grab().toImage(), plain) << button->text().toStdString();
    }
}

TEST_F(SettingsKeyboardWidgetTest, HomeAndEndInTheSidebarGoToTheFirstAndLastPage) {
    showActive();
    root->sidebar()->setFocus();
    // End comes first, so that Home afterwards has a selection to move.
    QTest::keyClick(root->sidebar(), Qt::Key_End);
    EXPECT_EQ(selectedPage(), QStringLiteral("Freeze Window"));
    QTest::keyClick(root->sidebar(), Qt::Key_Home);
    EXPECT_EQ(selectedPage(), QStringLiteral("1 Finger"));
    ASSERT_NE(page(), nullptr);
    EXPECT_EQ(page()->fingers(), 1);
}

TEST_F(SettingsKeyboardWidgetTest, TabNeverStopsOnTheAreaAroundAPagesControls) {
    showActive();
    for (const Page& shown : {Page::fingerCount(3), Page::of(Page::Kind::general)}) {
        root->model().setPage(shown);
        root->searchField()->setFocus();
        bool reachedThePage = false;
        // Forty steps have to be enough to get from the field into the page; reachedThePage below
        // proves that they were, since otherwise the check on scroll areas would say nothing about
        // the page.
        for (int step = 0; step < 40; ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr);
            // A QScrollArea accepts Tab focus by default, so a page has to turn that off or the
            // user lands on a stop with nothing to operate.
            EXPECT_EQ(qobject_cast<QScrollArea*>(focus), nullptr) << focus->metaObject()->className();
            reachedThePage = reachedThePage || root->detailPage()->isAncestorOf(focus);
        }
        EXPECT_TRUE(reachedThePage);
        // Typing a search from there shows the results, which are no tab stop around them either.
        QTest::keyClicks(root->searchField(), QStringLiteral("swipe"));
        EXPECT_EQ(results()->focusPolicy(), Qt::NoFocus);
        // Ends the search before the next page of the loop is shown.
        root->searchField()->clear();
    }
}
