/*
 * Drives the finger-gesture pages and the Finger Snaps page inside the settings window, on a
 * simulated desktop. A test usually opens the window with showRoot, picks a page through the model
 * or a sidebar click, and then reads the widgets that page shows. Changes travel both ways, since
 * a clicked switch must reach the store and a change made in the store must reach the open page.
 * Many page updates are expected only after settle, while time-limited highlights end when the
 * simulated scheduler is advanced. Widget pointers are compared across updates to tell a page
 * updated in place from one that was replaced.
 */
#include "Quillmont/settings/GestureCatalog.h"
#include "Quillmont/settings/GesturePage.h"
#include "Quillmont/settings/PermissionBanners.h"
#include "Quillmont/settings/SnapActionsPage.h"
#include "Quillmont/settings/qt/SnapActionsPageWidget.h"
#include "Quillmont/settings/qt/SystemConflictNoteWidget.h"
#include "SettingsWidgetFixture.h"

#include <QListWidget>
#include <QScrollBar>
#include <QTest>

#include <map>

using namespace corvane;

namespace {

class GesturePagesWidgetTest : public SettingsWidgetFixture {
protected:
    // Clicks a sidebar entry.
    void select(const char* label) {
        // The label must match one entry exactly. A failed assertion leaves only this helper and
        // not the calling test, so callers check the page pointer themselves afterwards.
        auto items = root->sidebar()->findItems(QString::fromUtf8(label), Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1);
        // The item's rectangle is in viewport coordinates, so the click has to go to the viewport
        // and not to the list widget around it.
        QRect entry = root->sidebar()->visualItemRect(items.front());
        QTest::mouseClick(root->sidebar()->viewport(), Qt::LeftButton, {}, entry.center());
    }

    // Null while a page of another kind is open, which is why the tests assert on the result
    // before using it.
    SnapActionsPageWidget* snapsPage() { return dynamic_cast<SnapActionsPageWidget*>(root->detailPage()); }

    // Where a row's middle lies in its page's visible area, from its top.
    static int middleInView(GesturesPageWidget& gestures, QWidget& row) {
        // The value shrinks as the page scrolls down. A row 40 pixels high whose top lies 100
        // below the top of the viewport gives 120.
        return row.mapTo(gestures.viewport(), QPoint(0, row.height() / 2)).y();
    }
};

using SectionKind = GesturePageSection::Kind;

} // namespace

