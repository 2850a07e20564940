#include "Quillmont/input/GesturePipeline.h"
#include "Quillmont/input/Multitouch.h"
#include "Quillmont/windows/LentoraIntegration.h"
#include "Quillmont/windows/WindowManager.h"
#include "Quillmont/windows/interaction/DragSnapper.h"
#include "ZadizezIved/MainStackLayout.h"
#include "platform/Pointer.h"
#include "platform/sim/SimulatedDesktop.h"
#include "support/CountingWorkspace.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace corvane {

namespace autotiling_test {

using Sim = platform::sim::SimulatedDesktop;
using platform::sim::SimulatedWindow;

// One 1440 × 900 main screen (display 1): windows are tiled on (0, 25, 1440, 875) in
// Accessibility coordinates. Each test opens the windows it needs; the last one opened is in
// front. No input has happened, so nothing counts as the user's choice until a test clicks.
class AutoTilingTest : public testing::Test {
protected:
    AutoTilingTest() {
        desktop.addScreen(Sim::ScreenSpec(Rect(0, 0, 1440, 900)).named("Main"));
        manager.start();
    }

    SimulatedWindow& open(const std::string& bundle, const std::string& title, Rect frame = Rect(100, 100, 500, 400)) {
        auto found = apps.find(bundle);
        auto& app = found != apps.end() ? *found->second : *(apps[bundle] = &desktop.addApplication({bundle, bundle}));
        auto& window = app.addWindow(frame, title);
        desktop.makeFrontmost(app);
        desktop.scheduler().runPending();
        return window;
    }
    LentoraWindow lentora(const SimulatedWindow& window) { return LentoraWindow{window.elementHandle()}; }

    // The user clicks and the window's application comes to the front with it focused.
    void click(SimulatedWindow& window) {
        desktop.pointer().press(platform::Pointer::leftButton);
        desktop.pointer().release(platform::Pointer::leftButton);
        window.application().focus(window);
        desktop.makeFrontmost(window.application());
        desktop.scheduler().runPending();
    }

    // Time passes and the integration refreshes the auto-tiler with unchanged options.
    void tick(double seconds) {
        desktop.scheduler().advance(seconds);
        manager.configureAutoTiling(options);
    }

    // The frame writes of a pass after `seconds`.
    std::size_t movesOfPassAfter(double seconds) {
        desktop.clearRecords();
        tick(seconds);
        return moves();
    }

    std::size_t moves() {
        std::size_t count = 0;
        for (const auto& write : desktop.attributeWrites()) {
            count += write.attribute == "AXPosition" || write.attribute == "AXSize" ? 1 : 0;
        }
        return count;
    }

    std::vector<std::uint32_t> order(std::uint32_t display = 1) {
        auto found = manager.tiledDisplays().find(display);
        return found == manager.tiledDisplays().end() ? std::vector<std::uint32_t>{} : found->second.order;
    }

    static std::vector<Rect> framesOf(std::initializer_list<const SimulatedWindow*> windows) {
        std::vector<Rect> frames;
        for (const auto* window : windows) frames.push_back(window->frame());
        return frames;
    }

    static std::vector<Rect> stack(std::int64_t count, bool mainOnRight = false) {
        return MainStackLayout::frames(area, count, 0, std::nullopt, {}, mainOnRight);
    }

