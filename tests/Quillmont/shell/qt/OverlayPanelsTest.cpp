/*
 * Checks how the overlay panels look and behave by building the real widgets, painting them into
 * images and reading single pixels back. The tests take positions from the same static layout
 * functions the panels publish, so they follow fonts and sizes instead of fixed coordinates.
 * Frames and contact centres of the tracker count y from the bottom, images and widget geometry
 * from the top, hence the many "height less y" steps. Tests that depend on painting or move events
 * run the event loop before looking at the result.
 */
#include "Quillmont/shell/DemoGestureOverlay.h"
#include "Quillmont/shell/qt/BadgePanel.h"
#include "Quillmont/shell/qt/DockPreviewPanel.h"
#include "Quillmont/shell/qt/GestureGlyphDrawing.h"
#include "Quillmont/shell/qt/QtDemoOverlayView.h"
#include "Quillmont/shell/qt/QtDockPreviewView.h"
#include "Quillmont/shell/qt/QtTrackpadOverlayView.h"
#include "Quillmont/shell/qt/TouchTrackerPanel.h"
#include "Quillmont/shell/qt/TrackpadOverlayPanel.h"
#include "Quillmont/windows/qt/PreviewPanel.h"
#include "support/PixelChecks.h"
#include "support/QtApplication.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QPushButton>
#include <QScreen>

#include <gtest/gtest.h>

