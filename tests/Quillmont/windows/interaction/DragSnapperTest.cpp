#include "Quillmont/actions/SettingsTable.h"
#include "Quillmont/windows/interaction/DragSnapper.h"

#include "Quillmont/input/GesturePipeline.h"
#include "Quillmont/input/Multitouch.h"
#include "Quillmont/windows/LentoraIntegration.h"
#include "ZadizezIved/KeyCombo.h"
#include "platform/InputMonitoring.h"
#include "platform/Preferences.h"
#include "platform/sim/SimulatedDesktop.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace corvane {

namespace {

using platform::sim::SimulatedDesktop;
using DragMouse = SimulatedDesktop::MouseAction;

constexpr std::uint64_t dragOption = KeyCombo::maskAlternate;

// Tiles the test lays out: the tile edits answer from them and are recorded instead of
// re-tiling, so the snapper's decisions show on their own.
class DragTilesDouble final : public DragTiling {
public:
    std::optional<std::uint32_t> tiled;
    std::vector<TileSwapTarget> tiles;
    std::vector<TileDrop> drops;
    std::vector<LentoraWindow> dragsBegun;
    std::vector<std::string>& calls;
    std::function<bool()> hold;

    explicit DragTilesDouble(std::vector<std::string>& record) : calls(record) {}

    std::optional<std::uint32_t> tiledDisplay(const LentoraWindow&) override { return tiled; }
    void unsnapForDrag(const LentoraWindow&, const Rect&, Point) override {}
    std::optional<TileDrop> tileDrop(Point at, const LentoraWindow&) override {
        for (const auto& drop : drops) {
            if (drop.frame.contains(toAX(at))) return drop;
        }
        return std::nullopt;
    }
    std::optional<TileSwapTarget> tileSwapTarget(Point at, std::uint32_t display) override {
        for (const auto& tile : tiles) {
            if (tile.display == display && tile.frame.contains(toAX(at))) return tile;
        }
        return std::nullopt;
    }
    void commitTileSwap(const TileSwapTarget& target, const LentoraWindow&) override {
        calls.push_back("swap with " + std::to_string(target.windowID));
    }
    void abandonTileSwap(const TileSwapTarget& target) override {
        calls.push_back("abandon swap with " + std::to_string(target.windowID));
    }
    void beginDrag(const LentoraWindow& window) override { dragsBegun.push_back(window); }
    void finishFloatingDrag(const LentoraWindow&) override { calls.push_back("float after drag"); }
    void resizeTiledWindow(const LentoraWindow&, const Rect& from) override {
        calls.push_back("resize from " + std::to_string(static_cast<int>(from.width())) + " wide");
    }
    void setTilingHold(std::function<bool()> answer) override { hold = std::move(answer); }

private:
    static Point toAX(Point at) { return {at.x, 900 - at.y}; }
};

// The window manager's own steps of a drop, recorded.
class DragJoinManager final : public WindowManager {
public:
    DragJoinManager(const platform::Services& services, std::vector<std::string>& record)
        : WindowManager(services), calls(record) {}

    void joinTiling(const LentoraWindow&, const platform::Screen&, std::int64_t index) override {
        calls.push_back("join at " + std::to_string(index));
    }
    void floatWindow(const LentoraWindow& window) override {
        calls.push_back("float");
        WindowManager::floatWindow(window);
    }

    std::vector<std::string>& calls;
};

class DragSnapperTest : public testing::Test {
protected:
    SimulatedDesktop desktop;
    platform::Screen screen = desktop.addScreen(Rect(0, 0, 1440, 900));
    platform::sim::SimulatedApplication& editor = desktop.addApplication(
        SimulatedDesktop::ApplicationSpec("com.example.Editor", "Editor"));
    platform::sim::SimulatedWindow& notes = editor.addWindow(Rect(720, 25, 720, 875), "Notes");
    platform::sim::SimulatedWindow& draft = editor.addWindow(Rect(200, 150, 700, 500), "Draft");
    platform::Services services = desktop.services();
    std::vector<std::string> calls;
    DragJoinManager manager{services, calls};
    DragTilesDouble tiling{calls};
    GesturePipeline pipeline;
    Multitouch multitouch{desktop.multitouch()};
    DragSnapper snapper{services, manager, tiling, pipeline, multitouch};