    static constexpr Rect area{0, 25, 1440, 875};
    Sim desktop;
    WindowManager manager{desktop.services()};
    std::map<std::string, platform::sim::SimulatedApplication*> apps;
    AutoTilingOptions options{.primary = true,
                              .secondary = false,
                              .primaryStyle = PrimaryTilingStyle::mainLeft,
                              .primaryLimit = 4,
                              .secondaryRows = 2,
                              .secondaryColumns = 4};
};

TEST_F(AutoTilingTest, SwitchingOnTilesTheMainDisplayAndAnUnchangedPassMovesNothing) {
    auto& a = open("com.example.A", "A");
    auto& b = open("com.example.B", "B");
    auto& c = open("com.example.C", "C");
    manager.configureAutoTiling(options);
    // Front to back: the frontmost window is the main one.
    EXPECT_EQ(framesOf({&c, &b, &a}), stack(3));
    EXPECT_EQ(order(), (std::vector<std::uint32_t>{c.number(), b.number(), a.number()}));
    EXPECT_EQ(manager.lastTiledFocus(), c.number());

    EXPECT_EQ(movesOfPassAfter(0.5), 0u);
    EXPECT_EQ(movesOfPassAfter(0.5), 0u);
    // A tiled window keeps the frame it had before as its restore frame.
    EXPECT_EQ(manager.restoreFrames().at(a.number()), Rect(100, 100, 500, 400));
}

// A process is looked up in one listing of the running applications per pass: on X11 every
// lookup of its own lists every window again.
TEST(AutoTilingPassTest, APassListsTheRunningApplicationsOnceForAllItsProcesses) {
    Sim desktop;
    desktop.addScreen(Sim::ScreenSpec(Rect(0, 0, 1440, 900)).named("Main"));
    CountingWorkspace workspace(desktop.workspace());
    auto services = desktop.services();
    services.workspace = &workspace;
    WindowManager manager(services);
    manager.start();
    for (const char* bundle : {"com.example.A", "com.example.B", "com.example.C", "com.example.D"}) {
        auto& app = desktop.addApplication({bundle, bundle});
        app.addWindow(Rect(100, 100, 500, 400), bundle);
        desktop.makeFrontmost(app);
    }
    desktop.scheduler().runPending();
    AutoTilingOptions options{.primary = true, .secondary = false, .primaryLimit = 4};
    manager.configureAutoTiling(options);
    ASSERT_EQ(manager.tiledDisplays().at(1).order.size(), 4u);

    workspace.reset();
    desktop.scheduler().advance(0.5);
    manager.configureAutoTiling(options);
    EXPECT_EQ(workspace.lookups(), 0);
    EXPECT_LE(workspace.listings(), 1);
    EXPECT_EQ(manager.tiledDisplays().at(1).order.size(), 4u);
}

TEST_F(AutoTilingTest, AClosedWindowLeavesItsTileOnlyAfterTheGrace) {
    auto& a = open("com.example.A", "A");
    auto& b = open("com.example.B", "B");
    auto& c = open("com.example.C", "C");
    manager.configureAutoTiling(options);
    b.close();
    manager.refreshAutoTiling();
    desktop.scheduler().advance(0.3);
    manager.refreshAutoTiling();
    // The hole stays: nothing has moved and the layout still names the closed window.
    EXPECT_EQ(framesOf({&c, &a}), (std::vector<Rect>{stack(3)[0], stack(3)[2]}));
    EXPECT_EQ(order().size(), 3u);

    desktop.scheduler().advance(0.1);
    manager.refreshAutoTiling();
    EXPECT_EQ(framesOf({&c, &a}), stack(2));
    EXPECT_EQ(order(), (std::vector<std::uint32_t>{c.number(), a.number()}));
}

TEST_F(AutoTilingTest, AFloatingWindowLetsTheOthersCloseUpAtOnce) {
    auto& a = open("com.example.A", "A");
    auto& b = open("com.example.B", "B");
    auto& c = open("com.example.C", "C");
    manager.configureAutoTiling(options);
    Rect left = b.frame();
    manager.floatWindow(lentora(b));
    manager.refreshAutoTiling();
    EXPECT_EQ(framesOf({&c, &a}), stack(2));
    EXPECT_EQ(b.frame(), left);
}

TEST_F(AutoTilingTest, OneWindowPerApplicationOnTheMainDisplay) {
    auto& first = open("com.example.A", "A1", Rect(50, 60, 500, 400));
    auto& b = open("com.example.B", "B");
    auto& second = open("com.example.A", "A2");
    manager.configureAutoTiling(options);
    EXPECT_EQ(framesOf({&second, &b}), stack(2));
    EXPECT_EQ(first.frame(), Rect(50, 60, 500, 400));
}

TEST_F(AutoTilingTest, AWindowSlightlyOffItsCellIsLeftAloneAndOneFurtherOffIsSetAgain) {
    auto& a = open("com.example.A", "A");
    auto& b = open("com.example.B", "B");
    Rect main = stack(2)[0];
    b.setMaximumSize(Size{main.width() - 3, main.height()});
    manager.configureAutoTiling(options);
    EXPECT_EQ(b.frame(), Rect(main.minX(), main.minY(), main.width() - 3, main.height()));
    // An edit makes the display dirty, so the next pass applies its layout: B is close enough.
    desktop.clearRecords();
    manager.resizeTiledWindow(lentora(b), b.frame());
    EXPECT_EQ(moves(), 0u);

    b.setMaximumSize(Size{main.width() - 5, main.height()});
    b.setFrame(Rect(main.minX(), main.minY(), main.width() - 5, main.height()));
    desktop.clearRecords();
    manager.resizeTiledWindow(lentora(b), b.frame());
    EXPECT_GT(moves(), 0u);
    // Unchanged and clean, the layout is not applied again.
    EXPECT_EQ(movesOfPassAfter(0.5), 0u);
    EXPECT_EQ(a.frame(), stack(2)[1]);
}

TEST_F(AutoTilingTest, ChoosingAStackWindowMakesItTheMainWindow) {
    auto& a = open("com.example.A", "A");
    auto& b = open("com.example.B", "B");
    auto& c = open("com.example.C", "C");
    auto& d = open("com.example.D", "D");
    manager.configureAutoTiling(options);
    ASSERT_EQ(framesOf({&d, &c, &b, &a}), stack(4));

    // A window that comes to the front without a click is not chosen.
    b.application().focus(b);
    desktop.makeFrontmost(b.application());
    desktop.scheduler().runPending();
    tick(0.5);
    EXPECT_EQ(framesOf({&d, &c, &b, &a}), stack(4));
    EXPECT_EQ(manager.lastTiledFocus(), b.number());
    EXPECT_TRUE(manager.recentlySelectedApps().empty());

    click(c);
    tick(0.5);
    // C and D exchange cells; the others keep theirs.
    EXPECT_EQ(framesOf({&c, &d, &b, &a}), stack(4));
    EXPECT_EQ(manager.recentlySelectedApps(), std::vector<std::string>{"com.example.C"});
    EXPECT_EQ(movesOfPassAfter(0.5), 0u);
}

TEST_F(AutoTilingTest, ANewlyChosenWindowBeyondTheLimitTakesTheMainCell) {
    auto& a = open("com.example.A", "A");
    auto& b = open("com.example.B", "B");
    auto& c = open("com.example.C", "C");
    auto& d = open("com.example.D", "D");
    manager.configureAutoTiling(options);
    ASSERT_EQ(framesOf({&d, &c, &b, &a}), stack(4));
    auto& w = open("com.example.W", "W", Rect(300, 300, 400, 300));
    click(w);
    tick(0.5);
    // W becomes the main window, D (the main one) takes the last stack cell, A drops out.
    EXPECT_EQ(framesOf({&w, &c, &b, &d}), stack(4));
    EXPECT_EQ(a.frame(), stack(4)[3]);
    EXPECT_EQ(order(), (std::vector<std::uint32_t>{w.number(), c.number(), b.number(), d.number()}));
}

TEST_F(AutoTilingTest, AHeldMouseButtonSuspendsThePass) {
    auto& a = open("com.example.A", "A");
    auto& b = open("com.example.B", "B");
    manager.configureAutoTiling(options);
    desktop.pointer().press(platform::Pointer::leftButton);
    manager.floatWindow(lentora(b));
    EXPECT_EQ(movesOfPassAfter(0.5), 0u);
    desktop.pointer().release(platform::Pointer::leftButton);
    tick(0.5);
    EXPECT_EQ(a.frame(), stack(1)[0]);
}

TEST_F(AutoTilingTest, DragSnappingCanHoldTheTiling) {
    auto& a = open("com.example.A", "A");
    auto& b = open("com.example.B", "B");
    manager.configureAutoTiling(options);
    bool held = true;
    manager.setTilingHold([&] { return held; });
    manager.floatWindow(lentora(b));
    tick(0.5);
    EXPECT_EQ(a.frame(), stack(2)[1]);
    held = false;
    tick(0.5);
    EXPECT_EQ(a.frame(), stack(1)[0]);
}

TEST_F(AutoTilingTest, OptionChangesRepopulateMirrorOrForget) {
    auto& a = open("com.example.A", "A");
    auto& b = open("com.example.B", "B");
    auto& c = open("com.example.C", "C");
    manager.configureAutoTiling(options);

    options.primaryStyle = PrimaryTilingStyle::mainRight;
    manager.configureAutoTiling(options);
    EXPECT_EQ(framesOf({&c, &b, &a}), stack(3, true));

    options.primaryStyle = PrimaryTilingStyle::quadrants;
    manager.configureAutoTiling(options);
    EXPECT_EQ(framesOf({&c, &b, &a}), MainStackLayout::quadrantFrames(area, 3, 0, {}, {}));

    // Secondary tiling alone: the main display is not tiled, and floating windows are forgotten
    // once both switches are off.
    manager.floatWindow(lentora(a));
    options.primary = false;
    options.secondary = true;
    manager.configureAutoTiling(options);
    EXPECT_TRUE(manager.tiledDisplays().empty());
    EXPECT_EQ(manager.floatingWindows().size(), 1u);
    options.secondary = false;
    desktop.clearRecords();
    manager.configureAutoTiling(options);
    EXPECT_TRUE(manager.floatingWindows().empty());
    EXPECT_EQ(moves(), 0u);
    // With tiling off, floating remembers nothing.
    manager.floatWindow(lentora(a));
    EXPECT_TRUE(manager.floatingWindows().empty());
}

TEST_F(AutoTilingTest, SecondaryDisplaysAreGridsThatKeepExtraWindowsOut) {
    desktop.addScreen(Sim::ScreenSpec(Rect(1440, 0, 1920, 1080)).named("External"));
    std::vector<SimulatedWindow*> windows;
    for (int i = 0; i < 10; ++i) {
        windows.push_back(&open("com.example.App" + std::to_string(i), "W", Rect(1500 + 10 * i, 100, 400, 300)));
    }
    Rect untouched = windows[0]->frame();
    options.primary = false;
    options.secondary = true;
    manager.configureAutoTiling(options);
    // The external screen in Accessibility coordinates: its top lies 180 points above the main one's.
    auto cells = MainStackLayout::gridFrames(Rect(1440, -180, 1920, 1080), 4, 2, 0, {}, {});
    // Front to back: the last opened gets the first cell; the two backmost get none but stay in
    // the order, after the tiled ones.
    for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(windows[9 - i]->frame(), cells[i]) << i;
    EXPECT_EQ(windows[0]->frame(), untouched);
    EXPECT_EQ(order(2).size(), 10u);
    EXPECT_EQ(order(2)[9], windows[0]->number());
    EXPECT_EQ(movesOfPassAfter(0.5), 0u);
}

TEST_F(AutoTilingTest, ShowAllBringsMinimizedWindowsBackIntoTheQuadrants) {
    auto& a = open("com.example.A", "A");
    auto& b = open("com.example.B", "B");
    auto& c = open("com.example.C", "C");
    auto& d = open("com.example.D", "D");
    auto& e = open("com.example.E", "E");
    click(a);
    click(d);
    d.setMinimized(true);
    c.setMinimized(true);

    // Auto-tiling is off: the windows are placed after a moment, and no layout is kept.
    manager.repopulate({}, true, false, true);
    EXPECT_FALSE(d.isMinimized());
    EXPECT_TRUE(c.isMinimized()); // the fifth-ranked window stays where it is
    EXPECT_EQ(a.frame(), Rect(100, 100, 500, 400));
    desktop.scheduler().advance(WindowManager::showAllPlacementDelay);
    // Most recently chosen first; then visible windows front to back before minimized ones.
    EXPECT_EQ(framesOf({&d, &a, &e, &b}), MainStackLayout::quadrantFrames(area, 4, 0, {}, {}));
    EXPECT_TRUE(manager.tiledDisplays().empty());
    // The best-ranked window ends in front.
    EXPECT_EQ(desktop.windowOrder().front(), &d);
}

TEST_F(AutoTilingTest, RepopulatingPassesOverAWindowThatStaysMinimizedAndNamesThoseItBroughtBack) {
    options.primaryLimit = 2;
    manager.configureAutoTiling(options);
    auto& a = open("com.example.A", "A");
    auto& b = open("com.example.B", "B");
    auto& c = open("com.example.C", "C");
    for (auto* window : {&a, &b}) window->setMinimized(true);
    b.application().setHidden(true);
    desktop.refuseSetting(a.elementHandle(), "AXMinimized", platform::AXError::cannotComplete);
    std::vector<WindowManager::MinimizedWindow> records{manager.minimizedWindow(a.elementHandle()),
                                                        manager.minimizedWindow(b.elementHandle())};

    // C, then A (which refuses), then B: B takes the second tile and its application shows again.
    EXPECT_EQ(manager.repopulate(records, true, false, false), std::set<std::uint32_t>{b.number()});
    EXPECT_TRUE(a.isMinimized());
    EXPECT_FALSE(b.isMinimized());
    EXPECT_FALSE(b.application().isHidden());
    EXPECT_EQ(order(), (std::vector<std::uint32_t>{c.number(), b.number()}));
    // The pass leaves the restored window a moment to come back.
    EXPECT_EQ(movesOfPassAfter(0.4), 0u);
    tick(0.1);
    EXPECT_EQ(framesOf({&c, &b}), stack(2));
}

TEST_F(AutoTilingTest, ASecondShowAllCancelsTheFirstPlacement) {
    auto& a = open("com.example.A", "A");
    auto& b = open("com.example.B", "B");
    manager.repopulate({}, true, false, true);
    desktop.scheduler().advance(0.2);
    b.close();
    manager.repopulate({}, true, false, true);
    desktop.scheduler().advance(0.3);
    EXPECT_EQ(a.frame(), Rect(100, 100, 500, 400)); // the first placement did not run
    desktop.scheduler().advance(0.2);
    EXPECT_EQ(a.frame(), MainStackLayout::quadrantFrames(area, 1, 0, {}, {})[0]);
}

TEST_F(AutoTilingTest, QuadrantShowAllWithTilingOnKeepsTheQuadrants) {
    auto& a = open("com.example.A", "A");
    auto& b = open("com.example.B", "B");
    auto& c = open("com.example.C", "C");
    manager.configureAutoTiling(options);
    manager.floatWindow(lentora(a));
    tick(0.5);
    manager.repopulate({}, true, false, true);
    EXPECT_TRUE(manager.showAllUsesQuadrants());
    desktop.scheduler().advance(WindowManager::showAllPlacementDelay);
    auto quadrants = MainStackLayout::quadrantFrames(area, 3, 0, {}, {});
    // Quadrants take floating windows too, and they join the layout.
    EXPECT_EQ(framesOf({&c, &b, &a}), quadrants);
    EXPECT_TRUE(manager.floatingWindows().empty());
    EXPECT_EQ(order(), (std::vector<std::uint32_t>{c.number(), b.number(), a.number()}));
    EXPECT_EQ(movesOfPassAfter(0.5), 0u);
    EXPECT_EQ(movesOfPassAfter(0.5), 0u);
}

TEST_F(AutoTilingTest, SwapAndInsertTiles) {
    auto& a = open("com.example.A", "A");
    auto& b = open("com.example.B", "B");
    auto& c = open("com.example.C", "C");
    manager.configureAutoTiling(options);
    ASSERT_EQ(manager.tiledDisplay(lentora(b)), 1u);

    // The pointer over A's cell (screen coordinates: y up from the bottom of the main screen).
    Rect cell = stack(3)[2];
    auto target = manager.tileSwapTarget(Point{cell.midX(), 900 - cell.midY()}, 1);
    ASSERT_EQ(target, (WindowManager::TileSwapTarget{1, a.number(), cell}));
    EXPECT_EQ(manager.tileSwapTarget(Point{cell.midX(), 900 - cell.midY()}, 2), std::nullopt);
    manager.commitTileSwap(*target, lentora(b));
    EXPECT_EQ(framesOf({&c, &a, &b}), stack(3));

    // An option-drag of a window that is not tiled proposes the cells of a four-window stack.
    auto& w = open("com.example.W", "W", Rect(300, 300, 400, 300));
    manager.floatWindow(lentora(w));
    auto drop = manager.tileDrop(Point{100, 800}, lentora(w));
    ASSERT_TRUE(drop);
    EXPECT_EQ(drop->index, 0);
    EXPECT_EQ(drop->frame, stack(4)[0]);
    // One of the tiled three proposes the cells of three.
    EXPECT_EQ(manager.tileDrop(Point{100, 800}, lentora(a))->frame, stack(3)[0]);

    manager.joinTiling(lentora(w), desktop.screenList()[0], drop->index);
    EXPECT_EQ(framesOf({&w, &c, &a, &b}), stack(4));
    EXPECT_EQ(manager.preferredPrimaryWindows(), std::set<std::uint32_t>{w.number()});

    // A swap whose target has gone floats the dragged window where it was dropped.
    auto gone = manager.tileSwapTarget(Point{cell.midX(), 900 - stack(4)[3].midY()}, 1);
    ASSERT_TRUE(gone);
    desktop.window(gone->windowID)->setMinimized(true);
    manager.commitTileSwap(*gone, lentora(c));
    EXPECT_TRUE(manager.floatingWindows().contains(c.number()));
    EXPECT_EQ(manager.tiledDisplay(lentora(c)), std::nullopt);
}

TEST_F(AutoTilingTest, ASwapBeyondTheLimitFloatsTheWindow) {
    options.primaryLimit = 2;
    auto& a = open("com.example.A", "A");
    auto& b = open("com.example.B", "B");
    auto& c = open("com.example.C", "C");
    manager.configureAutoTiling(options);
    ASSERT_EQ(manager.tiledDisplay(lentora(a)), std::nullopt); // beyond the limit
    manager.commitTileSwap({1, c.number(), stack(2)[0]}, lentora(a));
    EXPECT_TRUE(manager.floatingWindows().contains(a.number()));
    EXPECT_EQ(framesOf({&c, &b}), stack(2));
}

TEST_F(AutoTilingTest, ResizingATileSetsTheProportions) {
    auto& a = open("com.example.A", "A");
    auto& b = open("com.example.B", "B");
    manager.configureAutoTiling(options);
    Rect before = a.frame();
    // The right tile is dragged by its left edge to 400 points wide.
    a.setFrame(Rect(1040, 25, 400, 875));
    manager.resizeTiledWindow(lentora(a), before);
    auto fraction = manager.tiledDisplays().at(1).mainFraction;
    ASSERT_TRUE(fraction);
    EXPECT_NEAR(*fraction, 1 - 400.0 / 1440, 1e-12);
    EXPECT_EQ(framesOf({&b, &a}), MainStackLayout::frames(area, 2, 0, fraction, {}, false));

    // Very narrow is clamped, and a resize of 3 points changes nothing.
    before = a.frame();
    a.setFrame(Rect(1340, 25, 100, 875));
    manager.resizeTiledWindow(lentora(a), before);
    EXPECT_DOUBLE_EQ(*manager.tiledDisplays().at(1).mainFraction, 0.8);
    Rect cell = a.frame();
    a.setFrame(Rect(cell.minX() + 3, cell.minY(), cell.width() - 3, cell.height()));
    manager.resizeTiledWindow(lentora(a), cell);
    EXPECT_DOUBLE_EQ(*manager.tiledDisplays().at(1).mainFraction, 0.8);
    EXPECT_EQ(b.frame(), MainStackLayout::frames(area, 2, 0, 0.8, {}, false)[0]);
}

TEST_F(AutoTilingTest, ResizingAQuadrantRowSetsTheRowWeights) {
    options.primaryStyle = PrimaryTilingStyle::quadrants;
    auto& a = open("com.example.A", "A");
    auto& b = open("com.example.B", "B");
    auto& c = open("com.example.C", "C");
    manager.configureAutoTiling(options);
    // The upper right window's bottom edge moves to a third of the height.
    Rect before = b.frame();
    b.setFrame(Rect(before.minX(), before.minY(), before.width(), 875.0 / 3));
    manager.resizeTiledWindow(lentora(b), before);
    auto weights = manager.tiledDisplays().at(1).stackWeights;
    ASSERT_EQ(weights.size(), 2u);
    EXPECT_NEAR(weights[0], 1.0 / 3, 1e-12);
    EXPECT_NEAR(weights[1], 2.0 / 3, 1e-12);
    // B is within 4 points of its new cell and stays; A below it grows upwards.
    auto cells = MainStackLayout::quadrantFrames(area, 3, 0, {}, weights);
    EXPECT_EQ(cells[1], Rect(720, 25, 720, 291));
    EXPECT_EQ(framesOf({&c, &a}), (std::vector<Rect>{cells[0], cells[2]}));
}

TEST_F(AutoTilingTest, DraggingASnappedWindowGivesItsEarlierSizeBack) {
    auto& a = open("com.example.A", "A", Rect(200, 100, 600, 400));
    manager.snap(lentora(a), LentoraAction::left, std::nullopt, 0.0);
    Rect snapped = a.frame();
    ASSERT_EQ(snapped, Rect(0, 25, 720, 875));
    // Moved 20 points since: nothing happens.
    manager.unsnapForDrag(lentora(a), snapped.offsetBy(20, 0), Point{360, 40});
    EXPECT_EQ(a.frame(), snapped);
    // The pointer at a quarter of the width keeps that place along the restored window.
    manager.unsnapForDrag(lentora(a), snapped, Point{180, 40});
    EXPECT_EQ(a.frame(), Rect(180 - 150, 25, 600, 400));
    EXPECT_FALSE(manager.restoreFrames().contains(a.number()));
}

TEST_F(AutoTilingTest, AWindowOnNoScreenBelongsToTheMainDisplayOnly) {
    desktop.addScreen(Sim::ScreenSpec(Rect(1440, 0, 1280, 800)).named("Second"));
    options.secondary = true;
    auto& a = open("com.example.A", "A");
    auto& lost = open("com.example.Lost", "Lost", Rect(-5000, 4000, 500, 400));
    manager.configureAutoTiling(options);
    EXPECT_EQ(order(1), (std::vector<std::uint32_t>{lost.number(), a.number()}));
    EXPECT_EQ(order(2), std::vector<std::uint32_t>{});
    EXPECT_EQ(framesOf({&lost, &a}), stack(2));
    EXPECT_EQ(movesOfPassAfter(0.5), 0u);
}

// The pass asks an application for its windows again only when the window server lists other
// windows for it, or one it lists was not among them: a window that Accessibility does not show
// yet is tiled as soon as it does.
TEST_F(AutoTilingTest, AWindowAccessibilityShowsLateIsTiledOnceItDoes) {
    auto& a = open("com.example.A", "A");
    auto& b = open("com.example.B", "B");
    desktop.refuseAttribute(b.application().element().handle(), "AXWindows", platform::AXError::cannotComplete);
    manager.configureAutoTiling(options);
    EXPECT_EQ(order(), std::vector<std::uint32_t>{a.number()});
    tick(0.5);
    EXPECT_EQ(order(), std::vector<std::uint32_t>{a.number()});
    desktop.clearAccessibilityFailures();
    tick(0.5);
    EXPECT_EQ(order(), (std::vector<std::uint32_t>{a.number(), b.number()}));
    EXPECT_EQ(framesOf({&a, &b}), stack(2));
}

// Tiled windows dragged with the mouse as a user does, the drag snapper watching: presses on
// title bars (Accessibility coordinates), the window moving with the pointer, the release.
class TilingDragTest : public AutoTilingTest {
protected:
    TilingDragTest() {
        snapper.start();
        manager.setActive(true);
    }

