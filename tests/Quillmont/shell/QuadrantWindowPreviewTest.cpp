#include "Quillmont/input/GestureOptions.h"
#include "Quillmont/shell/QuadrantWindowPreview.h"
#include "Quillmont/windows/LentoraIntegration.h"
#include "Quillmont/windows/interaction/SnapPanels.h"
#include "support/ActiveWindowManager.h"
#include "support/StoreFixture.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace corvane {

namespace {

using PlacementKind = WindowPlacementPreview::Placement::Kind;
using PreviewPlacement = WindowPlacementPreview::Placement;
using PreviewSim = platform::sim::SimulatedDesktop;

// One 1440 × 900 screen, its visible frame (0, 0, 1440, 875) in screen coordinates; Notes in
// front with one window at (100, 100, 600, 400) in Accessibility coordinates, which is
// (100, 400, 600, 400) in screen coordinates. Three-finger swipes left and up are assigned
// placement shortcuts, down a shortcut that places nothing.
class QuadrantWindowPreviewTest : public StoreFixture {
protected:
    QuadrantWindowPreviewTest() {
        desktop.addScreen(PreviewSim::ScreenSpec(Rect(0, 0, 1440, 900)).named("Built-in"));
        store = launch();
        EXPECT_TRUE(desktop.files().createDirectories(store->configURL().parent_path()));
        assign({{"3-swipe-left", "ctrl+opt+left"}, {"3-swipe-up", "opt+ctrl+U"}, {"3-swipe-down", "cmd+w"}});
        desktop.makeFrontmost(notes);
    }

    // Each gesture gets the keys globally and in Notes' profile (in front, Notes gets only what
    // its profile assigns).
    void assign(const std::vector<std::pair<std::string, std::string>>& keys) {
        Store::ActionMap actions;
        for (const auto& [gesture, combo] : keys) {
            actions[gesture] = Action{.keys = combo};
            actions["app-gesture:com.apple.Notes:" + gesture] = Action{.keys = combo};
        }
        EXPECT_TRUE(store->save(std::move(actions)));
    }

    void pending(std::optional<Gesture> gesture) { preview.update(gesture, *store); }
    const HeadlessSnapPreview& panel() { return view; }

    std::unique_ptr<Store> store;
    platform::sim::SimulatedApplication& notes = desktop.addApplication({"com.apple.Notes", "Notes"});
    platform::sim::SimulatedWindow& window = notes.addWindow(Rect(100, 100, 600, 400), "Groceries");
    HeadlessSnapPreview view;
    QuadrantWindowPreview preview{desktop.services(), view};
    const Gesture left = Gesture::swipe(3, Gesture::Direction::left);
    const Gesture up = Gesture::swipe(3, Gesture::Direction::up);
    const Gesture down = Gesture::swipe(3, Gesture::Direction::down);
    // The left half and the upper-left quarter of the visible frame, with the gap 8.
    const Rect leftHalf{8, 8, 708, 859};
    const Rect upperLeft{8, 441, 708, 426};
};

std::optional<PreviewPlacement> placementOf(std::optional<std::string> keys, std::optional<ActionKind> kind = {}) {
    return QuadrantWindowPreview::placementFor(Action{.keys = std::move(keys), .preset = kind});
}

} // namespace