    void SetUp() override {
        // The window manager's own passes would move the windows the tests place; the tile edits
        // answer from the double above instead.
        manager.setTilingHold([] { return true; });
        desktop.makeFrontmost(editor);
        snapper.start();
        manager.setActive(true);
    }

    // The user works the mouse (Accessibility coordinates); the monitor hears it at once.
    void mouse(DragMouse action, Point at, std::uint64_t flags = 0) {
        desktop.mouse(action, at, flags);
        desktop.scheduler().runPending();
    }
    void wait(double seconds) { desktop.scheduler().advance(seconds); }
    void autoTile() { manager.configureAutoTiling(AutoTilingOptions{.primary = true}); }
    void setDragSnap(bool on) {
        settings::defaults(desktop.preferences(), settings::File::lentora).set("dragSnap", on);
    }
    // The preview once its animation has settled; none while it is hidden.
    std::optional<Rect> shownPreview() {
        wait(0.2);
        if (!snapper.preview().isVisible()) return std::nullopt;
        return snapper.preview().frame();
    }
    // Lays out two tiles, the left one the dragged window's.
    void tileSideBySide() {
        autoTile();
        draft.setFrame(Rect(0, 25, 720, 875));
        tiling.tiled = 1;
        tiling.tiles = {{1, draft.number(), Rect(0, 25, 720, 875)}, {1, notes.number(), Rect(720, 25, 720, 875)}};
    }
    // Drags the left tile over the right one and releases it there.
    void dropOnTheOtherTile() {
        mouse(DragMouse::down, {300, 35});
        mouse(DragMouse::drag, {1000, 300});
        mouse(DragMouse::up, {1000, 300});
    }
    void touch(const platform::sim::SimulatedTrackpad& trackpad, bool touching) {
        auto state = pipeline.lock();
        if (touching) {
            state->touchingTrackpads.insert(trackpad.device());
        } else {
            state->touchingTrackpads.erase(trackpad.device());
        }
    }
};

std::string dragZoneName(std::optional<LentoraAction> zone) { return zone ? std::string(zone->rawValue()) : "none"; }

} // namespace

TEST_F(DragSnapperTest, TheBoundariesOfPressesAndEdgeZones) {
    struct Case {
        const char* what;
        // A press on "Draft" at (200, 150, 700 × 500), Accessibility coordinates...
        std::optional<Point> press;
        bool autoTiling = false;
        // ...or a pointer (screen coordinates) over a screen of this frame.
        Point pointer;
        Rect screenFrame;
        std::string expected;
    };
    const Rect wide(0, 0, 1440, 900);
    const std::vector<Case> cases{
        {"59 pt below the top edge", Point{500, 209}, false, {}, {}, "move"},
        {"60 pt below the top edge", Point{500, 210}, false, {}, {}, "ignored"},
        {"12 pt inside the left edge, tiling", Point{212, 400}, true, {}, {}, "resize"},
        {"12.5 pt inside the left edge, tiling", Point{212.5, 400}, true, {}, {}, "ignored"},
        {"12 pt above the bottom edge, tiling", Point{500, 638}, true, {}, {}, "resize"},
        {"12 pt inside the left edge, no tiling", Point{212, 400}, false, {}, {}, "ignored"},
        {"title strip by the right edge, tiling", Point{895, 160}, true, {}, {}, "move resize"},
        {"5 pt from the left edge", std::nullopt, false, {5, 450}, wide, "left"},
        {"5.5 pt from the left edge", std::nullopt, false, {5.5, 450}, wide, "none"},
        {"6 pt from the right edge", std::nullopt, false, {1434, 450}, wide, "right"},
        {"6.5 pt from the right edge", std::nullopt, false, {1433.5, 450}, wide, "none"},
        {"6 pt from the top edge", std::nullopt, false, {720, 894}, wide, "maximize"},
        {"6.5 pt from the top edge", std::nullopt, false, {720, 893.5}, wide, "none"},
        {"the bottom edge", std::nullopt, false, {720, 0}, wide, "none"},
        {"top right corner", std::nullopt, false, {1439, 899}, wide, "topRight"},
        {"bottom right corner", std::nullopt, false, {1439, 1}, wide, "bottomRight"},
        {"600 pt screen: 120 pt corner", std::nullopt, false, {2, 480}, Rect(0, 0, 800, 600), "topLeft"},
        {"600 pt screen: below the corner", std::nullopt, false, {2, 479}, Rect(0, 0, 800, 600), "left"},
        {"600 pt screen: bottom corner", std::nullopt, false, {2, 120}, Rect(0, 0, 800, 600), "bottomLeft"},
        {"1000 pt screen: 140 pt corner", std::nullopt, false, {2, 860}, Rect(0, 0, 1200, 1000), "topLeft"},
        {"1000 pt screen: below the corner", std::nullopt, false, {2, 859}, Rect(0, 0, 1200, 1000), "left"},
        {"off every screen", std::nullopt, false, {-1, 450}, wide, "none"},
    };
    for (const auto& c : cases) {
        std::string observed;
        if (c.press) {
            manager.configureAutoTiling(AutoTilingOptions{.primary = c.autoTiling});
            mouse(DragMouse::down, *c.press);
            if (snapper.canMove()) observed = "move";
            if (snapper.canResize()) observed += observed.empty() ? "resize" : " resize";
            if (!snapper.isArmed()) observed = "ignored";
            mouse(DragMouse::up, *c.press);
        } else {
            observed = dragZoneName(
                DragSnapper::zone(c.pointer, {platform::Screen{c.screenFrame, c.screenFrame, 1, ""}}));
        }
        EXPECT_EQ(observed, c.expected) << c.what;
    }
}