    void mouse(Sim::MouseAction action, Point at) {
        desktop.mouse(action, at, 0);
        desktop.scheduler().runPending();
    }
    // Drags a window by its title bar onto the middle of a cell and lets go `seconds` after the
    // press.
    void drag(const SimulatedWindow& window, const Rect& onto, double seconds) {
        Point grip{window.frame().midX(), window.frame().minY() + 10};
        mouse(Sim::MouseAction::down, grip);
        mouse(Sim::MouseAction::drag, {grip.x + 30, grip.y + 30});
        desktop.scheduler().advance(seconds);
        mouse(Sim::MouseAction::drag, {onto.midX(), onto.midY()});
        mouse(Sim::MouseAction::up, {onto.midX(), onto.midY()});
    }
    void touchTrackpad(bool touching) {
        auto state = pipeline.lock();
        if (touching) {
            state->touchingTrackpads.insert(trackpad.device());
        } else {
            state->touchingTrackpads.erase(trackpad.device());
        }
    }

    GesturePipeline pipeline;
    Multitouch multitouch{desktop.multitouch()};
    platform::sim::SimulatedTrackpad& trackpad = desktop.addTrackpad(false);
    DragSnapper snapper{desktop.services(), manager, pipeline, multitouch};
};

// The press that starts a drag also brings the window to the front; whether the drag is quick
// (well within the 0.75 s in which a click counts as choosing a window) or slow, it is a swap.
// Parameters: the seconds from press to release, and whether the main window is dragged (onto
// the last stack tile) or a stack window (onto another stack tile).
class TilingDragSwapTest : public TilingDragTest, public testing::WithParamInterface<std::tuple<double, bool>> {};

TEST_P(TilingDragSwapTest, ADragOntoAnotherTileSwapsTheTwo) {
    const auto [seconds, fromMain] = GetParam();
    auto& a = open("com.example.A", "A");
    auto& b = open("com.example.B", "B");
    auto& c = open("com.example.C", "C");
    manager.configureAutoTiling(options);
    ASSERT_EQ(framesOf({&c, &b, &a}), stack(3));
    // The focus moves on without a click, so the dragged window is not the last focused one.
    auto& focused = fromMain ? b : c;
    focused.application().focus(focused);
    desktop.makeFrontmost(focused.application());
    tick(1);

    drag(fromMain ? c : b, stack(3)[2], seconds);
    tick(0.1);
    if (fromMain) {
        EXPECT_EQ(framesOf({&a, &b, &c}), stack(3));
        EXPECT_EQ(order(), (std::vector<std::uint32_t>{a.number(), b.number(), c.number()}));
    } else {
        EXPECT_EQ(framesOf({&c, &a, &b}), stack(3));
        EXPECT_EQ(order(), (std::vector<std::uint32_t>{c.number(), a.number(), b.number()}));
    }
    EXPECT_EQ(movesOfPassAfter(0.5), 0u);
}

INSTANTIATE_TEST_SUITE_P(QuickAndSlow, TilingDragSwapTest,
                         testing::Combine(testing::Values(0.1, 1.0), testing::Bool()));

TEST_F(TilingDragTest, ASwapCancelledByANewClickPutsTheWindowBackOnItsTile) {
    auto& a = open("com.example.A", "A");
    auto& b = open("com.example.B", "B");
    auto& c = open("com.example.C", "C");
    manager.configureAutoTiling(options);
    // Dropped on A's tile while a finger rests: the swap waits for the finger.
    touchTrackpad(true);
    drag(b, stack(3)[2], 1.0);
    tick(0.5);
    ASSERT_TRUE(snapper.waitsForLift());
    EXPECT_NE(b.frame(), stack(3)[1]);
    // A click inside C (not on its title bar) before the finger lifts cancels the swap.
    mouse(Sim::MouseAction::down, {400, 500});
    mouse(Sim::MouseAction::up, {400, 500});
    touchTrackpad(false);
    EXPECT_FALSE(snapper.waitsForLift());
    tick(0.5);
    EXPECT_EQ(framesOf({&c, &b, &a}), stack(3));
    EXPECT_EQ(movesOfPassAfter(0.5), 0u);
}

} // namespace autotiling_test

} // namespace corvane
