/*
 * Types into the settings window's search field and checks the results that take the place of the
 * detail page: the header's wording, the buttons and where a click on one leads. A test shows the
 * window first, types, and only then asks for results(), which has something to return once the
 * search is under way. Opening a result empties the field and moves the model to another page, so
 * later checks go through page() or the model instead.
 */
#include "Quillmont/settings/qt/ProfileBarWidget.h"
#include "Quillmont/settings/qt/SearchResultsWidget.h"
#include "SettingsWidgetFixture.h"

#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

using namespace corvane;

namespace {

class SearchResultsWidgetTest : public SettingsWidgetFixture {
protected:
    // Looked up afresh on each call, since the detail page changes as the search starts and ends.
    // Null while the detail page is of another type.
    SearchResultsWidget* results() { return dynamic_cast<SearchResultsWidget*>(root->detailPage()); }
};

} // namespace

TEST_F(SearchResultsWidgetTest, EveryKeystrokeUpdatesTheListAndItsHeader) {
    store->set(Action{.shell = "open -a Terminal"}, "3-tap");
    store->set(Action{.shell = "open -a Notes"}, "2-tap");
    showRoot();
    QTest::keyClicks(root->searchField(), QStringLiteral("open"));
    ASSERT_NE(results(), nullptr);
    EXPECT_EQ(results()->gesturesHeaderLabel()->text(), QStringLiteral("2 Gestures"));
    EXPECT_EQ(results()->gestureButtons().size(), 2u);
    EXPECT_FALSE(results()->showsSettings());
    // The 3-tap was stored first, yet the 2-tap heads the list: results do not come in the order
    // of storing.
    EXPECT_EQ(results()->gestureButtons()[0]->toolTip(), QStringLiteral("Open in 2-Finger Gestures"));

    // The field now holds "open term", which finds "open -a Terminal" although the two words are
    // apart there and the case differs.
    QTest::keyClicks(root->searchField(), QStringLiteral(" term"));
    EXPECT_EQ(results()->gesturesHeaderLabel()->text(), QStringLiteral("1 Gesture"));
    QTest::keyClicks(root->searchField(), QStringLiteral("x"));
    EXPECT_EQ(results()->gesturesHeaderLabel()->text(), QStringLiteral("No gestures match \u201Copen termx\u201D"));
    // The header quotes what the user typed; as plain text, markup in a search shows as
    // characters.
    EXPECT_EQ(results()->gesturesHeaderLabel()->textFormat(), Qt::PlainText);
    EXPECT_TRUE(results()->gestureButtons().empty());

    // The list follows the store too.
    root->searchField()->setText(QStringLiteral("notes"));
    EXPECT_EQ(results()->gestureButtons().size(), 1u);
    // The field stays untouched here, so the second button can come only from the change in the
    // store.
    store->set(Action{.shell = "open -a Notes"}, "4-tap");
    settle();
    EXPECT_EQ(results()->gestureButtons().size(), 2u);
}

TEST_F(SearchResultsWidgetTest, OpeningAGestureShowsItsPageAndHighlightsItsRowInTheMiddle) {
    showRoot();
    QTest::keyClicks(root->searchField(), QStringLiteral("circle counterclockwise"));
    ASSERT_NE(results(), nullptr);
    ASSERT_EQ(results()->gestureButtons().size(), 1u);
    QTest::mouseClick(results()->gestureButtons()[0], Qt::LeftButton);

    EXPECT_EQ(root->searchField()->text(), QString());
    ASSERT_NE(page(), nullptr);
    EXPECT_EQ(page()->fingers(), 1);
    EXPECT_EQ(root->model().page(), Page::fingerCount(1));
    QApplication::processEvents();
    settle();
    EXPECT_EQ(page()->highlighted(), "1-circle-counterclockwise");
    ActionRowWidget* row = page()->row("1-circle-counterclockwise");
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->highlighted());
    // The row sits in the middle of the visible part of the page.
    const int middle = row->mapTo(page()->viewport(), row->rect().center()).y();
    EXPECT_NEAR(middle, page()->viewport()->height() / 2, 2);
    // Shows that the page really scrolled, and the row was not in the middle to begin with.
    EXPECT_GT(page()->verticalScrollBar()->value(), 0);

    // The highlight lasts 1.5 on the simulated scheduler: still there at 1.4, gone after another
    // 0.1. Nothing waits in real time.
    desktop.scheduler().advance(1.4);
    EXPECT_EQ(page()->highlighted(), "1-circle-counterclockwise");
    desktop.scheduler().advance(0.1);
    EXPECT_EQ(page()->highlighted(), std::nullopt);
    EXPECT_FALSE(row->autoFillBackground());
}

TEST_F(SearchResultsWidgetTest, OpeningASettingsPageLeavesTheProfileBarBehind) {
    showRoot();
    QTest::keyClicks(root->searchField(), QStringLiteral("freeze"));
    ASSERT_NE(results(), nullptr);
    EXPECT_FALSE(root->profileBar()->isVisible());
    ASSERT_TRUE(results()->showsSettings());
    ASSERT_EQ(results()->settingsButtons().size(), 1u);
    EXPECT_EQ(results()->settingsButtons()[0]->text(), QStringLiteral("Freeze Window"));
    results()->settingsButtons()[0]->click();
    EXPECT_EQ(root->model().page(), Page::of(Page::Kind::pinOnTop));
    // This result leads to a page as a whole, so no row is given the focus.
    EXPECT_EQ(root->model().focus(), std::nullopt);
    EXPECT_EQ(root->searchField()->text(), QString());
}
