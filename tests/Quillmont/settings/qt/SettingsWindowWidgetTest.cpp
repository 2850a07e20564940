/*
 * Drives the settings window's root widget on a simulated desktop and reads back its pages,
 * sidebar, search field and banner. A test calls showRoot() before it touches a widget, because
 * root is empty until then and page() dereferences it. A change made through root->model() is
 * checked at once, while the effect of a store change on the widgets is checked after settle().
 * The starting state of macGestures and the workspace is put in place before showRoot().
 */
#include "Quillmont/settings/qt/BannerWidgets.h"
#include "Quillmont/shell/qt/QtAppView.h"
#include "SettingsWidgetFixture.h"
#include "support/PixelChecks.h"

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
    // A count belongs to one profile: setting a 3-finger action below turns the empty badge into
    // "1", and Safari's profile then shows "0" for the same page.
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
    // Blanks alone leave the page in place; the next key makes the query three blanks and an "s",
    // which the model keeps untrimmed.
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
    // Kept only to compare addresses; it is not dereferenced after the profile change, which puts
    // another page in its place.
    GesturesPageWidget* global = page();
    root->model().setProfile("com.apple.Safari");
    ASSERT_NE(page(), global);
    EXPECT_EQ(page()->bundleID(), "com.apple.Safari");
    EXPECT_EQ(page()->row("3-tap")->row().id(), "app-gesture:com.apple.Safari:3-tap");

    // The click reaches the store at once, and the rows are read after settle(): four edge rows
    // bring 13 to 17. Switching the store directly then checks the way back, rows and check box
    // alike.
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
    // Plain text keeps QLabel from reading markup into whatever the error message quotes.
    EXPECT_EQ(page()->configErrorLabel()->textFormat(), Qt::PlainText);
}

TEST_F(SettingsWindowWidgetTest, TheGesturePagesAndTheGeneralPageShowAConfigurationErrorAlike) {
    showRoot();
    write(store->configURL(), "{ not json");
    store->reload();
    settle();
    ASSERT_TRUE(store->configError());
    // Holds copies, not widgets, so the gesture page's line can still be compared once the General
    // page has taken its place.
    struct Line {
        QImage symbol;
        QString text;
        QColor colour;
        QFont font;
    };
    // gtest's ASSERT macros need a function that returns void, so this one reports with EXPECT and
    // returns an empty Line when a widget is missing.
    auto line = [](QWidget* page) {
        QWidget* box = page ? page->findChild<QWidget*>(QStringLiteral("ConfigError")) : nullptr;
        EXPECT_NE(box, nullptr);
        if (!box) return Line{};
        EXPECT_TRUE(box->isVisible());
        auto* symbol = box->findChild<QLabel*>(QStringLiteral("Symbol"));
        auto* text = box->findChild<QLabel*>(QStringLiteral("Text"));
        EXPECT_NE(symbol, nullptr);
        EXPECT_NE(text, nullptr);
        if (!symbol || !text) return Line{};
        EXPECT_EQ(text->textFormat(), Qt::PlainText);
        return Line{symbol->pixmap().toImage(), text->text(), text->palette().color(QPalette::WindowText),
                    text->font()};
    };
    const Line gestures = line(page());
    root->model().setPage(Page::of(Page::Kind::general));
    const Line general = line(root->detailPage());
    // The store's text as it stands, beside the same symbol, in the same colour and font.
    EXPECT_EQ(gestures.text, QString::fromStdString(*store->configError()));
    EXPECT_EQ(general.text, gestures.text);
    // Two null images compare equal, so without this check the next one would pass with no symbol
    // on either page.
    EXPECT_FALSE(gestures.symbol.isNull());
    EXPECT_EQ(general.symbol, gestures.symbol);
    EXPECT_EQ(general.colour, gestures.colour);
    EXPECT_EQ(general.font, gestures.font);
}

TEST_F(SettingsWindowWidgetTest, TheSidebarSectionHeadersAreLegible) {
    showRoot();
    QApplication::processEvents();
    const QImage image = grabbedImage(*root);
    QListWidget* list = root->sidebar();
    for (const char* header : {"Gestures", "App"}) {
        auto items = list->findItems(QString::fromUtf8(header), Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1);
        // visualItemRect() counts from the list's viewport, the picture from the root's corner;
        // the offset between them is added here.
        const QRect rect =
            list->visualItemRect(items.front()).translated(list->viewport()->mapTo(root.get(), QPoint(0, 0)));
        ASSERT_TRUE(image.rect().contains(rect));
        // The sidebar shows at the header's leading corner; the strongest pixel in the header is
        // the colour of its letters.
        const QColor background = image.pixelColor(rect.topLeft() + QPoint(1, 1));
        // Equal colours have a ratio of 1, so a header drawn in the sidebar's own colour stays
        // there and misses the 4.5 asked for below.
        double strongest = 1;
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            for (int x = rect.left(); x <= rect.right(); ++x) {
                strongest = std::max(strongest, contrastRatio(image.pixelColor(x, y), background));
            }
        }
        EXPECT_GE(strongest, 4.5) << header;
    }
}

TEST_F(SettingsWindowWidgetTest, TheSearchFieldShowsItsWholePromptAndTheWindowStillNarrowsToItsMinimum) {
    macGestures.active = {"Swipe between pages or spaces", "Mission Control or App Expos\u00E9"};
    showRoot();
    QApplication::processEvents();
    EXPECT_LE(root->minimumSizeHint().width(), QtAppView::settingsMinimumWidth);
    QLineEdit* search = root->searchField();
    const QImage shown = grabbedImage(*search);
    // The same field with room to spare draws the prompt whole: where the narrower one cut it,
    // it ends in "…" instead, and the two differ.
    search->resize(search->width() + 400, search->height());
    const QImage roomy = grabbedImage(*search);
    // The last 8 columns are left out: the field's right border lies there in the narrow picture
    // and 400 pixels further right in the roomy one.
    const QRect text(0, 0, shown.width() - 8, shown.height());
    EXPECT_EQ(shown.copy(text), roomy.copy(text));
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
    // The test tells the banner nothing of the new gesture; time has to pass for it to look again.
    desktop.scheduler().advance(1.5);
    EXPECT_TRUE(turnOff->isVisible());
    // Hidden with the window, the banner stops watching.
    root->hide();
    macGestures.active.clear();
    desktop.scheduler().advance(3);
    root->show();
    // No time passes after show(), so the banner has to read the state as it reappears, not at its
    // next look.
    EXPECT_FALSE(turnOff->isVisible());
}

TEST_F(SettingsWindowWidgetTest, TheBannersButtonSaysWhenItsSettingsDoNotOpen) {
    macGestures.active = {"Apps"};
    desktop.workspace().refuseURLScheme("x-apple.systempreferences");
    showRoot();
    ASSERT_NE(root->banner(), nullptr);
    auto* open = root->banner()->findChild<QPushButton*>(QStringLiteral("OpenTrackpadSettings"));
    auto* failure = root->banner()->findChild<QLabel*>(QStringLiteral("OpenFailure"));
    ASSERT_TRUE(open && failure);
    EXPECT_FALSE(failure->isVisible());
    open->click();
    EXPECT_TRUE(failure->isVisible());
    EXPECT_EQ(failure->text(), QStringLiteral("Couldn\u2019t open the Trackpad settings on this desktop."));
}