TEST(QuadrantWindowPreviewPlacements, ShortcutsAreComparedAsParsedKeyCombos) {
    using Q = Gesture::Quadrant;
    using D = Gesture::Direction;
    const std::vector<std::pair<std::string, PreviewPlacement>> cases = {
        {"ctrl+opt+u", {.kind = PlacementKind::quadrant, .quadrant = Q::upperLeft}},
        {"ctrl+opt+i", {.kind = PlacementKind::quadrant, .quadrant = Q::upperRight}},
        {"ctrl+opt+j", {.kind = PlacementKind::quadrant, .quadrant = Q::lowerLeft}},
        {"ctrl+opt+k", {.kind = PlacementKind::quadrant, .quadrant = Q::lowerRight}},
        {"ctrl+opt+left", {.kind = PlacementKind::half, .side = D::left}},
        {"ctrl+opt+right", {.kind = PlacementKind::half, .side = D::right}},
        {"ctrl+opt+up", {.kind = PlacementKind::half, .side = D::up}},
        {"ctrl+opt+down", {.kind = PlacementKind::half, .side = D::down}},
        {"ctrl+opt+return", {.kind = PlacementKind::maximize}},
        {"ctrl+opt+f", {.kind = PlacementKind::fullScreen}},
        {"ctrl+opt+c", {.kind = PlacementKind::center}},
        // Other order and case, blanks: the same keys.
        {"OPT + ctrl + U", {.kind = PlacementKind::quadrant, .quadrant = Q::upperLeft}},
    };
    for (const auto& [keys, expected] : cases) EXPECT_EQ(placementOf(keys), expected) << keys;
    // Whatever the kind: only the keys count.
    EXPECT_EQ(placementOf("ctrl+opt+return", ActionKind::globalHotkey),
              PreviewPlacement{.kind = PlacementKind::maximize});
    for (const char* keys : {"ctrl+opt+shift+u", "ctrl+u", "cmd+space", "ctrl+opt+", "ctrl+opt+nonsense"}) {
        EXPECT_EQ(placementOf(keys), std::nullopt) << keys;
    }
    EXPECT_EQ(placementOf(std::nullopt, ActionKind::missionControl), std::nullopt);
    EXPECT_EQ(QuadrantWindowPreview::placementFor(std::nullopt), std::nullopt);
}

TEST(QuadrantWindowPreviewPlacements, FramesOnTheVisibleFrameWithTheGapRoundedOutward) {
    using Q = Gesture::Quadrant;
    using D = Gesture::Direction;
    // A 1440 × 875 visible frame at (0, 25) of a 1440 × 900 screen, gap 8.
    const platform::Screen screen{.frame = Rect(0, 0, 1440, 900),
                                  .visibleFrame = Rect(0, 25, 1440, 875),
                                  .displayID = {},
                                  .name = {}};
    struct Case {
        PreviewPlacement placement;
        std::optional<Rect> window;
        Rect expected;
    };
    const std::vector<Case> cases = {
        // Computed as (8, 466.5, 708, 425.5), shown whole points outward.
        {{.kind = PlacementKind::quadrant, .quadrant = Q::upperLeft}, std::nullopt, Rect(8, 466, 708, 426)},
        {{.kind = PlacementKind::quadrant, .quadrant = Q::upperRight}, std::nullopt, Rect(724, 466, 708, 426)},
        {{.kind = PlacementKind::quadrant, .quadrant = Q::lowerLeft}, std::nullopt, Rect(8, 33, 708, 426)},
        {{.kind = PlacementKind::quadrant, .quadrant = Q::lowerRight}, std::nullopt, Rect(724, 33, 708, 426)},
        {{.kind = PlacementKind::half, .side = D::left}, std::nullopt, Rect(8, 33, 708, 859)},
        {{.kind = PlacementKind::half, .side = D::right}, std::nullopt, Rect(724, 33, 708, 859)},
        {{.kind = PlacementKind::half, .side = D::up}, std::nullopt, Rect(8, 466, 1424, 426)},
        {{.kind = PlacementKind::half, .side = D::down}, std::nullopt, Rect(8, 33, 1424, 426)},
        {{.kind = PlacementKind::maximize}, Rect(1, 2, 3, 4), Rect(0, 25, 1440, 875)},
        {{.kind = PlacementKind::fullScreen}, std::nullopt, Rect(0, 0, 1440, 900)},
        // The window's size centred; larger than the visible frame, it is cut to it.
        {{.kind = PlacementKind::center}, Rect(50, 50, 800, 600), Rect(320, 162, 800, 601)},
        {{.kind = PlacementKind::center}, Rect(50, 50, 2000, 1200), Rect(0, 25, 1440, 875)},
        // Without a window, two thirds of the visible frame.
        {{.kind = PlacementKind::center}, std::nullopt, Rect(240, 170, 960, 585)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QuadrantWindowPreview::frame(c.placement, screen, c.window, 8), c.expected)
            << static_cast<int>(c.placement.kind);
    }

    // Narrower than three gaps: no quarters or halves, the rest as before.
    const platform::Screen narrow{.frame = Rect(0, 0, 20, 900),
                                  .visibleFrame = Rect(0, 0, 20, 875),
                                  .displayID = {},
                                  .name = {}};
    EXPECT_EQ(QuadrantWindowPreview::frame(cases[0].placement, narrow, std::nullopt, 8), std::nullopt);
    EXPECT_EQ(QuadrantWindowPreview::frame(cases[6].placement, narrow, std::nullopt, 8), std::nullopt);
    EXPECT_EQ(QuadrantWindowPreview::frame({.kind = PlacementKind::maximize}, narrow, std::nullopt, 8),
              narrow.visibleFrame);
    EXPECT_EQ(QuadrantWindowPreview::frame({.kind = PlacementKind::fullScreen}, narrow, std::nullopt, 8), narrow.frame);
    EXPECT_TRUE(QuadrantWindowPreview::frame({.kind = PlacementKind::center}, narrow, std::nullopt, 8));
}