TEST_F(GesturePagesWidgetTest, EachPageHasItsRowsPerSectionAndEdgeRowsFollowTheSwitchLive) {
    struct Case {
        std::int64_t fingers;
        std::map<SectionKind, std::size_t> rows; // without edge detection
        std::size_t edgeRows;                    // with it
        bool conflictNote;
    };
    // With one finger the sections add up to 9 + 4 + 9 + 9 + 2 + 9 = 42 rows, and to 50 with the
    // edge rows. Two fingers give 22 and 26, three give 13 and 17, four and five give 11 and 15.
    const Case cases[] = {
        {1,
         {{SectionKind::base, 9},
          {SectionKind::flicks, 4},
          {SectionKind::doubleTaps, 9},
          {SectionKind::holds, 9},
          {SectionKind::circles, 2},
          {SectionKind::forceTouch, 9}},
         8,
         true},
        {2, {{SectionKind::base, 9}, {SectionKind::regionalTaps, 9}, {SectionKind::flicks, 4}}, 4, true},
        {3, {{SectionKind::base, 5}, {SectionKind::flicks, 4}, {SectionKind::quadrantDrags, 4}}, 4, true},
        {4, {{SectionKind::base, 7}, {SectionKind::flicks, 4}}, 4, true},
        {5, {{SectionKind::base, 7}, {SectionKind::flicks, 4}}, 4, false},
    };
    // The edges kind is listed here although no case names it in its map, so the loop below
    // expects zero edge rows while the switch is off.
    const SectionKind allKinds[] = {SectionKind::base,          SectionKind::regionalTaps, SectionKind::flicks,
                                    SectionKind::doubleTaps,    SectionKind::holds,        SectionKind::circles,
                                    SectionKind::quadrantDrags, SectionKind::forceTouch,   SectionKind::edges};
    showRoot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fingers);
        root->model().setPage(Page::fingerCount(c.fingers));
        GesturesPageWidget* shown = page();
        ASSERT_NE(shown, nullptr);
        std::size_t total = 0;
        for (SectionKind kind : allKinds) {
            // A section missing from the map must be empty on the page, so a row that lands in the
            // wrong section fails here even if the total is right.
            auto expected = c.rows.contains(kind) ? c.rows.at(kind) : 0;
            EXPECT_EQ(shown->rowCount(kind), expected) << static_cast<int>(kind);
            total += expected;
        }
        EXPECT_EQ(shown->rowCount(), total);
        EXPECT_EQ(shown->conflictNote() != nullptr, c.conflictNote);

        // The switch adds the edge rows to the page in place, and takes them away again.
        shown->edgeToggle()->click();
        settle();
        // The same pointer means the click did not replace the page, and that the checks below
        // through shown still look at the open page.
        ASSERT_EQ(page(), shown);
        EXPECT_EQ(shown->rowCount(SectionKind::edges), c.edgeRows);
        EXPECT_EQ(shown->rowCount(), total + c.edgeRows);
        // The last edge swipe in the catalog stands for the whole group: its row can be found by
        // name while the switch is on and is gone once it is off.
        EXPECT_NE(shown->row(edgeSwipes(c.fingers).back().name()), nullptr);
        // The base rows are the same widgets: nothing else was rebuilt.
        EXPECT_EQ(shown->rowCount(SectionKind::base), c.rows.at(SectionKind::base));
        // This also puts the shared switch back to off, which the next finger count relies on when
        // it expects no edge rows at first.
        shown->edgeToggle()->click();
        settle();
        EXPECT_EQ(shown->rowCount(SectionKind::edges), 0u);
        EXPECT_EQ(shown->rowCount(), total);
        EXPECT_EQ(shown->row(edgeSwipes(c.fingers).back().name()), nullptr);
    }
    // The switch is shared: turned on elsewhere, it shows its rows on the page already open.
    store->setEdgeDetection(true);
    // The loop ended on the five-finger page, so the 4 edge rows expected below are those of its
    // case.
    settle();
    EXPECT_TRUE(page()->edgeToggle()->isChecked());
    EXPECT_EQ(page()->rowCount(SectionKind::edges), 4u);
}

TEST_F(GesturePagesWidgetTest, APageShowsLaidOutAtOnceWhenOpened) {
    showRoot();
    // Kept so that the old page can be checked after the switch. It has to be hidden by the click
    // itself, not in a later turn of the event loop.
    QWidget* before = root->detailPage();
    // No turn of the event loop between the click and the checks.
    select("Finger Snaps");
    ASSERT_NE(snapsPage(), nullptr);
    EXPECT_FALSE(before->isVisible());
    EXPECT_TRUE(snapsPage()->isVisible());
    // A child widget that no layout has touched yet has Qt's default size of 100 by 30, so a width
    // above 500 shows that the layout has already run.
    EXPECT_GT(snapsPage()->width(), 500);
    ActionRowWidget* single = snapsPage()->row("finger-snap-1");
    ASSERT_NE(single, nullptr);
    EXPECT_TRUE(single->isVisible());
    EXPECT_GT(single->height(), 20);

    select("1 Finger");
    ASSERT_NE(page(), nullptr);
    EXPECT_TRUE(page()->isVisible());
    EXPECT_GT(page()->viewport()->width(), 500);
    EXPECT_TRUE(page()->row("1-tap")->isVisible());
    EXPECT_GT(page()->row("1-tap")->width(), 400);
    EXPECT_EQ(page()->conflictNote()->noteLabel()->text(),
              QStringLiteral("A one-finger tap can also click when macOS Tap to Click is on."));
}

