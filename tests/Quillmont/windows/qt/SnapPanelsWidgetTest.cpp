/*
 * Checks the snap preview, the drag palette and the layout panel, with the buttons and pictograms
 * they use. For the preview and the palette, calls go to a controller that owns the panel, and the
 * results are read from the widget. A manual scheduler drives the fade, the slide and the delayed
 * pick, so a test can stop in the middle of one. Highlights are compared with the palette's own
 * accent colour, not with a fixed one.
 */
#include "Quillmont/windows/interaction/DragLayoutPalette.h"
#include "Quillmont/windows/interaction/SnapPreview.h"
#include "Quillmont/windows/qt/IconButton.h"
#include "Quillmont/windows/qt/LayoutIconDrawing.h"
#include "Quillmont/windows/qt/LayoutPanel.h"
#include "Quillmont/windows/qt/PreviewPanel.h"
#include "Quillmont/windows/qt/QtSnapPanels.h"
#include "platform/ManualScheduler.h"
#include "support/PixelChecks.h"
#include "support/QtApplication.h"

#include <QEnterEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <QWidgetAction>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace corvane {

namespace {

int snapScreenHeight() { return QGuiApplication::primaryScreen()->geometry().height(); }

// sendEvent() delivers at once and moves no real pointer, so hovering can be checked on the next
// line and the matching leave() has to be sent by hand.
void enter(QWidget& widget) {
    QEnterEvent event(QPointF(5, 5), QPointF(5, 5), widget.mapToGlobal(QPointF(5, 5)));
    QCoreApplication::sendEvent(&widget, &event);
}

void leave(QWidget& widget) {
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(&widget, &event);
}

// The attribute keeps Qt from giving the panel mouse events, and the input flag asks the same of
// the window system. Taking neither focus nor activation, the panel leaves a drag underneath
// undisturbed.
bool passesTheMouseThrough(const QWidget& panel) {
    return panel.testAttribute(Qt::WA_TransparentForMouseEvents) &&
           panel.windowFlags().testFlag(Qt::WindowTransparentForInput) &&
           panel.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus) &&
           panel.windowFlags().testFlag(Qt::WindowStaysOnTopHint) &&
           panel.windowFlags().testFlag(Qt::FramelessWindowHint) && panel.testAttribute(Qt::WA_ShowWithoutActivating);
}

class SnapPanelsWidgetTest : public testing::Test {
protected:
    void SetUp() override { ensureQtApplication(); }

    // Time stands still until a test advances it. As a member it outlives the panels made in the
    // test bodies.
    platform::ManualScheduler scheduler;
};

} // namespace

TEST_F(SnapPanelsWidgetTest, ThePreviewFloatsWhereItIsToldAndFadesWithTheController) {
    SnapPreview preview(scheduler, std::make_unique<PreviewPanel>(PreviewPanel::snapLook()));
    auto& panel = static_cast<PreviewPanel&>(preview.view());
    EXPECT_EQ(panel.windowTitle(), QStringLiteral("Snap Preview"));
    EXPECT_TRUE(passesTheMouseThrough(panel));
    // 20 from the bottom and 200 high puts the top edge at 220.
    const Rect target(10, 20, 300, 200);
    preview.show(target);
    EXPECT_TRUE(panel.isVisible());
    scheduler.advance(1);
    // Bottom-left screen coordinates become Qt's top-left ones at the widget.
    EXPECT_EQ(panel.geometry(), QRect(10, snapScreenHeight() - 220, 300, 200));
    QImage shown = grabbedImage(panel);
    QColor accent = panel.palette().color(QPalette::Highlight);
    // The border in the accent colour, the inside a faint wash of it.
    QColor edge = shown.pixelColor(150, 0);
    EXPECT_GT(edge.alpha(), 150);
    EXPECT_NEAR(edge.hue(), accent.hue(), 8);
    QColor inside = shown.pixelColor(150, 100);
    EXPECT_GT(inside.alpha(), 30);
    EXPECT_LT(inside.alpha(), 90);

    preview.hide();
    scheduler.advance(SnapPreview::hideDuration / 2);
    // A straight fade would be at half by now, so the limit of 70% leaves room for another curve.
    EXPECT_LT(grabbedImage(panel).pixelColor(150, 0).alpha(), edge.alpha() * 0.7);
    scheduler.advance(1);
    EXPECT_FALSE(panel.isVisible());
}

