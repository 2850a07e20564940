#include "Quillmont/model/SettingsTable.h"
#include "Quillmont/settings/qt/LentoraSettingsPageWidget.h"
#include "SettingsWidgetFixture.h"
#include "platform/Defaults.h"

#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolButton>

using namespace corvane;

namespace {

// The settings window on the window-manager page.
class LentoraPageWidgetTest : public SettingsWidgetFixture {
protected:
    // Builds the window and only then selects the page. The round of events lets the page show
    // before a test clicks on it. State that should hold from the start has to be set before this
    // call.
    LentoraSettingsPageWidget& openLentoraPage() {
        showRoot();
        root->model().setPage(Page::of(Page::Kind::lentora));
        QApplication::processEvents();
        auto* lentoraPage = dynamic_cast<LentoraSettingsPageWidget*>(root->detailPage());
        EXPECT_NE(lentoraPage, nullptr);
        return *lentoraPage;
    }
    // Asks whether the widget would show if the page did, so the answer depends on what is hidden
    // between the two and not on whether the page itself is on screen or scrolled.
    static bool visibleIn(QWidget* widget, QWidget& page) { return widget->isVisibleTo(&page); }
    // Clicks a check box on its box, as the user does (a row-wide check box takes clicks only on
    // its box and title).
    static void tickLentora(QCheckBox* box) {
        // Eight pixels from the left edge and halfway down lands on the box, for a check box 30
        // pixels high at (8, 15).
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    }
};

} // namespace