TEST_F(QuadrantWindowPreviewTest, FadesInFollowsThePendingGestureAndFadesOut) {
    ActiveWindowManager active{windowManager};
    pending(left);
    EXPECT_EQ(preview.targetFrame(), leftHalf);
    EXPECT_EQ(preview.generation(), 1);
    // It starts 12 points inside its place, transparent, and is there at full alpha 0.16 s later.
    EXPECT_TRUE(panel().isVisible());
    EXPECT_EQ(panel().frame(), Rect(20, 20, 684, 835));
    EXPECT_EQ(panel().alpha(), 0);
    desktop.scheduler().advance(0.08);
    EXPECT_GT(panel().alpha(), 0.5);
    EXPECT_LT(panel().alpha(), 1);
    desktop.scheduler().advance(0.09);
    EXPECT_EQ(panel().frame(), leftHalf);
    EXPECT_EQ(panel().alpha(), 1);

    // The same pending gesture again changes nothing; another one slides over.
    pending(left);
    EXPECT_EQ(preview.generation(), 1);
    pending(up);
    EXPECT_EQ(preview.targetFrame(), upperLeft);
    EXPECT_EQ(preview.generation(), 2);
    desktop.scheduler().advance(0.17);
    EXPECT_EQ(panel().frame(), upperLeft);

    // A gesture without a placement, and no gesture at all, fade it out; then it leaves.
    pending(down);
    EXPECT_EQ(preview.targetFrame(), std::nullopt);
    EXPECT_EQ(preview.generation(), 3);
    desktop.scheduler().advance(0.06);
    EXPECT_TRUE(panel().isVisible());
    desktop.scheduler().advance(0.07);
    EXPECT_FALSE(panel().isVisible());
    pending(std::nullopt);
    preview.hide();
    EXPECT_EQ(preview.generation(), 3);
}

TEST_F(QuadrantWindowPreviewTest, AShowDuringTheFadeKeepsThePanelAndFadesBackIn) {
    ActiveWindowManager active{windowManager};
    pending(left);
    desktop.scheduler().advance(0.2);
    preview.hide();
    desktop.scheduler().advance(0.1);
    double faded = panel().alpha();
    EXPECT_LT(faded, 0.5);
    pending(up);
    // It goes on from where the fade left it, not from the start.
    EXPECT_EQ(panel().alpha(), faded);
    desktop.scheduler().advance(0.5);
    EXPECT_TRUE(panel().isVisible());
    EXPECT_EQ(panel().frame(), upperLeft);
    EXPECT_EQ(panel().alpha(), 1);
}