TEST_F(DragSnapperTest, ADropAtTheLeftEdgeSnapsTheWindowToTheLeftHalfWithoutGap) {
    mouse(DragMouse::down, {500, 160});
    mouse(DragMouse::drag, {300, 300});
    EXPECT_TRUE(snapper.isMoving());
    EXPECT_EQ(calls, (std::vector<std::string>{"float"}));
    EXPECT_EQ(shownPreview(), std::nullopt);

    // 4 points from the left edge at mid height.
    mouse(DragMouse::drag, {4, 450});
    EXPECT_EQ(snapper.previewedZone(), LentoraAction::left);
    // The left half of the visible frame (screen coordinates), no gap.
    EXPECT_EQ(shownPreview(), Rect(0, 0, 720, 875));
    mouse(DragMouse::up, {4, 450});
    wait(0.05);
    EXPECT_NE(draft.frame(), Rect(0, 25, 720, 875));
    wait(0.02);
    EXPECT_EQ(draft.frame(), Rect(0, 25, 720, 875));

    // With "dragSnap" off nothing is previewed or snapped; the window stays where it is dropped.
    setDragSnap(false);
    mouse(DragMouse::down, {300, 35});
    mouse(DragMouse::drag, {1438, 450});
    EXPECT_FALSE(snapper.isArmed());
    mouse(DragMouse::up, {1438, 450});
    wait(0.2);
    EXPECT_EQ(draft.frame(), Rect(1138, 440, 720, 875));
}

TEST_F(DragSnapperTest, ThePaletteOpensAfterARestAndADropOnItsButtonSnaps) {
    mouse(DragMouse::down, {500, 160});
    mouse(DragMouse::drag, {300, 300});
    wait(0.49);
    EXPECT_FALSE(snapper.palette().isPresented());
    wait(0.02);
    ASSERT_TRUE(snapper.palette().isPresented());
    // Centred 16 pt under the pointer at (300, 600) in screen coordinates.
    EXPECT_EQ(snapper.palette().panelFrame(), Rect(85, 524, 430, 60));

    // Between the first two buttons nothing is selected; releasing there snaps nothing.
    mouse(DragMouse::drag, {150, 346});
    EXPECT_TRUE(snapper.palette().isPresented());
    EXPECT_EQ(snapper.previewedZone(), std::nullopt);
    const Rect before = draft.frame();
    mouse(DragMouse::up, {150, 346});
    EXPECT_FALSE(snapper.palette().isPresented());
    wait(0.2);
    EXPECT_EQ(draft.frame(), before);

    // Over the third button (bottom left) its cell is previewed and the drop snaps there.
    mouse(DragMouse::down, {150, draft.frame().minY() + 10});
    mouse(DragMouse::drag, {300, 300});
    wait(0.5);
    ASSERT_TRUE(snapper.palette().isPresented());
    mouse(DragMouse::drag, {85 + 6 + 120 + 29, 346});
    EXPECT_EQ(snapper.previewedZone(), LentoraAction::bottomLeft);
    // Moving into an edge zone closes the palette and shows the zone instead.
    mouse(DragMouse::drag, {720, 2});
    EXPECT_FALSE(snapper.palette().isPresented());
    EXPECT_EQ(snapper.previewedZone(), LentoraAction::maximize);
    mouse(DragMouse::drag, {300, 300});
    wait(0.5);
    mouse(DragMouse::drag, {85 + 6 + 120 + 29, 346});
    mouse(DragMouse::up, {85 + 6 + 120 + 29, 346});
    wait(0.07);
    EXPECT_EQ(draft.frame(), Rect(0, 462, 720, 438));
}