TEST_F(SnapPanelsWidgetTest, ThePaletteShowsItsButtonsAndTheSelection) {
    // The callback reads this by reference, so it is declared before the palette. False lets the
    // slide run.
    bool reduceMotion = false;
    DragLayoutPalette palette(scheduler, std::make_unique<QtLayoutPalettePanel>(), [&] { return reduceMotion; });
    auto& panel = static_cast<QtLayoutPalettePanel&>(palette.view());
    EXPECT_TRUE(passesTheMouseThrough(panel));
    // Seven buttons of 58, placed 60 apart from x = 6, end at 6 + 6 × 60 + 58 = 424, and a margin
    // of 6 makes 430. In height, 5 + 50 + 5 = 60.
    ASSERT_EQ(panel.size(), QSize(430, 60));
    for (std::size_t i = 0; i < panel.buttons().size(); ++i) {
        IconButton* button = panel.buttons()[i];
        EXPECT_EQ(button->action(), DragLayoutPalette::actions[i]);
        EXPECT_EQ(button->geometry(), QRect(6 + 60 * static_cast<int>(i), 5, 58, 50));
        // The controller finds the button from the pointer's position, so the buttons take no
        // mouse events themselves.
        EXPECT_TRUE(button->testAttribute(Qt::WA_TransparentForMouseEvents));
    }

    // Centred on the pointer: 700 - 430 / 2 = 485. The top lies 16 below it at 384, which puts the
    // bottom edge at 324.
    palette.show(Point{700, 400}, Rect(0, 0, 1440, 875));
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.geometry(), QRect(485, snapScreenHeight() - 384, 430, 60));
    // The slide starts 8 points towards the pointer (up, on Qt) and settles in place.
    EXPECT_EQ(panel.content()->pos(), QPoint(0, -8));
    scheduler.advance(1);
    EXPECT_EQ(panel.content()->pos(), QPoint(0, 0));

    const QRect second = panel.buttons()[1]->geometry();
    QImage before = grabbedImage(panel);
    // 95 across falls in the second button, which starts at 66 and is 58 wide, and 30 up is half
    // the height. The call returns the layout and also highlights its button.
    EXPECT_EQ(palette.selection(Point{485 + 95, 324 + 30}), LentoraAction(LentoraAction::topLeft));
    EXPECT_TRUE(panel.buttons()[1]->isSelected());
    QImage selected = grabbedImage(panel);
    QColor accent = panel.palette().color(QPalette::Highlight);
    QColor corner = selected.pixelColor(second.left() + 4, second.bottom() - 4);
    EXPECT_NE(corner, before.pixelColor(second.left() + 4, second.bottom() - 4));
    EXPECT_NEAR(corner.hue(), accent.hue(), 12);

    // Hiding also drops the highlight, so the next showing starts without one.
    palette.hide();
    EXPECT_FALSE(panel.isVisible());
    for (IconButton* button : panel.buttons()) EXPECT_FALSE(button->isSelected());
}

TEST_F(SnapPanelsWidgetTest, AButtonCarriesItsTitleAndHotKeyAndHighlightsUnderThePointer) {
    IconButton button(LentoraAction::maximize, &scheduler);
    EXPECT_EQ(button.size(), QSize(58, 50));
    EXPECT_EQ(button.text(), QStringLiteral("Maximize"));
    // The hot key follows the title as the signs for Control, Option and Return.
    EXPECT_EQ(button.toolTip(), QStringLiteral("Maximize   \u2303\u2325\u21a9"));
    EXPECT_FALSE(button.focusPolicy() & Qt::TabFocus);

    QImage plain = grabbedImage(button);
    enter(button);
    EXPECT_TRUE(button.hovering());
    QImage hovered = grabbedImage(button);
    // (2, 25) is at the left edge, halfway down, where the button's background can be seen.
    EXPECT_NE(hovered.pixelColor(2, 25), plain.pixelColor(2, 25));
    leave(button);
    EXPECT_FALSE(button.hovering());
    EXPECT_EQ(grabbedImage(button), plain);
}

