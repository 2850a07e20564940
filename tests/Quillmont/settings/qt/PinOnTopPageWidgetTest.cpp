/*
 * Checks the page that lists frozen windows and lets the user release them, against a simulated
 * Notes application with two windows. Freezing is done directly on the controller, so the page has
 * to find out by itself, which it must do within a simulated second. Clicks on the page take the
 * other way, to the controller, the preferences or the system's permission request, and are
 * checked without waiting. The window has to be opened through the helper before the page can be
 * used.
 */
#include "Quillmont/settings/qt/PinOnTopPageWidget.h"
#include "SettingsWidgetFixture.h"

#include <QListWidget>
#include <QTest>

using namespace corvane;

namespace {

// The settings window on the Freeze Window page, with two Notes windows to freeze.
class PinOnTopPageWidgetTest : public SettingsWidgetFixture {
protected:
    // The members below are initialised before this body runs, so the application and its windows
    // are added before the screen is.
    PinOnTopPageWidgetTest() { desktop.addScreen(Rect(0, 0, 1440, 900)); }

    PinOnTopPageWidget& openFreezePage() {
        showRoot();
        root->model().setPage(Page::of(Page::Kind::pinOnTop));
        // A page put into a window on screen shows with the next turn of the event loop.
        QApplication::processEvents();
        auto* freezePage = dynamic_cast<PinOnTopPageWidget*>(root->detailPage());
        EXPECT_NE(freezePage, nullptr);
        return *freezePage;
    }
    static bool shownIn(QWidget* widget, QWidget& page) { return widget->isVisibleTo(&page); }
    // Clicks a check box on its box, as the user does (a row-wide check box takes clicks only on
    // its box and title).
    static void tickFreeze(QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2)); }

    // These are references to objects the desktop hands out. The order matters, since both windows
    // are made from notes and it therefore has to come first.
    platform::sim::SimulatedApplication& notes = desktop.addApplication({"com.apple.Notes", "Notes"});
    platform::sim::SimulatedWindow& groceries = notes.addWindow(Rect(100, 100, 600, 400), "Groceries");
    platform::sim::SimulatedWindow& ideas = notes.addWindow(Rect(200, 200, 600, 400), "Ideas");
};

} // namespace

TEST_F(PinOnTopPageWidgetTest, FrozenWindowsAppearWithinASecondAndUnfreezeFromTheirRows) {
    PinOnTopPageWidget& freezePage = openFreezePage();
    EXPECT_TRUE(shownIn(freezePage.nothingFrozenLabel(), freezePage));
    EXPECT_EQ(freezePage.rowCount(), 0);
    EXPECT_FALSE(shownIn(freezePage.unfreezeAllButton(), freezePage));

    // Goes around the page, as a freeze from elsewhere would. The rows are expected only once the
    // scheduler has moved on by a second.
    pinOnTop.toggle(groceries.elementHandle());
    pinOnTop.toggle(ideas.elementHandle());
    desktop.scheduler().advance(1);
    EXPECT_FALSE(shownIn(freezePage.nothingFrozenLabel(), freezePage));
    EXPECT_EQ(freezePage.rowCount(), 2);
    // The button for releasing all windows needs at least two of them: it is hidden with no rows,
    // shown with two and hidden again with one.
    EXPECT_TRUE(shownIn(freezePage.unfreezeAllButton(), freezePage));
    // The row's label is the window's title as plain text.
    auto labels = freezePage.findChildren<QLabel*>();
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](QLabel* label) {
        return label->text() == QStringLiteral("Notes \u2014 Groceries") && label->textFormat() == Qt::PlainText;
    }));

    // A row's button is looked up by window number and not by position, so it is the right one
    // whatever the order of the rows.
    QPushButton* unfreeze = freezePage.unfreezeButton(groceries.number());
    ASSERT_NE(unfreeze, nullptr);
    QTest::mouseClick(unfreeze, Qt::LeftButton);
    EXPECT_FALSE(pinOnTop.isPinned(groceries.number()));
    // No time passes between the click and this check, so the page drops the row at once and does
    // not wait for its next look at the controller.
    EXPECT_EQ(freezePage.rowCount(), 1);
    EXPECT_FALSE(shownIn(freezePage.unfreezeAllButton(), freezePage));

    // Freezing Groceries again makes two frozen windows with Ideas, which brings the button for
    // releasing them all back.
    pinOnTop.toggle(groceries.elementHandle());
    desktop.scheduler().advance(1);
    QTest::mouseClick(freezePage.unfreezeAllButton(), Qt::LeftButton);
    EXPECT_TRUE(pinOnTop.pinned().empty());
    EXPECT_TRUE(shownIn(freezePage.nothingFrozenLabel(), freezePage));
}

TEST_F(PinOnTopPageWidgetTest, TheSwitchAndButtonsReachTheButtonsKeyTheSystemAndTheController) {
    // Withheld before the page opens, so that the button asking for the permission is there to be
    // clicked.
    desktop.screenRecordingAccess().setGranted(false);
    PinOnTopPageWidget& freezePage = openFreezePage();
    EXPECT_TRUE(freezePage.showButtonToggle()->isChecked());
    // The switch is on before anything is stored by this test, so one click writes false.
    tickFreeze(freezePage.showButtonToggle());
    EXPECT_EQ(desktop.preferences().value(platform::Preferences::standardDomain, "showPinButton"),
              platform::PreferenceValue(false));

    ASSERT_TRUE(shownIn(freezePage.screenRecordingButton(), freezePage));
    QTest::mouseClick(freezePage.screenRecordingButton(), Qt::LeftButton);
    // The click asks the system once. It does not grant the access, which the next line does in
    // the user's place.
    EXPECT_EQ(desktop.screenRecordingAccess().requestCount(), 1);
    desktop.screenRecordingAccess().setGranted(true);
    // The page has to see the granted access within a second and take its button away.
    desktop.scheduler().advance(1);
    EXPECT_FALSE(shownIn(freezePage.screenRecordingButton(), freezePage));

    QTest::mouseClick(freezePage.toggleButton(), Qt::LeftButton);
    EXPECT_EQ(pinOnTop.toggles, 1);
}