// The clock keeps whole nanoseconds, so the end of a fade computed in seconds can lie a rounding
// step past the tick its last step reaches (a fade that starts at 2.49 s, say): it must end all
// the same. Fades out that start at 2.49 s and then on every hundredth of a second.
TEST_F(QuadrantWindowPreviewTest, AFadeEndsWhereverOnTheClockItStarts) {
    ActiveWindowManager active{windowManager};
    for (int k = 0; k < 100; ++k) {
        const int hundredths = 249 + 31 * k;
        desktop.scheduler().advanceTo((hundredths - 3) / 100.0);
        pending(left);
        desktop.scheduler().advanceTo(hundredths / 100.0);
        pending(std::nullopt);
        desktop.scheduler().advance(QuadrantWindowPreview::hideDuration + 0.005);
        EXPECT_FALSE(panel().isVisible()) << hundredths;
    }
}

TEST_F(QuadrantWindowPreviewTest, OnlyWhileAWindowManagerWouldCarryTheShortcutOut) {
    pending(left);
    EXPECT_EQ(preview.targetFrame(), std::nullopt);
    EXPECT_FALSE(panel().isVisible());
    // The stand-alone window manager carries it out too.
    auto& standalone = desktop.addApplication({LentoraIntegration::bundleIdentifier, "Lentora"});
    desktop.makeFrontmost(notes);
    pending(left);
    EXPECT_EQ(preview.targetFrame(), leftHalf);
    standalone.terminate();
    pending(up);
    EXPECT_EQ(preview.targetFrame(), std::nullopt);
}

TEST_F(QuadrantWindowPreviewTest, TheWindowsScreenElseThePointersElseTheMainOne) {
    ActiveWindowManager active{windowManager};
    assign({{"3-swipe-left", "ctrl+opt+c"}, {"3-swipe-up", "ctrl+opt+f"}});
    // A second screen to the right; the window lies half on each: the first listed wins.
    desktop.addScreen(PreviewSim::ScreenSpec(Rect(1440, 0, 1440, 900)).named("External"));
    window.setFrame(Rect(1140, 100, 600, 400));
    pending(up);
    EXPECT_EQ(preview.targetFrame(), Rect(0, 0, 1440, 900));
    // Centred at the window's own size.
    pending(left);
    EXPECT_EQ(preview.targetFrame(), Rect(420, 237, 600, 401));

    // The window cannot be read: the screen under the pointer, and two thirds of it.
    desktop.refuseAttribute(window.elementHandle(), "AXSize", platform::AXError::cannotComplete);
    desktop.pointer().moveTo(Point{2000, 300});
    pending(left);
    EXPECT_EQ(preview.targetFrame(), Rect(1440 + 240, 150, 960, 600));
    // Nor the pointer's: the main screen.
    desktop.pointer().moveTo(Point{-500, -500});
    pending(up);
    EXPECT_EQ(preview.targetFrame(), Rect(0, 0, 1440, 900));
}

// The recognizer holds back exactly the three-finger swipes whose action has a placement.
TEST_F(QuadrantWindowPreviewTest, SwipesWithAPlacementAreHeldBackForPreviewing) {
    GestureOptions options({.store = *store,
                            .pipeline = pipeline,
                            .preview = preview,
                            .system = desktop.systemInfo(),
                            .accessibility = desktop.accessibility(),
                            .events = desktop.events(),
                            .dockPinchProbeSucceeded = [] { return true; }});
    options.refresh(std::nullopt, false);
    auto held = pipeline.lock()->recognizerOptions().previewedThreeFingerSwipes;
    EXPECT_EQ(std::vector<std::string>(held.begin(), held.end()),
              (std::vector<std::string>{"3-swipe-left", "3-swipe-up"}));
}

} // namespace corvane