TEST_F(SnapPanelsWidgetTest, ThePanelHasTwoTitledRowsAndRunsAPickedLayoutAfterTheMenuCloses) {
    std::vector<LentoraAction> picked;
    QMenu menu;
    // A plain pointer is enough: setDefaultWidget() hands the panel to the action, which belongs
    // to the menu and is deleted with it.
    auto* panel = new LayoutPanel([&](LentoraAction action) { picked.push_back(action); }, scheduler);
    auto* item = new QWidgetAction(&menu);
    item->setDefaultWidget(panel);
    menu.addAction(item);

    std::vector<QString> headings;
    for (QLabel* label : panel->findChildren<QLabel*>()) headings.push_back(label->text());
    EXPECT_EQ(headings, (std::vector<QString>{QStringLiteral("ARRANGE WINDOWS"), QStringLiteral("FOCUSED WINDOW")}));
    std::vector<LentoraAction> order;
    for (IconButton* button : panel->buttons()) order.push_back(button->action());
    EXPECT_EQ(order, (std::vector<LentoraAction>{LentoraAction::split, LentoraAction::stacked, LentoraAction::grid2,
                                                 LentoraAction::grid2x3, LentoraAction::left, LentoraAction::right,
                                                 LentoraAction::top, LentoraAction::bottom, LentoraAction::maximize,
                                                 LentoraAction::fullscreen}));

    // popup() returns at once, unlike exec(). The wait lets the menu lay out its buttons before
    // their positions are compared.
    menu.popup(QPoint(100, 100));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    IconButton* maximize = panel->button(LentoraAction::maximize);
    ASSERT_NE(maximize, nullptr);
    // The second row lies below the first, 4 points between buttons.
    EXPECT_GT(maximize->y(), panel->button(LentoraAction::split)->y() + 50);
    // A button's width of 58 and the gap of 4.
    EXPECT_EQ(panel->button(LentoraAction::right)->x() - panel->button(LentoraAction::left)->x(), 62);

    // Moving across the row highlights one button at a time.
    IconButton* bottom = panel->button(LentoraAction::bottom);
    enter(*bottom);
    leave(*bottom);
    enter(*maximize);
    for (IconButton* button : panel->buttons()) EXPECT_EQ(button->hovering(), button == maximize);

    QTest::mouseClick(maximize, Qt::LeftButton, {}, QPoint(29, 25));
    // The menu closes at once, the highlight clears; the window moves 0.08 s later.
    EXPECT_FALSE(menu.isVisible());
    EXPECT_FALSE(maximize->hovering());
    EXPECT_TRUE(picked.empty());
    // Stopping just short and then adding 0.001 pins the delay from both sides.
    scheduler.advance(0.079);
    EXPECT_TRUE(picked.empty());
    scheduler.advance(0.001);
    EXPECT_EQ(picked, (std::vector<LentoraAction>{LentoraAction::maximize}));
}

TEST_F(SnapPanelsWidgetTest, APickAfterThePanelIsGoneDoesNothing) {
    std::vector<LentoraAction> picked;
    auto panel = std::make_unique<LayoutPanel>([&](LentoraAction action) { picked.push_back(action); }, scheduler);
    // The pick now waits in the scheduler, and the panel goes before it is due. When its time
    // comes it must neither touch the deleted panel nor call the action.
    QTest::mouseClick(panel->button(LentoraAction::left), Qt::LeftButton, {}, QPoint(29, 25));
    panel.reset();
    scheduler.advance(1);
    EXPECT_TRUE(picked.empty());
}

TEST_F(SnapPanelsWidgetTest, PictogramsFillTheirPanes) {
    // 24 × 18 points at scale 2 give 48 × 36 pixels. The background stays transparent, so alpha
    // tells painted from empty.
    QImage left = LayoutIconDrawing::image(LentoraAction::left, QSizeF(24, 18), Qt::black, 2);
    QImage right = LayoutIconDrawing::image(LentoraAction::right, QSizeF(24, 18), Qt::black, 2);
    QImage full = LayoutIconDrawing::image(LentoraAction::fullscreen, QSizeF(24, 18), Qt::black, 2);
    QImage restore = LayoutIconDrawing::image(LentoraAction::restore, QSizeF(24, 18), Qt::black, 2);
    ASSERT_EQ(left.size(), QSize(48, 36));
    // In pixels at twice the size: (14, 18) is in the left half, (34, 18) in the right one.
    EXPECT_EQ(left.pixelColor(14, 18).alpha(), 255);
    EXPECT_EQ(left.pixelColor(34, 18).alpha(), 0);
    EXPECT_EQ(right.pixelColor(34, 18).alpha(), 255);
    // Full screen leaves its centre empty and draws nearer the corners, unlike the filled halves.
    EXPECT_EQ(full.pixelColor(24, 18).alpha(), 0);
    EXPECT_GT(full.pixelColor(9, 9).alpha(), 100);
    // Restore shows its outline alone.
    EXPECT_GT(restore.pixelColor(24, 2).alpha(), 100);
    EXPECT_EQ(restore.pixelColor(14, 18).alpha(), 0);
    // The layout's title travels with the image as text under this key.
    EXPECT_EQ(left.text(QStringLiteral("Description")), QStringLiteral("Left"));
}

} // namespace corvane
