#include "Quillmont/settings/qt/BannerWidgets.h"
#include "SettingsWidgetFixture.h"

#include <QLineEdit>
#include <QListWidget>
#include <QTest>

using namespace corvane;

namespace {

class SettingsWindowWidgetTest : public SettingsWidgetFixture {};

} // namespace

TEST_F(SettingsWindowWidgetTest, OpensOnTheThreeFingerPageWithItsRows) {
    showRoot();
    EXPECT_EQ(root->objectName(), QStringLiteral("CorvaneSettingsRoot"));
    ASSERT_NE(page(), nullptr);
    EXPECT_EQ(page()->fingers(), 3);
    EXPECT_EQ(page()->rowCount(), 13u);
    EXPECT_NE(page()->row("3-quadrant-drag-lower-right"), nullptr);
    EXPECT_EQ(root->searchField()->placeholderText(), QStringLiteral("Search gestures and actions"));
    auto selected = root->sidebar()->selectedItems();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.front()->text(), QStringLiteral("3 Fingers"));
}

TEST_F(SettingsWindowWidgetTest, BadgesFollowTheStore) {
    showRoot();
    EXPECT_EQ(root->badge(Page::fingerCount(3)), QString());
    EXPECT_EQ(root->badge(Page::fingerCount(4)), QStringLiteral("1"));
    store->set(Action{.keys = "cmd+["}, "3-swipe-left");
    settle();
    EXPECT_EQ(root->badge(Page::fingerCount(3)), QStringLiteral("1"));
    root->model().setProfile("com.apple.Safari");
    EXPECT_EQ(root->badge(Page::fingerCount(3)), QStringLiteral("0"));
}

TEST_F(SettingsWindowWidgetTest, TypingASearchReplacesThePageAndSelectingAPageClearsIt) {
    showRoot();
    QTest::keyClicks(root->searchField(), QStringLiteral("   "));
    EXPECT_EQ(root->detailPage(), static_cast<QWidget*>(page()));
    QTest::keyClicks(root->searchField(), QStringLiteral("s"));
    EXPECT_EQ(root->detailPage()->objectName(), QStringLiteral("SearchResults"));
    EXPECT_EQ(root->model().query(), "   s");
    // Selecting another page clears the search.
    auto items = root->sidebar()->findItems(QStringLiteral("2 Fingers"), Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1);
    root->sidebar()->setCurrentItem(items.front());
    EXPECT_EQ(root->searchField()->text(), QString());
    ASSERT_NE(page(), nullptr);
    EXPECT_EQ(page()->fingers(), 2);
}

TEST_F(SettingsWindowWidgetTest, AProfileChangeGivesAFreshPageAndEdgeRowsFollowTheSwitch) {
    showRoot();
    GesturesPageWidget* global = page();
    root->model().setProfile("com.apple.Safari");
    ASSERT_NE(page(), global);
    EXPECT_EQ(page()->bundleID(), "com.apple.Safari");
    EXPECT_EQ(page()->row("3-tap")->row().id(), "app-gesture:com.apple.Safari:3-tap");

    page()->edgeToggle()->click();
    EXPECT_TRUE(store->edgeDetection());
    settle();
    EXPECT_EQ(page()->rowCount(), 17u);
    store->setEdgeDetection(false);
    settle();
    EXPECT_EQ(page()->rowCount(), 13u);
    EXPECT_FALSE(page()->edgeToggle()->isChecked());
}

TEST_F(SettingsWindowWidgetTest, AConfigurationErrorShowsInThePageHeader) {
    showRoot();
    EXPECT_FALSE(page()->configErrorLabel()->isVisible());
    write(store->configURL(), "{ not json");
    store->reload();
    settle();
    EXPECT_TRUE(page()->configErrorLabel()->isVisible());
    EXPECT_EQ(page()->configErrorLabel()->textFormat(), Qt::PlainText);
}

TEST_F(SettingsWindowWidgetTest, TheMacGestureBannerSitsAboveThePageAndWatchesWhileShown) {
    macGestures.active = {"Apps"};
    showRoot();
    ASSERT_NE(root->banner(), nullptr);
    auto* turnOff = root->banner()->findChild<QPushButton*>(QStringLiteral("TurnOff"));
    ASSERT_NE(turnOff, nullptr);
    EXPECT_TRUE(turnOff->isVisible());
    turnOff->click();
    EXPECT_EQ(macGestures.turnOffCount, 1);
    EXPECT_FALSE(turnOff->isVisible());
    macGestures.active = {"Show Desktop"};
    desktop.scheduler().advance(1.5);
    EXPECT_TRUE(turnOff->isVisible());
    // Hidden with the window, the banner stops watching.
    root->hide();
    macGestures.active.clear();
    desktop.scheduler().advance(3);
    root->show();
    EXPECT_FALSE(turnOff->isVisible());
}
