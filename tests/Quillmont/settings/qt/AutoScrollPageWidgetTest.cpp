/*
 * Drives the auto-scroll page inside a settings window and checks what its widgets show together
 * with what reached the store, the page's model or the simulated desktop's preferences. The
 * fixture puts the extension's manifest in place first, and each test then opens the page through
 * the root model. A change made directly on the store needs a settle() before the page is read.
 */
#include "Quillmont/settings/qt/AutoScrollPageWidget.h"
#include "SettingsWidgetFixture.h"

#include <QTest>

using namespace corvane;

namespace {

// The settings window on the auto-scroll page, with the Chromium extension among the resources.
class AutoScrollPageWidgetTest : public SettingsWidgetFixture {
protected:
    // Runs before the test body, so the manifest already exists when the window and its page are
    // built.
    AutoScrollPageWidgetTest() {
        resources = desktop.files().homeDirectory() / "Resources";
        write(*resources / "BrowserCompanion" / "Chromium" / "manifest.json", "{}");
    }

    // Switches the page through the model instead of the sidebar; the event loop then runs once so
    // that Qt can show the newly added page.
    AutoScrollPageWidget& openScrollPage() {
        showRoot();
        root->model().setPage(Page::of(Page::Kind::autoScroll));
        QApplication::processEvents();
        auto* scrollPage = dynamic_cast<AutoScrollPageWidget*>(root->detailPage());
        EXPECT_NE(scrollPage, nullptr);
        return *scrollPage;
    }
    // Asks whether the widget would show if the page did, so the answer does not depend on the
    // window itself being visible.
    static bool visibleIn(QWidget* widget, QWidget& page) { return widget->isVisibleTo(&page); }
    // Clicks a check box on its box, as the user does (a row-wide check box takes clicks only on
    // its box and title).
    static void tickScroll(QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2)); }
};

} // namespace

TEST_F(AutoScrollPageWidgetTest, StartShowsStopAtOnceAndGreysThePickersUntilItEnds) {
    AutoScrollPageWidget& scrollPage = openScrollPage();
    EXPECT_EQ(scrollPage.startStopButton()->text(), QStringLiteral("Start Auto Scroll"));
    scrollPage.directionPicker()->setCurrentIndex(1);
    // Qt emits activated only for a user's choice, not for setCurrentIndex, so the test sends it
    // by hand; index 1 must arrive as autoScrollUp = true.
    Q_EMIT scrollPage.directionPicker()->activated(1);
    EXPECT_EQ(desktop.preferences().value(platform::Preferences::standardDomain, "autoScrollUp"),
              platform::PreferenceValue(true));

    QTest::mouseClick(scrollPage.startStopButton(), Qt::LeftButton);
    EXPECT_TRUE(store->isAutoScrolling());
    EXPECT_EQ(scrollPage.startStopButton()->text(), QStringLiteral("Stop Auto Scroll"));
    EXPECT_FALSE(scrollPage.directionPicker()->isEnabled());
    EXPECT_FALSE(scrollPage.speedPicker()->isEnabled());
    QTest::mouseClick(scrollPage.startStopButton(), Qt::LeftButton);
    EXPECT_FALSE(store->isAutoScrolling());
    EXPECT_TRUE(scrollPage.directionPicker()->isEnabled());

    // The store's note shows under the companion rows.
    store->setAutoScrollStatus("No scroll bar found.");
    settle();
    EXPECT_TRUE(visibleIn(scrollPage.statusLabel(), scrollPage));
    EXPECT_EQ(scrollPage.statusLabel()->text(), QStringLiteral("No scroll bar found."));
}

TEST_F(AutoScrollPageWidgetTest, TheCompanionToggleShowsItsNoteAndTheSheetFollowsTheFamily) {
    AutoScrollPageWidget& scrollPage = openScrollPage();
    EXPECT_FALSE(visibleIn(scrollPage.companionNote(), scrollPage));
    tickScroll(scrollPage.companionToggle());
    EXPECT_TRUE(visibleIn(scrollPage.companionNote(), scrollPage));
    tickScroll(scrollPage.companionToggle());
    EXPECT_FALSE(visibleIn(scrollPage.companionNote(), scrollPage));

    QTest::mouseClick(scrollPage.setUpButton(), Qt::LeftButton);
    CompanionSetupSheet* sheet = scrollPage.sheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_TRUE(visibleIn(sheet->folderButton(), *sheet));
    sheet->browserPicker()->setCurrentIndex(2);
    // Index 2 is Safari: choosing it takes away the folder button and swaps the instructions in
    // the sheet that is already open.
    Q_EMIT sheet->browserPicker()->activated(2);
    EXPECT_EQ(scrollPage.model().browserFamily(), "Safari");
    EXPECT_FALSE(visibleIn(sheet->folderButton(), *sheet));
    EXPECT_TRUE(sheet->instructionLabel()->text().startsWith(QStringLiteral("Safari requires")));

    // Return presses "Done".
    QTest::keyClick(sheet, Qt::Key_Return);
    EXPECT_FALSE(scrollPage.model().showCompanionSetup());
    // The page lets go of its sheet on closing, so the local pointer must not be used after the
    // key press.
    EXPECT_EQ(scrollPage.sheet(), nullptr);
}