TEST_F(DragSnapperTest, HoldingOptionMidDragSwitchesBetweenSwapAndInsertPreviews) {
    tileSideBySide();
    tiling.drops = {{screen, 1, Rect(720, 25, 720, 437)}, {screen, 2, Rect(720, 462, 720, 438)}};
    mouse(DragMouse::down, {300, 35});
    mouse(DragMouse::drag, {1000, 300});
    // A tiled window does not float when its drag begins.
    EXPECT_TRUE(calls.empty());
    ASSERT_TRUE(snapper.previewedSwap());
    EXPECT_EQ(snapper.previewedSwap()->windowID, notes.number());
    EXPECT_EQ(shownPreview(), Rect(720, 0, 720, 875));
    EXPECT_TRUE(snapper.holdsTiling());

    // Option goes down without the pointer moving.
    desktop.inputMonitoring().mouse({platform::MonitoredEventType::flagsChanged, dragOption});
    desktop.scheduler().runPending();
    EXPECT_FALSE(snapper.previewedSwap());
    ASSERT_TRUE(snapper.previewedTileDrop());
    EXPECT_EQ(snapper.previewedTileDrop()->index, 1);
    EXPECT_EQ(shownPreview(), Rect(720, 438, 720, 437));
    // ...and up again.
    desktop.inputMonitoring().mouse({platform::MonitoredEventType::flagsChanged, 0});
    desktop.scheduler().runPending();
    EXPECT_FALSE(snapper.previewedTileDrop());
    EXPECT_EQ(shownPreview(), Rect(720, 0, 720, 875));

    // Released with option held over an insert cell: the window joins there 0.06 s later.
    mouse(DragMouse::drag, {1000, 600}, dragOption);
    EXPECT_EQ(snapper.previewedTileDrop()->index, 2);
    mouse(DragMouse::up, {1000, 600}, dragOption);
    wait(0.05);
    EXPECT_TRUE(calls.empty());
    wait(0.02);
    EXPECT_EQ(calls, (std::vector<std::string>{"join at 2"}));
    EXPECT_FALSE(snapper.holdsTiling());
}