namespace corvane {

namespace {

// The pixel shows the colour at (nearly) full strength.
bool near(QColor pixel, QColor colour, int tolerance = 4) { return showsColour(pixel, colour, tolerance); }

// Qt aborts when a widget is built without an application object, so SetUp makes sure there is one
// before a test body creates its first panel.
class OverlayPanelsTest : public testing::Test {
protected:
    void SetUp() override { ensureQtApplication(); }
};

} // namespace

TEST_F(OverlayPanelsTest, PanelsFloatWithoutFocusAndLetTheMouseThrough) {
    BadgePanel badge;
    EXPECT_EQ(badge.windowTitle(), QStringLiteral("Demo Gesture Overlay"));
    Qt::WindowFlags flags = badge.windowFlags();
    // The panel must never take part in input: without the last two flags a badge appearing in
    // mid-gesture could take the focus or swallow a click meant for the window below.
    EXPECT_TRUE(flags & Qt::FramelessWindowHint);
    EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(flags & Qt::WindowDoesNotAcceptFocus);
    EXPECT_TRUE(flags & Qt::WindowTransparentForInput);
    EXPECT_TRUE(badge.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_TRUE(badge.testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(TouchTrackerPanel().windowTitle(), QStringLiteral("Demo Touch Tracker"));
    PreviewPanel placement(PreviewPanel::placementLook());
    EXPECT_EQ(placement.windowTitle(), QStringLiteral("Window Placement Preview"));
    // Comparing the whole flag set, not single bits, holds the preview panels to exactly the
    // badge's window behaviour. A flag added to one kind alone fails here.
    EXPECT_EQ(placement.windowFlags(), flags);
    EXPECT_EQ(PreviewPanel(PreviewPanel::snapLook()).windowFlags(), flags);

    TrackpadOverlayPanel overlay;
    EXPECT_EQ(overlay.windowTitle(), QStringLiteral("Trackpad Overlay"));
    // Accepting the mouse must drop input transparency alone. The panel can then be dragged but
    // still refuses the keyboard focus.
    overlay.setIgnoresMouseEvents(false);
    EXPECT_FALSE(overlay.windowFlags() & Qt::WindowTransparentForInput);
    EXPECT_TRUE(overlay.windowFlags() & Qt::WindowDoesNotAcceptFocus);
}

TEST_F(OverlayPanelsTest, FramesConvertFromBottomLeftCoordinates) {
    BadgePanel panel;
    // The primary screen's own origin is added below, so the check also holds where that screen
    // does not begin at (0, 0).
    QRect primary = QApplication::primaryScreen()->geometry();
    panel.setScreenFrame(Rect(100, 54, 380, 44));
    // 54 points above the bottom edge: its top is the screen height less 98.
    EXPECT_EQ(panel.geometry(), QRect(primary.x() + 100, primary.y() + primary.height() - 98, 380, 44));
    // Reading the frame back converts in the other direction, so the round trip must return the
    // very rectangle that was set.
    EXPECT_EQ(panel.screenFrame(), Rect(100, 54, 380, 44));
}

TEST_F(OverlayPanelsTest, TheActionBadgeIsADarkCapsuleWithAWhiteLabel) {
    BadgePanel panel;
    panel.resize(380, 44);
    panel.setBadge(ActionBadge{"Mission Control"});
    QImage image = grabbedImage(panel);
    // The capsule's width depends on the text, so the test asks for the rectangle for the same
    // size and label instead of assuming one.
    QRectF capsule = BadgePanel::capsuleRect(QSizeF(380, 44), QStringLiteral("Mission Control"));
    // Centred, narrower than the panel, with the panel's corners left clear.
    EXPECT_NEAR(capsule.center().x(), 190, 0.5);
    EXPECT_LT(capsule.width(), 380);
    EXPECT_EQ(image.pixelColor(1, 1).alpha(), 0);
    // Inside the capsule, left of the symbol: black at 82 %.
    QColor fill = image.pixelColor(static_cast<int>(capsule.left() + 10), 22);
    // 82 % of 255 is 209.1; the tolerance of 2 takes up rounding. Row 22 is the middle of the
    // 44-point height, away from the capsule's round ends.
    EXPECT_NEAR(fill.alpha(), 209, 2);
    EXPECT_LT(fill.red(), 10);
    // Somewhere in the label there is white.
    bool white = false;
    // Where the letters fall depends on the font, so the middle rows are searched, 18 points in
    // from either end. Both loops stop at the first light pixel; the black fill cannot pass for
    // one.
    for (int x = static_cast<int>(capsule.left() + 18); x < capsule.right() - 18 && !white; ++x) {
        for (int y = 14; y < 30 && !white; ++y) white = image.pixelColor(x, y).lightness() > 200;
    }
    EXPECT_TRUE(white);
    EXPECT_EQ(panel.accessibleName(), QStringLiteral("Mission Control"));
}

TEST_F(OverlayPanelsTest, TheDemoBadgeFillsThePanelWithTheGlyphAndTexts) {
    BadgePanel panel;
    panel.resize(380, 86);
    auto gesture = Gesture::swipe(3, Gesture::Direction::left);
    panel.setBadge(DemoBadge{gesture});
    QImage image = grabbedImage(panel);
    // A dark card to its edges, the rounded corners clear.
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
    // Two points below the top edge is already card, unlike the action badge, whose capsule leaves
    // the panel's margins clear.
    EXPECT_GT(image.pixelColor(200, 2).alpha(), 200);
    // The glyph's middle dot (scaled 1.25 about the centre of its 56-point frame at x 14) is drawn
    // in the accent colour.
    QColor accent = GestureGlyphDrawing::accentColour(panel.palette());
    // The frame is 56 wide, so its centre is at x 14 + 28 = 42. Half of the 86-point height is 43,
    // and 9.5 × 1.25 = 11.875 below that gives 54.875, cut to row 54.
    QColor dot = image.pixelColor(14 + 28, static_cast<int>(43 + 9.5 * 1.25));
    EXPECT_TRUE(near(dot, accent)) << dot.name().toStdString();
    // The finger count is part of the accessible name, as a screen reader cannot tell it from the
    // drawn glyph.
    EXPECT_EQ(panel.accessibleName().toStdString(), gesture.shortTitle() + ", 3 fingers");
}

TEST_F(OverlayPanelsTest, TheTrackerDrawsADotInTheContactColourAtTheContactsCentre) {
    TouchTrackerPanel panel;
    panel.resize(400, 300);
    OverlayContact contact{Touch{0.25f, 0.75f, 1}, true};
    panel.setContacts({contact});
    QImage image = grabbedImage(panel);
    // The centre comes back with y counted from the bottom, so the pixel row is 300 less y. The
    // result is optional and is dereferenced below, hence the ASSERT.
    auto centre = DemoGestureOverlay::trackerCentre(contact.touch, Size{400, 300});
    ASSERT_TRUE(centre);
    QColor at = image.pixelColor(static_cast<int>(centre->x), static_cast<int>(300 - centre->y));
    EXPECT_TRUE(near(at, TouchTrackerPanel::contactColour())) << at.name().toStdString();
    // On the 58-point ring the colour's line (3 wide) lies over the black one (7 wide): black shows
    // at 32 points from the centre, the colour at 29.
    QColor outline = image.pixelColor(static_cast<int>(centre->x + 32), static_cast<int>(300 - centre->y));
    // The ring's radius is 29, so the black line covers 25.5 to 32.5 points from the centre and
    // the coloured one 27.5 to 30.5. At 32 there is black alone.
    EXPECT_LT(outline.lightness(), 60);
    EXPECT_GT(outline.alpha(), 180);
    QColor line = image.pixelColor(static_cast<int>(centre->x + 29), static_cast<int>(300 - centre->y));
    EXPECT_TRUE(near(line, TouchTrackerPanel::contactColour(), 30)) << line.name().toStdString();
    EXPECT_EQ(image.pixelColor(399, 0).alpha(), 0);
}

TEST_F(OverlayPanelsTest, TheTrackerPaintsOnlyWhenItsContactsChange) {
    QtDemoOverlayView view;
    view.showTracker(Rect(0, 0, 400, 300));
    TouchTrackerPanel* panel = view.trackerPanel();
    ASSERT_NE(panel, nullptr);
    view.setTrackerContacts({OverlayContact{Touch{0.5f, 0.5f, 1}, true}});
    QApplication::processEvents();
    // Painting waits for the event loop, so the count is read after it has run. Showing the window
    // may paint more than once, so this count is the baseline rather than an expected 1.
    int painted = panel->paintCount();
    EXPECT_GE(painted, 1);
    // A second round with nothing changed must leave the count alone; a panel that kept asking for
    // updates would raise it.
    QApplication::processEvents();
    EXPECT_EQ(panel->paintCount(), painted);
    view.setTrackerContacts({OverlayContact{Touch{0.6f, 0.5f, 1}, true}});
    QApplication::processEvents();
    EXPECT_GT(panel->paintCount(), painted);
    view.hideTracker();
    // The panel is still used after hideTracker, so hiding must not delete it.
    EXPECT_FALSE(panel->isVisible());
}

// Five fingers move on a 2560 × 1600 screen: a change paints only where the fingers were and
// where they are now, not the whole screen.
TEST_F(OverlayPanelsTest, TheTrackerRepaintsOnlyWhereTheContactsWereAndAre) {
    QtDemoOverlayView view;
    const Size screen{2560, 1600};
    // Five contacts in one row, at x 0.2, 0.3 and so on up to 0.6, all at y 0.4. The shift moves
    // the whole row sideways, so old and new squares lie at the same height.
    auto fingers = [](float shift) {
        std::vector<OverlayContact> contacts;
        for (int i = 0; i < 5; ++i)
            contacts.push_back({Touch{0.2f + 0.1f * static_cast<float>(i) + shift, 0.4f, 1}, true});
        return contacts;
    };
    // The contacts are set before the tracker is shown, and the expected region below counts them
    // as the old ones. The view therefore has to keep contacts given to it before that.
    view.setTrackerContacts(fingers(0));
    view.showTracker(Rect(0, 0, screen.width, screen.height));
    TouchTrackerPanel* panel = view.trackerPanel();
    ASSERT_NE(panel, nullptr);
    QApplication::processEvents();
    // The squares are worked out for 2560 × 1600. A panel of another size would place or clip its
    // marks differently and make the comparison below meaningless.
    ASSERT_EQ(panel->size(), QSize(2560, 1600));

    // Every pixel of the painted region lies in a square around an old or a new contact, and
    // each of those squares is painted whole.
    auto squares = [&](const std::vector<OverlayContact>& contacts) {
        QRegion region;
        for (const Rect& mark : DemoGestureOverlay::trackerMarks(contacts, screen)) {
            // The marks count y from the bottom, so a mark's top row is the height less its maxY.
            // toAlignedRect rounds outwards, which keeps the edge pixels a mark covers only in
            // part.
            region += QRectF(mark.minX(), screen.height - mark.maxY(), mark.width(), mark.height()).toAlignedRect();
        }
        return region;
    };
    int painted = panel->paintCount();
    view.setTrackerContacts(fingers(0.01f));
    QApplication::processEvents();
    // Exactly one paint is required because lastPaintedRegion tells of the last one. Were the old
    // and new squares painted in two steps, it would hold just the second.
    ASSERT_EQ(panel->paintCount(), painted + 1);
    // The old squares are needed to wipe the marks that moved away, the new ones to draw them
    // again.
    QRegion expected = squares(fingers(0)) + squares(fingers(0.01f));
    EXPECT_EQ(panel->lastPaintedRegion(), expected);
    // Guards the expectation itself: with the contacts in one row the region is a single mark
    // high, while a full repaint would be 1600.
    EXPECT_LT(expected.boundingRect().height(), 80);
    // Lifting every finger paints their squares once more, empty.
    view.setTrackerContacts({});
    QApplication::processEvents();
    EXPECT_EQ(panel->lastPaintedRegion(), squares(fingers(0.01f)));
    // Under plain scaling a contact at x 0.5, y 0.4 lies here: 2560 × 0.5 = 1280 and 1600 - 1600 ×
    // 0.4 = 960. A mark left unwiped would show.
    EXPECT_EQ(grabbedImage(*panel).pixelColor(1280, 960).alpha(), 0);
}

TEST_F(OverlayPanelsTest, TheTrackpadCardDrawsAcceptedAndRejectedContactsAndTheActiveQuadrant) {
    TrackpadOverlaySample sample;
    sample.contacts = {{Touch{0.2f, 0.3f, 1}, true}, {Touch{0.8f, 0.7f, 1}, false}};
    sample.isTouching = true;
    sample.quadrant = Gesture::Quadrant::lowerLeft;
    auto card = TrackpadOverlayCard::make(sample, 0, false, std::nullopt);

    TrackpadOverlayPanel panel;
    panel.setCard(card);
    QImage image = grabbedImage(panel);
    // Nothing here resizes the panel, so 270 × 214 has to come from the panel itself. The surface
    // rectangle below relies on that size.
    ASSERT_EQ(image.size(), QSize(270, 214));
    QRectF surface = TrackpadOverlayPanel::surfaceRect(QSizeF(270, 214));
    // dotCentre answers within the touch surface and with y already counted downwards, so the
    // surface's offset is added and nothing is flipped.
    auto pixelAt = [&](const TrackpadOverlayCard::Dot& dot) {
        Point centre = TrackpadOverlayCard::dotCentre(dot, Size{surface.width(), surface.height()});
        return image.pixelColor(static_cast<int>(surface.left() + centre.x),
                                static_cast<int>(surface.top() + centre.y));
    };
    EXPECT_TRUE(near(pixelAt(card.dots[0]), TrackpadOverlayPanel::mint()));
    EXPECT_TRUE(near(pixelAt(card.dots[1]), TrackpadOverlayPanel::orange()));
    // The lower-left cell is tinted mint, the upper-right one is not.
    QColor lowerLeft = image.pixelColor(static_cast<int>(surface.left() + 6), static_cast<int>(surface.bottom() - 6));
    QColor upperRight = image.pixelColor(static_cast<int>(surface.right() - 6), static_cast<int>(surface.top() + 6));
    // The two cells are compared with each other, not with a fixed colour, because the untinted
    // surface has some green of its own. Both samples lie 6 points in from their corners.
    EXPECT_GT(lowerLeft.green(), upperRight.green() + 10);
    // The card's rounded corner is clear; its body is dark.
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
    EXPECT_LT(image.pixelColor(135, 6).lightness(), 40);
}

TEST_F(OverlayPanelsTest, TheTrackpadViewReportsOnlyTheUsersMoves) {
    QtTrackpadOverlayView view;
    std::vector<Point> moves;
    view.setMoveHandler([&](Point origin) { moves.push_back(origin); });
    // Placing the panel from code moves the window too. The handler must stay silent then, or the
    // caller would take its own placement for a drag.
    view.show(Rect(40, 60, 270, 214));
    ASSERT_NE(view.panel(), nullptr);
    EXPECT_EQ(view.panel()->screenFrame(), Rect(40, 60, 270, 214));
    QApplication::processEvents();
    EXPECT_TRUE(moves.empty());

    view.panel()->move(view.panel()->pos() + QPoint(30, -10));
    QApplication::processEvents();
    ASSERT_EQ(moves.size(), 1u);
    // Widget y grows downwards, so -10 moves the panel up and the reported origin rises from 60 to
    // 70; x goes from 40 to 70.
    EXPECT_EQ(moves[0], (Point{70, 70}));
    view.hide();
    // Hiding gives the panel up, unlike the tracker's, so a pointer from view.panel() must not be
    // kept across hide().
    EXPECT_EQ(view.panel(), nullptr);
}

namespace {

// Builds content whose sizes fit its number of windows. The count is read from content.windows,
// since the parameter has been moved from by then. Access is offered only if there are windows and
// no permission: one window without access gives true, an empty list false.
DockPreviewContent dockContent(std::vector<WindowPreview> windows, std::vector<std::string> tabs, bool access) {
    DockPreviewContent content;
    content.applicationName = "Safari";
    content.windows = std::move(windows);
    content.tabs = std::move(tabs);
    content.screenRecordingAccess = access;
    content.offersAccess = !content.windows.empty() && !access;
    auto sizes = DockPreviewLayout::sizes(1440, content.windows.size());
    content.panelWidth = sizes.panelWidth;
    content.thumbnailWidth = sizes.thumbnailWidth;
    content.thumbnailHeight = sizes.thumbnailHeight;
    return content;
}

} // namespace

TEST_F(OverlayPanelsTest, TheDockPanelShowsThumbnailsAndTabsAndPassesAClickOn) {
    auto red = std::make_shared<const platform::PixelImage>(platform::PixelImage::filled(480, 270, 230, 20, 20));
    auto content = dockContent({{7, "Start Page", red}, {8, "<b>News</b>", nullptr}}, {"Tab one", "Tab two"}, true);
    QtDockPreviewView view;
    // The height is asked for before show, since the frame passed to show needs it; fittingHeight
    // must work with no panel open.
    double height = view.fittingHeight(content);
    EXPECT_GT(height, content.thumbnailHeight + 40);

    std::vector<std::uint32_t> selected;
    view.show(content, Rect(100, 100, content.panelWidth, height),
              {[&](const WindowPreview& window) { selected.push_back(window.id); }, nullptr});
    DockPreviewPanel* panel = view.panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("Dock Hover Preview"));
    EXPECT_FALSE(panel->windowFlags() & Qt::WindowTransparentForInput);
    EXPECT_EQ(panel->width(), static_cast<int>(content.panelWidth));
    EXPECT_EQ(panel->accessButton(), nullptr);

    auto buttons = panel->findChildren<DockThumbnailButton*>();
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_EQ(buttons[0]->toolTip(), QStringLiteral("Bring this window forward"));
    EXPECT_EQ(buttons[0]->width(), 200);
    // The picture fills its box.
    QImage thumbnail = buttons[0]->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // At 200 wide a 480 × 270 picture is 112.5 high, so (100, 56) is near its middle.
    EXPECT_TRUE(near(thumbnail.pixelColor(100, 56), QColor(230, 20, 20)));
    // The buttons follow the order of the windows, so the second reports id 8. It has no picture
    // and must still be clickable.
    buttons[1]->click();
    EXPECT_EQ(selected, (std::vector<std::uint32_t>{8}));

    // Texts from other programs stay plain text.
    bool tabShown = false;
    for (auto* label : panel->findChildren<QLabel*>()) {
        // QLabel's default, AutoText, would take the title "<b>News</b>" for markup and show it in
        // bold without its tags.
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        tabShown = tabShown || label->text() == QStringLiteral("Tab two");
    }
    EXPECT_TRUE(tabShown);

    view.hide();
    EXPECT_FALSE(panel->isVisible());
    // The panel outlives hide() but lets go of its content, so a hidden panel has nothing stale to
    // show.
    EXPECT_EQ(panel->content(), nullptr);
}

TEST_F(OverlayPanelsTest, WithoutAccessTheDockPanelOffersIt) {
    auto content = dockContent({{7, "Start Page", nullptr}}, {}, false);
    QtDockPreviewView view;
    int allowed = 0;
    view.show(content, Rect(100, 100, content.panelWidth, view.fittingHeight(content)), {nullptr, [&] { ++allowed; }});
    QPushButton* button = view.panel()->accessButton();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("Allow Window Thumbnails…"));
    button->click();
    EXPECT_EQ(allowed, 1);
}

TEST_F(OverlayPanelsTest, ThePlacementPreviewTakesScreenFramesAndOrdersInAndOut) {
    PreviewPanel panel(PreviewPanel::placementLook());
    QRect primary = QApplication::primaryScreen()->geometry();
    // The calls go through the SnapPreviewView interface, while the geometry is read from the
    // widget itself.
    SnapPreviewView& view = panel;
    view.setFrame(Rect(8, 33, 708, 426));
    // 33 points above the bottom edge: its top is the screen height less 459.
    EXPECT_EQ(panel.geometry(), QRect(primary.x() + 8, primary.y() + primary.height() - 459, 708, 426));
    // Setting a frame must not show the panel; that is left to orderFrontRegardless.
    EXPECT_FALSE(view.isVisible());
    view.orderFrontRegardless();
    EXPECT_TRUE(view.isVisible());
    view.orderOut();
    EXPECT_FALSE(view.isVisible());
}

TEST_F(OverlayPanelsTest, ThePlacementPreviewPaintsATranslucentAccentFillInsideAFirmerBorder) {
    PreviewPanel panel(PreviewPanel::placementLook());
    const PreviewPanel::Look& look = panel.look();
    panel.resize(200, 120);
    QColor accent = panel.palette().color(QPalette::Highlight);
    QImage image = grabbedImage(panel);
    QColor inside = image.pixelColor(100, 60);
    QColor border = image.pixelColor(100, 1);
    // The border lies over the fill, as a layer draws its border over its background.
    auto over = [](double top, double below) { return top + below * (1 - top); };
    // The middle lets most of what is below through; the border much less; the corners all.
    EXPECT_NEAR(inside.alphaF(), look.fillAlpha, 0.02);
    // Alphas do not simply add up: 0.5 over 0.2 gives 0.5 + 0.2 × 0.5 = 0.6.
    EXPECT_NEAR(border.alphaF(), over(look.borderAlpha, look.fillAlpha), 0.02);
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
    // Building the colour from red, green and blue alone drops the alpha. Fill and border share
    // the accent, so their blend must still have its hue.
    EXPECT_TRUE(showsColour(QColor(border.red(), border.green(), border.blue()), accent, 3));

    // Faded half out, everything is drawn at half its alpha.
    panel.setAlpha(0.5);
    // Each alpha is halved before blending, which differs from halving the result: 0.25 over 0.1
    // gives 0.325, not half of 0.6.
    EXPECT_NEAR(grabbedImage(panel).pixelColor(100, 1).alphaF(), over(look.borderAlpha / 2, look.fillAlpha / 2), 0.02);
    panel.setAlpha(0);
    EXPECT_EQ(grabbedImage(panel).pixelColor(100, 60).alpha(), 0);
}

TEST_F(OverlayPanelsTest, TheDockPanelsButtonTakesThePanelsColoursWhateverTheDesktopsPalette) {
    auto content = dockContent({{7, "Start Page", nullptr}}, {}, false);
    const QPalette desktop = QApplication::palette();
    for (const QColor window : {QColor(246, 245, 244), QColor(36, 36, 36)}) {
        QPalette palette = desktop;
        palette.setColor(QPalette::Window, window);
        palette.setColor(QPalette::Button, window);
        // The text colour follows the window's lightness, as a desktop theme would have it: 245
        // gets black, 36 gets white.
        palette.setColor(QPalette::ButtonText, window.lightness() > 128 ? Qt::black : Qt::white);
        QApplication::setPalette(palette);
        // The view is made after the palette is set, and anew in each round, so its button is
        // built under the palette being tried.
        QtDockPreviewView view;
        view.show(content, Rect(100, 100, content.panelWidth, view.fittingHeight(content)), {nullptr, nullptr});
        QPushButton* button = view.panel()->accessButton();
        ASSERT_NE(button, nullptr);
        // Light text on a button darker than it, as the panel's own texts on its glass.
        const QColor face = button->palette().color(QPalette::Button);
        const QColor words = button->palette().color(QPalette::ButtonText);
        // A button that took over the light desktop's colour would have a lightness of 245 and
        // fail. The 4.5 below is the WCAG contrast minimum for normal text.
        EXPECT_LT(face.lightness(), 100) << window.name().toStdString();
        EXPECT_GE(contrastRatio(words, face), 4.5) << window.name().toStdString();
    }
    // The palette belongs to the whole application, so later tests in this process would otherwise
    // run with the dark one.
    QApplication::setPalette(desktop);
}

} // namespace corvane