TEST_F(LentoraPageWidgetTest, TypingANameAndSavingAddsARowThatRestoresAndDeletes) {
    SavedWindowLayout captured;
    captured.id = Uuid::version4({1});
    captured.name = "Coding";
    captured.slots.resize(2);
    // The stub ignores the typed name and returns the layout prepared above. It holds that layout
    // by reference, so captured has to live as long as the page may save.
    windowFeatures.captureLayout = [&](const std::string&) { return captured; };
    LentoraSettingsPageWidget& wmPage = openLentoraPage();
    EXPECT_EQ(wmPage.layoutNameField()->placeholderText(), QStringLiteral("e.g. Coding"));
    // With no name typed there is nothing to save under, so the button is locked until the field
    // has text.
    EXPECT_FALSE(wmPage.saveButton()->isEnabled());
    QTest::keyClicks(wmPage.layoutNameField(), QStringLiteral("  Coding "));
    EXPECT_TRUE(wmPage.saveButton()->isEnabled());
    QTest::mouseClick(wmPage.saveButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(wmPage.layoutNameField()->text(), QString());
    // The 2 is the number of slots given to the captured layout. Saving also empties the name
    // field, ready for the next layout.
    EXPECT_EQ(wmPage.layoutMessageLabel()->text(), QStringLiteral("Saved 2 windows."));
    ASSERT_EQ(wmPage.layoutRowCount(), 1);
    EXPECT_EQ(wmPage.layoutNameLabel(0)->text(), QStringLiteral("Coding"));
    EXPECT_EQ(wmPage.layoutNameLabel(0)->textFormat(), Qt::PlainText);

    // One window put back out of the layout's two slots gives the message "Restored 1 of 2
    // windows."
    windowManager.windowsPutBack = 1;
    QTest::mouseClick(wmPage.restoreButton(0), Qt::LeftButton);
    EXPECT_EQ(wmPage.layoutMessageLabel()->text(), QStringLiteral("Restored 1 of 2 windows."));

    QToolButton* options = wmPage.layoutOptionsButton(0);
    ASSERT_NE(options, nullptr);
    // Named with its layout, so the rows of several layouts sound apart.
    EXPECT_EQ(options->accessibleName(), QStringLiteral("Layout options: Coding"));
    ASSERT_EQ(options->menu()->actions().size(), 1);
    EXPECT_EQ(options->menu()->actions().front()->text(), QStringLiteral("Delete Layout"));
    // Triggers the action directly, so the menu never has to pop up on screen.
    options->menu()->actions().front()->trigger();
    settle();
    EXPECT_EQ(wmPage.layoutRowCount(), 0);
    EXPECT_TRUE(store->savedWindowLayouts().empty());
    // Deleting the layout also clears away the message about restoring it, which would otherwise
    // speak of a row that is gone.
    EXPECT_FALSE(visibleIn(wmPage.layoutMessageLabel(), wmPage));
}

TEST_F(LentoraPageWidgetTest, PickersAndSwitchesEditTheStoreAndTheirRowsFollow) {
    // Set before the page opens, so the tiling switches are unlocked from the start. The end of
    // this test shows them locked once the window manager is inactive.
    windowManager.setActive(true);
    LentoraSettingsPageWidget& wmPage = openLentoraPage();
    EXPECT_FALSE(visibleIn(wmPage.layoutPicker(), wmPage));
    EXPECT_TRUE(wmPage.autoTilePrimaryToggle()->isEnabled());
    tickLentora(wmPage.autoTilePrimaryToggle());
    settle();
    EXPECT_TRUE(store->lentoraAutoTile());
    // Turning on tiling for the primary screen brings up the controls that belong to it; the
    // layout picker was hidden before the click.
    EXPECT_TRUE(visibleIn(wmPage.layoutPicker(), wmPage));
    EXPECT_TRUE(visibleIn(wmPage.maximumAppsPicker(), wmPage));
    EXPECT_TRUE(visibleIn(wmPage.repopulateButton(), wmPage));
    EXPECT_EQ(wmPage.layoutPicker()->currentText(), QStringLiteral("Main on Left"));
    EXPECT_EQ(wmPage.maximumAppsPicker()->currentText(), QStringLiteral("Main + 3 (4 apps)"));

    // Setting the index from code does not emit activated, which Qt keeps for a choice made by the
    // user. The test therefore emits it by hand, and the store changes on that signal.
    wmPage.layoutPicker()->setCurrentIndex(0);
    Q_EMIT wmPage.layoutPicker()->activated(0);
    settle();
    EXPECT_EQ(store->lentoraPrimaryTilingStyle(), PrimaryTilingStyle::quadrants);
    // The quadrants style leaves no number of apps to choose, so its picker goes away.
    EXPECT_FALSE(visibleIn(wmPage.maximumAppsPicker(), wmPage));

    tickLentora(wmPage.autoTileSecondaryToggle());
    settle();
    ASSERT_TRUE(visibleIn(wmPage.columnsPicker(), wmPage));
    wmPage.columnsPicker()->setCurrentIndex(1);
    Q_EMIT wmPage.columnsPicker()->activated(1);
    // The second entry of the picker stands for five columns, so the stored value is a column
    // count and not the index 1.
    EXPECT_EQ(store->lentoraSecondaryColumns(), 5);

    // With the window manager inactive the switches are locked and keep their values.
    windowManager.setActive(false);
    store->setLentoraStatus("Lentora integration is off.");
    settle();
    EXPECT_FALSE(wmPage.autoTilePrimaryToggle()->isEnabled());
    // Locking must not look like switching off: the box stays checked while it can't be clicked.
    EXPECT_TRUE(wmPage.autoTilePrimaryToggle()->isChecked());
    EXPECT_FALSE(visibleIn(wmPage.repopulateButton(), wmPage));
    EXPECT_EQ(wmPage.statusLabel()->text(), QStringLiteral("Lentora integration is off."));
}

TEST_F(LentoraPageWidgetTest, TheGapStepperAndSuiteSwitchesWriteTheSuite) {
    LentoraSettingsPageWidget& wmPage = openLentoraPage();
    // Reads the preference file directly, so the checks below see what the page wrote there and
    // not what its widgets show.
    auto suite = settings::defaults(desktop.preferences(), settings::File::lentora);
    EXPECT_EQ(wmPage.gapLabel()->text(), QStringLiteral("8 pt"));
    QTest::mouseClick(wmPage.gapUp(), Qt::LeftButton);
    EXPECT_EQ(wmPage.gapLabel()->text(), QStringLiteral("9 pt"));
    // One step up from the 8 shown without a stored gap gives 9, written as a floating-point
    // number.
    EXPECT_EQ(suite.object("gap"), platform::PreferenceValue(9.0));
    // This switch and the next one start out on, so a single click writes false.
    tickLentora(wmPage.snapToggle());
    EXPECT_EQ(suite.object("dragSnap"), platform::PreferenceValue(false));
    tickLentora(wmPage.confirmQuitAllToggle());
    EXPECT_EQ(suite.object("quitAllShowList"), platform::PreferenceValue(false));
    EXPECT_EQ(wmPage.shortcutRowCount(), 18);
}

TEST_F(LentoraPageWidgetTest, TheHandOverButtonsFollowTrustAndTheStandaloneApplication) {
    desktop.setTrusted(false);
    LentoraSettingsPageWidget& wmPage = openLentoraPage();
    EXPECT_TRUE(visibleIn(wmPage.allowAccessibilityButton(), wmPage));
    EXPECT_FALSE(visibleIn(wmPage.switchButton(), wmPage));
    desktop.setTrusted(true);
    desktop.addApplication({"app.lentora.Lentora", "Lentora"});
    // With trust given and the standalone application present, the button to switch over appears.
    // It stays locked as long as the integration is off, and ticking the switch below unlocks it.
    store->setLentoraEnabled(false);
    settle();
    EXPECT_FALSE(visibleIn(wmPage.allowAccessibilityButton(), wmPage));
    EXPECT_TRUE(visibleIn(wmPage.switchButton(), wmPage));
    EXPECT_FALSE(wmPage.switchButton()->isEnabled());
    tickLentora(wmPage.enableToggle());
    settle();
    EXPECT_TRUE(store->lentoraEnabled());
    EXPECT_TRUE(wmPage.switchButton()->isEnabled());
}

TEST_F(LentoraPageWidgetTest, WithoutAWindowManagerTheBannerStandsInForTheStatusAndTheAccessibilityButton) {
    desktop.setTrusted(false);
    // Trust now comes from a window manager and not from a permission the user can grant, so the
    // banner takes the place of the Accessibility button.
    desktop.setTrustSource(platform::Accessibility::TrustSource::windowManager);
    LentoraSettingsPageWidget& wmPage = openLentoraPage();
    EXPECT_TRUE(visibleIn(wmPage.windowManagerBanner(), wmPage));
    QStringList lines;
    for (auto* label : wmPage.windowManagerBanner()->findChildren<QLabel*>()) lines << label->text();
    EXPECT_TRUE(lines.contains(QStringLiteral("Start a window manager to arrange windows")));
    // The banner only informs here and offers nothing to press.
    EXPECT_EQ(wmPage.windowManagerBanner()->findChild<QPushButton*>(), nullptr);
    EXPECT_FALSE(visibleIn(wmPage.allowAccessibilityButton(), wmPage));
    EXPECT_FALSE(visibleIn(wmPage.statusLabel(), wmPage));

    // A window manager starts: the page is as on any trusted desktop.
    desktop.setTrusted(true);
    // The status needs a text to be seen at all, as the last check of this test shows with an
    // empty one.
    store->setLentoraStatus("Lentora shortcuts are active in Corvane.");
    settle();
    EXPECT_FALSE(visibleIn(wmPage.windowManagerBanner(), wmPage));
    EXPECT_TRUE(visibleIn(wmPage.statusLabel(), wmPage));
    // With nothing to say the status line takes no row.
    store->setLentoraStatus("");
    settle();
    EXPECT_FALSE(visibleIn(wmPage.statusLabel(), wmPage));
}

TEST_F(LentoraPageWidgetTest, TheBannerShowsWhatTheDesktopSaysIsMissingAndFollowsItWhileShown) {
    desktop.setTrusted(false);
    desktop.setTrustSource(platform::Accessibility::TrustSource::windowManager);
    desktop.setUntrustedReason("Turn on the Corvane extension: gnome-extensions enable corvane@example");
    LentoraSettingsPageWidget& page = openLentoraPage();
    // Collects the labels anew on every call, so it also finds labels the banner has replaced
    // since the last one.
    auto lines = [&page] {
        QStringList texts;
        for (auto* label : page.windowManagerBanner()->findChildren<QLabel*>()) texts << label->text();
        return texts;
    };
    EXPECT_TRUE(
        lines().contains(QStringLiteral("Turn on the Corvane extension: gnome-extensions enable corvane@example")));
    // The desktop's own reason takes the place of the general line and is not added to it.
    EXPECT_FALSE(lines().contains(QStringLiteral("Start a window manager to arrange windows")));
    desktop.setUntrustedReason("Allow the Corvane script in System Settings");
    // Nothing in the store has changed, so the page has to notice the new reason by itself as time
    // passes.
    desktop.scheduler().advance(1.5);
    settle();
    EXPECT_TRUE(lines().contains(QStringLiteral("Allow the Corvane script in System Settings")));
}