TEST_F(DragSnapperTest, ASwapWaitsForTheFingersToLiftAndANewClickCancelsIt) {
    auto& builtIn = desktop.addTrackpad(true);
    auto& external = desktop.addTrackpad(false);
    tileSideBySide();

    // Over its own tile the preview hides, but the drop there still waits to swap.
    mouse(DragMouse::down, {300, 35});
    mouse(DragMouse::drag, {400, 300});
    EXPECT_EQ(snapper.previewedSwap()->windowID, draft.number());
    EXPECT_EQ(shownPreview(), std::nullopt);
    mouse(DragMouse::up, {400, 300});
    wait(0.07);
    EXPECT_EQ(calls, (std::vector<std::string>{"swap with " + std::to_string(draft.number())}));
    calls.clear();

    // A finger resting on a trackpad delays the swap as long as it rests.
    draft.setFrame(Rect(0, 25, 720, 875));
    touch(external, true);
    dropOnTheOtherTile();
    wait(1.0);
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(snapper.waitsForLift());
    EXPECT_TRUE(tiling.hold());
    touch(external, false);
    wait(0.06);
    EXPECT_EQ(calls, (std::vector<std::string>{"swap with " + std::to_string(notes.number())}));
    EXPECT_FALSE(tiling.hold());
    calls.clear();

    // The built-in trackpad does not count while the system ignores it.
    draft.setFrame(Rect(0, 25, 720, 875));
    touch(builtIn, true);
    pipeline.lock()->ignoreBuiltInTrackpad = true;
    dropOnTheOtherTile();
    wait(0.07);
    EXPECT_EQ(calls.size(), 1u);
    pipeline.lock()->ignoreBuiltInTrackpad = false;
    calls.clear();

    // A new click before the finger lifts cancels the swap; the window is to go back to its tile.
    draft.setFrame(Rect(0, 25, 720, 875));
    dropOnTheOtherTile();
    wait(0.5);
    mouse(DragMouse::down, {1000, 600});
    EXPECT_FALSE(snapper.waitsForLift());
    mouse(DragMouse::up, {1000, 600});
    touch(builtIn, false);
    wait(1.0);
    EXPECT_EQ(calls, (std::vector<std::string>{"abandon swap with " + std::to_string(notes.number())}));

    // Every drag that moved the window told the tiling it began (not a choice of the window).
    EXPECT_EQ(tiling.dragsBegun.size(), 4u);
    for (const auto& dragged : tiling.dragsBegun) EXPECT_EQ(dragged.el, draft.elementHandle());
}

TEST_F(DragSnapperTest, PressesThatNeverMoveTheWindowShowNothing) {
    // A resize near a tiled window's edge re-divides the layout on release.
    tileSideBySide();
    mouse(DragMouse::down, {715, 400});
    ASSERT_TRUE(snapper.canResize());
    draft.setFrame(Rect(0, 25, 800, 875));
    mouse(DragMouse::drag, {795, 400});
    EXPECT_FALSE(snapper.isMoving());
    mouse(DragMouse::up, {795, 400});
    wait(0.05);
    EXPECT_TRUE(calls.empty());
    wait(0.02);
    EXPECT_EQ(calls, (std::vector<std::string>{"resize from 720 wide"}));

    // A press that has not moved the window within 30 drag events stays still for the rest.
    manager.configureAutoTiling({});
    tiling.tiled.reset();
    draft.setFrame(Rect(200, 150, 700, 500));
    mouse(DragMouse::down, {500, 190}); // below the system's title strip: nothing moves
    for (int i = 0; i < DragSnapper::maximumChecks; ++i) mouse(DragMouse::drag, {500.0 + i, 190});
    draft.setFrame(Rect(0, 150, 700, 500));
    mouse(DragMouse::drag, {3, 450});
    EXPECT_FALSE(snapper.isMoving());
    EXPECT_EQ(shownPreview(), std::nullopt);
    mouse(DragMouse::up, {3, 450});
    wait(0.2);
    EXPECT_EQ(draft.frame(), Rect(0, 150, 700, 500));
}

TEST_F(DragSnapperTest, TheMonitorFollowsTheSwitches) {
    // Started twice, one monitor; without "dragSnap" and auto-tiling it ignores every press.
    snapper.start();
    EXPECT_EQ(desktop.inputMonitoring().mouseMonitorCount(), 1u);
    setDragSnap(false);
    mouse(DragMouse::down, {500, 160});
    EXPECT_FALSE(snapper.isArmed());
    mouse(DragMouse::up, {500, 160});

    // Switching "dragSnap" off mid-drag: the settings page resets the press, hiding its preview.
    setDragSnap(true);
    mouse(DragMouse::down, {500, 160});
    mouse(DragMouse::drag, {2, 450});
    ASSERT_TRUE(shownPreview());
    setDragSnap(false);
    snapper.reset();
    EXPECT_EQ(shownPreview(), std::nullopt);
    mouse(DragMouse::up, {2, 450});
    wait(0.2);
    EXPECT_NE(draft.frame().width(), 720);

    snapper.stop();
    EXPECT_EQ(desktop.inputMonitoring().mouseMonitorCount(), 0u);
    EXPECT_FALSE(snapper.isMonitoring());
    // The auto-tiler is no longer held by it.
    EXPECT_FALSE(tiling.hold);
}

} // namespace corvane