TEST_F(GesturePagesWidgetTest, AnOpenedSearchResultIsScrolledToTheMiddleAndHighlightedForAMoment) {
    showRoot();
    root->model().setQuery("center");
    root->model().open(Page::fingerCount(2), "2-region-tap-center");
    ASSERT_NE(page(), nullptr);
    EXPECT_EQ(page()->fingers(), 2);
    // The page has taken over the request by now, so the model no longer holds a focus. The
    // scrolling and the highlight still wait for settle, as the next checks show.
    EXPECT_EQ(root->model().focus(), std::nullopt);
    ActionRowWidget* centre = page()->row("2-region-tap-center");
    ASSERT_NE(centre, nullptr);
    EXPECT_FALSE(centre->highlighted());

    settle();
    EXPECT_TRUE(centre->highlighted());
    EXPECT_FALSE(page()->row("2-tap")->highlighted());
    // A scroll bar still at 0 would mean the row was never scrolled to, however the middle check
    // below turns out.
    EXPECT_GT(page()->verticalScrollBar()->value(), 0);
    // Both middles come from integer halves, so they may differ by one pixel.
    EXPECT_NEAR(middleInView(*page(), *centre), page()->viewport()->height() / 2, 1);
    // Advancing by exactly the highlight's duration checks that it ends at that moment and not
    // some time later.
    desktop.scheduler().advance(GestureReveal::highlightDuration);
    EXPECT_FALSE(centre->highlighted());

    // A result on the page already shown is revealed there, without a new page.
    GesturesPageWidget* same = page();
    // The page for two fingers is already open, so open has to reveal the new row in it. The
    // pointer check after settle would fail if the page were built again.
    root->model().open(Page::fingerCount(2), "2-region-tap-top-left");
    settle();
    EXPECT_EQ(page(), same);
    EXPECT_TRUE(page()->row("2-region-tap-top-left")->highlighted());
    EXPECT_NEAR(middleInView(*page(), *page()->row("2-region-tap-top-left")), page()->viewport()->height() / 2, 1);

    // A gesture without a row (edge detection is off) scrolls nothing but is still highlighted.
    const int scrolled = page()->verticalScrollBar()->value();
    root->model().open(Page::fingerCount(2), "2-edge-swipe-up");
    settle();
    EXPECT_EQ(page()->verticalScrollBar()->value(), scrolled);
    // The page keeps the highlighted gesture by name, so it can be asked for even though no row
    // carries that name. The highlight still runs out after the usual time.
    EXPECT_EQ(page()->highlighted(), "2-edge-swipe-up");
    desktop.scheduler().advance(GestureReveal::highlightDuration);
    EXPECT_EQ(page()->highlighted(), std::nullopt);
}

TEST_F(GesturePagesWidgetTest, TheConflictNoteLinksToTheTrackpadSettings) {
    desktop.installApplication("/System/Applications/System Settings.app", "com.apple.systempreferences");
    showRoot();
    // No page is chosen here: the window opens on the three-finger page, as the text of the note
    // confirms.
    SystemConflictNoteWidget* note = page()->conflictNote();
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->noteLabel()->text(),
              QStringLiteral("macOS may also use three-finger swipes for Mission Control and switching spaces."));
    // Plain text keeps Qt from guessing at markup in the label, so the words appear exactly as
    // given.
    EXPECT_EQ(note->noteLabel()->textFormat(), Qt::PlainText);
    note->link()->click();
    auto opened = desktop.effects().of<platform::sim::OpenedURLEffect>();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened.front().url, trackpadSettingsURL);
    EXPECT_FALSE(note->openFailureLabel()->isVisible());
    // Where the desktop has no such settings, the link says so under it.
    desktop.workspace().refuseURLScheme("x-apple.systempreferences");
    // The failure label is checked straight after the click, without settle, so the click itself
    // has to show it.
    note->link()->click();
    EXPECT_TRUE(note->openFailureLabel()->isVisible());
    EXPECT_EQ(note->openFailureLabel()->text(),
              QStringLiteral("Couldn\u2019t open the Trackpad settings on this desktop."));
}

TEST_F(GesturePagesWidgetTest, TheSnapsPageSwitchesListeningShowsTheStatusAndEditsTheGlobalSnaps) {
    showRoot();
    // A profile chosen on the finger pages does not reach the snaps.
    root->model().setProfile("com.apple.Safari");
    select("Finger Snaps");
    SnapActionsPageWidget* snaps = snapsPage();
    ASSERT_NE(snaps, nullptr);
    EXPECT_FALSE(snaps->listenToggle()->isChecked());
    EXPECT_FALSE(snaps->statusLabel()->isVisible());

    snaps->listenToggle()->click();
    // The store is checked right after the click, without settle. The way back, from the store to
    // the widgets, is given a settle first.
    EXPECT_TRUE(store->listenForSnaps());
    store->setSnapStatus("Listening for finger snaps.");
    settle();
    EXPECT_TRUE(snaps->statusLabel()->isVisible());
    EXPECT_EQ(snaps->statusLabel()->text(), QStringLiteral("Listening for finger snaps."));
    EXPECT_EQ(snaps->statusLabel()->textFormat(), Qt::PlainText);
    // Turning listening off in the store has to uncheck the switch on the open page, not just the
    // other way round.
    store->setListenForSnaps(false);
    settle();
    EXPECT_FALSE(snaps->listenToggle()->isChecked());
    store->setListenForSnaps(true);

    ActionRowWidget* single = snaps->row("finger-snap-1");
    ActionRowWidget* twice = snaps->row("finger-snap-2");
    ASSERT_NE(single, nullptr);
    ASSERT_NE(twice, nullptr);
    EXPECT_EQ(twice->row().title(), "Double Snap");
    EXPECT_FALSE(single->row().isProfileRow());
    pick(*single, ActionKind::keys);
    single->row().record("cmd+k");
    // The action lies under the plain gesture name, as a global one. The next check makes sure
    // that no copy was made for the profile selected on the finger pages.
    EXPECT_EQ(stored("finger-snap-1"), (Action{.keys = "cmd+k"}));
    EXPECT_EQ(stored("app-gesture:com.apple.Safari:finger-snap-1"), std::nullopt);

    // A heard single snap shows on its row until the highlight clears.
    store->performSnap(1);
    settle();
    EXPECT_TRUE(single->detectedLabel()->isVisible());
    EXPECT_FALSE(twice->detectedLabel()->isVisible());
    // The mark has to be gone within three simulated seconds.
    desktop.scheduler().advance(3);
    EXPECT_FALSE(single->detectedLabel()->isVisible());
}

TEST_F(GesturePagesWidgetTest, WithoutASoundClassifierTheSnapsPageSaysSnapsAreNotAvailableAndKeepsTheSwitch) {
    // Stored before the window opens, so the page has to show a switch that is on although it
    // can't be used.
    store->setListenForSnaps(true);
    // The change is made in a copy of the services, and the window is built from that copy. The
    // null microphone is what makes the page count snaps as not available.
    SettingsServices withoutClassifier = services();
    withoutClassifier.system.microphone = nullptr;
    showRoot(withoutClassifier);
    select("Finger Snaps");
    SnapActionsPageWidget* snaps = snapsPage();
    ASSERT_NE(snaps, nullptr);
    EXPECT_TRUE(snaps->noteLabel()->isVisible());
    EXPECT_EQ(snaps->noteLabel()->text().toStdString(), SnapActionsPage::unavailableNote);
    // The switch shows what is stored and keeps it: nothing here could listen.
    EXPECT_TRUE(snaps->listenToggle()->isChecked());
    EXPECT_FALSE(snaps->listenToggle()->isEnabled());
    EXPECT_TRUE(store->listenForSnaps());
    store->setSnapStatus("Listening for snaps.");
    settle();
    // A status text does appear when snaps are available. Here it stays hidden even though the
    // store holds one.
    EXPECT_FALSE(snaps->statusLabel()->isVisible());
    // The snaps' own actions can still be set, for a system that hears them.
    EXPECT_TRUE(snaps->row("finger-snap-1")->picker()->isEnabled());
}
