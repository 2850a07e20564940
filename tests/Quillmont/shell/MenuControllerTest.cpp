/*
 * Performs menu commands on a MenuController over a simulated desktop and checks where each one
 * lands: in the Store's settings, in the gesture state shared through the pipeline, in the window
 * manager or in the calls made to the host. The fixture's controller works with recording doubles,
 * so tiling and window commands show up there as logged requests. Tests that need real windows or
 * pins to change build their own controller with the real WindowManager or PinOnTop. Several
 * commands depend on state that must be set first: the integration being active, auto-tiling being
 * configured, or a window having focus.
 */
#include "Quillmont/shell/MenuController.h"
#include "Quillmont/windows/LentoraIntegration.h"
#include "Quillmont/windows/WindowManager.h"
#include "Quillmont/windows/interaction/PinOnTop.h"
#include "ZadizezIved/MainStackLayout.h"
#include "support/StoreFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

namespace corvane {

using testing::ElementsAre;

namespace {

// The delegate's side, recorded.
class RecordingHost final : public MenuController::Host {
public:
    // Calls are logged as text in the order they arrive, so a test comparing the list also fixes
    // the sequence, not just the set of calls.
    void refreshMenu() override { calls.push_back("refreshMenu"); }
    void refreshLentora() override { calls.push_back("refreshLentora"); }
    // This query is not logged, so building a menu title from it leaves the expected call list
    // undisturbed.
    std::vector<LentoraAction> takenHotkeys() const override { return taken; }
    void openSettings() override { calls.push_back("openSettings"); }
    void terminate() override { calls.push_back("terminate"); }
    void stopShortcutLoop() override { calls.push_back("stopShortcutLoop"); }
    void startAutoScroll() override { calls.push_back("startAutoScroll"); }
    void stopAutoScroll() override { calls.push_back("stopAutoScroll"); }
    void cancelPendingHaptic() override { calls.push_back("cancelPendingHaptic"); }
    void repopulateTiling(bool primary, bool secondary, bool useQuadrants) override {
        // The flags become digits in parameter order: primary and secondary on with quadrants off
        // reads "repopulateTiling 110".
        calls.push_back("repopulateTiling " + std::to_string(primary) + std::to_string(secondary) +
                        std::to_string(useQuadrants));
    }
    void cancelDockPinch() override { calls.push_back("cancelDockPinch"); }
    void hideQuadrantWindowPreview() override { calls.push_back("hideQuadrantWindowPreview"); }
    void hideBadges() override { calls.push_back("hideBadges"); }

    std::vector<std::string> calls;
    std::vector<LentoraAction> taken;
};

class MenuControllerTest : public StoreFixture {
protected:
    void SetUp() override {
        // The two screens meet at x = 1440: the first covers 0 to 1440, the second 1440 to 3360,
        // so a window's x decides its display.
        desktop.addScreen(platform::sim::SimulatedDesktop::ScreenSpec(Rect(0, 0, 1440, 900)).named("Built-in"));
        desktop.addScreen(platform::sim::SimulatedDesktop::ScreenSpec(Rect(1440, 0, 1920, 1080)).named("External"));
        // The integration starts inactive, and tests of commands that depend on it switch it on
        // themselves.
        windowManager.setActive(false);
    }

    // A frontmost application with a focused window on the external screen.
    platform::sim::SimulatedWindow& focusedWindow() {
        auto& notes = desktop.addApplication({"com.apple.Notes", "Notes"});
        // Spans x 1500 to 2100, wholly on the second screen, which is why the joins recorded later
        // name "External".
        auto& window = notes.addWindow(Rect(1500, 100, 600, 400));
        desktop.makeFrontmost(notes);
        return window;
    }
    // Only the two displays are turned on; the quadrant option keeps its default, which gives the
    // final 0 in "repopulateTiling 110".
    void autoTile() { windowManager.configureAutoTiling({.primary = true, .secondary = true}); }

    // Members are built in declaration order and destroyed in reverse. The store and host must
    // stay above the controller, which is constructed from both.
    Store store{desktop.services(), pipeline, windowManager, pinOnTop};
    RecordingHost host;
    MenuController menu{store, pipeline, windowManager, pinOnTop, desktop.accessibility(), desktop.screens(), host};
};

} // namespace

TEST_F(MenuControllerTest, PausingResetsThePipelineIgnoringCurrentTouchesAndStopsWhatRuns) {
    // The test needs only a distinct key for the sets and maps, so a plain number is cast to a
    // device handle and not dereferenced here.
    MultitouchDevice resting = reinterpret_cast<MultitouchDevice>(std::uintptr_t{0x10});
    {
        // The lock lasts as long as this variable. The block ends it before the menu command,
        // which changes the same state.
        auto state = pipeline.lock();
        state->touchingTrackpads.insert(resting);
        state->recognizers[resting] = std::make_shared<Recognizer>();
        state->pinchKinds.emplace(resting, ActionKind::showApps);
        state->previewDevice = resting;
    }
    std::vector<Store::Field> changes;
    auto observation = store.observeWillChange([&](Store::Field field) { changes.push_back(field); });

    menu.perform(MenuAction::toggleGesturePause);
    EXPECT_TRUE(store.gesturesPaused());
    {
        auto state = pipeline.lock();
        EXPECT_TRUE(state->manualGesturePause);
        // The finger is still down when the pause begins, so its device moves to the ignored set
        // while the record that it is touching stays. Dropping that record as well would misstate
        // what is on the trackpad.
        EXPECT_TRUE(state->touchesToIgnore.contains(resting));
        EXPECT_TRUE(state->recognizers.empty());
        EXPECT_TRUE(state->pinchKinds.empty());
        EXPECT_FALSE(state->previewDevice);
        EXPECT_TRUE(state->touchingTrackpads.contains(resting));
    }
    // Running work is stopped and the visible previews and badges are hidden before the menu is
    // refreshed. A reordering in the controller fails here.
    EXPECT_THAT(host.calls, ElementsAre("cancelDockPinch", "stopAutoScroll", "stopShortcutLoop", "cancelPendingHaptic",
                                        "hideQuadrantWindowPreview", "hideBadges", "refreshMenu"));
    // One toggle must announce exactly one field; a second notification, even for the same field,
    // would fail.
    EXPECT_THAT(changes, ElementsAre(Store::Field::gesturesPaused));
    EXPECT_EQ(menu.statusMenu()[StatusMenu::pauseGestures].title, "Resume Gestures");

    // Resuming only lifts the pause: the resting touch stays ignored until its fingers lift.
    host.calls.clear();
    menu.perform(MenuAction::toggleGesturePause);
    EXPECT_FALSE(store.gesturesPaused());
    {
        auto state = pipeline.lock();
        EXPECT_FALSE(state->manualGesturePause);
        EXPECT_TRUE(state->touchesToIgnore.contains(resting));
    }
    // The log was cleared before resuming, so this shows that nothing stopped by the pause is
    // started again.
    EXPECT_THAT(host.calls, ElementsAre("refreshMenu"));
    EXPECT_EQ(menu.statusMenu()[StatusMenu::pauseGestures].title, "Pause Gestures");
}

TEST_F(MenuControllerTest, CommandsActOnTheStoreOrHandOverToTheDelegate) {
    // Each row prepares the store, performs one action, and compares the whole host log. An empty
    // list therefore asserts that the host was not called, and a null check at the end means that
    // only the log matters.
    struct Case {
        std::string name;
        std::function<void(Store&)> before;
        MenuAction action;
        std::vector<std::string> calls;
        std::function<bool(Store&)> after;
    };
    auto nothing = [](Store&) {};
    // The overlay rows tie two settings together: showing the overlay also makes it movable,
    // hiding it clears both, and a hidden one cannot be made movable. In "pin shown overlay" the
    // preparation has already turned movement on, so the toggle turns it off.
    const Case cases[] = {
        {"stop loop", nothing, MenuAction::stopShortcutLoop, {"stopShortcutLoop"}, nullptr},
        {"start scroll", nothing, MenuAction::toggleAutoScrollFromMenu, {"startAutoScroll"}, nullptr},
        {"stop scroll",
         [](Store& s) { s.setIsAutoScrolling(true); },
         MenuAction::toggleAutoScrollFromMenu,
         {"stopAutoScroll"},
         nullptr},
        {"show overlay",
         nothing,
         MenuAction::toggleTrackpadOverlay,
         {},
         [](Store& s) { return s.showTrackpadOverlay() && s.moveTrackpadOverlay(); }},
        {"hide overlay",
         [](Store& s) { s.setShowTrackpadOverlay(true); },
         MenuAction::toggleTrackpadOverlay,
         {},
         [](Store& s) { return !s.showTrackpadOverlay() && !s.moveTrackpadOverlay(); }},
        {"move hidden overlay",
         nothing,
         MenuAction::toggleOverlayMovement,
         {},
         [](Store& s) { return !s.moveTrackpadOverlay(); }},
        {"pin shown overlay",
         [](Store& s) { s.setShowTrackpadOverlay(true); },
         MenuAction::toggleOverlayMovement,
         {},
         [](Store& s) { return s.showTrackpadOverlay() && !s.moveTrackpadOverlay(); }},
        {"demo on", nothing, MenuAction::toggleDemoMode, {}, [](Store& s) { return s.showDemoOverlay(); }},
        {"demo off",
         [](Store& s) { s.setShowDemoOverlay(true); },
         MenuAction::toggleDemoMode,
         {},
         [](Store& s) { return !s.showDemoOverlay(); }},
        {"auto-tile while inactive",
         nothing,
         MenuAction::toggleAutoTileWindows,
         {},
         [](Store& s) { return !s.lentoraAutoTile(); }},
        {"secondary while inactive",
         nothing,
         MenuAction::toggleSecondaryAutoTile,
         {},
         [](Store& s) { return !s.lentoraAutoTileSecondary(); }},
        {"settings", nothing, MenuAction::openSettings, {"openSettings"}, nullptr},
        {"quit", nothing, MenuAction::terminate, {"terminate"}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Everything is rebuilt for each row, so a setting left on by one command cannot decide
        // the result of the next.
        platform::sim::SimulatedDesktop own;
        GesturePipeline ownPipeline;
        Store fresh(own.services(), ownPipeline);
        WindowManager manager(own.services());
        PinOnTop pins(own.accessibility(), manager);
        RecordingHost recorder;
        MenuController controller(fresh, ownPipeline, manager, pins, own.accessibility(), own.screens(), recorder);
        // Runs after the controller exists, so the controller has to read the store when the
        // action is performed, not when it is constructed.
        c.before(fresh);
        // The result tells whether the controller took the action; the edit and close actions
        // after the loop return false.
        EXPECT_TRUE(controller.perform(c.action));
        EXPECT_EQ(recorder.calls, c.calls);
        // Calling an empty std::function throws std::bad_function_call, so rows without a check
        // must be skipped.
        if (c.after) {
            EXPECT_TRUE(c.after(fresh));
        }
        // Reads the preferences directly, with no scheduler step after the command, so the value
        // must have been written by the time the action returned.
        if (c.name == "demo on") {
            // Settings the commands change are kept.
            EXPECT_EQ(own.preferences().value(platform::Preferences::standardDomain, "showDemoOverlay"),
                      platform::PreferenceValue(true));
        }
    }

    // The edit actions belong to the key window.
    EXPECT_FALSE(menu.perform(MenuAction::copy));
    EXPECT_FALSE(menu.perform(MenuAction::performClose));
}

TEST_F(MenuControllerTest, AutoTileTogglesRefreshTheIntegrationWhileActive) {
    windowManager.setActive(true);
    menu.perform(MenuAction::toggleAutoTileWindows);
    EXPECT_TRUE(store.lentoraAutoTile());
    // Taken after the first toggle and compared by inversion, so the test does not depend on the
    // value the secondary setting starts with.
    bool secondary = store.lentoraAutoTileSecondary();
    menu.perform(MenuAction::toggleSecondaryAutoTile);
    EXPECT_EQ(store.lentoraAutoTileSecondary(), !secondary);
    // One refresh per toggle. While the integration is inactive the same commands leave both
    // settings off and the host uncalled.
    EXPECT_THAT(host.calls, ElementsAre("refreshLentora", "refreshLentora"));
    EXPECT_EQ(stored("lentoraAutoTile"), platform::PreferenceValue(true));
}

TEST_F(MenuControllerTest, WindowActionsRunOnlyWhileTheIntegrationIsActive) {
    // Items are picked by position, so the title is asserted before use: if the layout shifts, the
    // test stops here instead of performing a different item.
    MenuItem quitAll = StatusMenu::layoutItems(store, {.lentoraActive = true})[12];
    ASSERT_EQ(quitAll.title, "Quit All Apps");
    MenuItem left = StatusMenu::layoutItems(store, {})[6];
    ASSERT_EQ(left.title, "Left");

    menu.perform(quitAll);
    menu.perform(left);
    // The first item was built as though the integration were active, yet it is refused: the check
    // happens when the action is performed, not when the menu is built.
    EXPECT_TRUE(windowManager.performed.empty());

    windowManager.setActive(true);
    menu.perform(quitAll);
    menu.perform(left);
    // An unknown action name and a missing one are both ignored, so the list below holds just the
    // two valid actions.
    menu.perform(MenuAction::runLentoraMenuAction, "noSuchAction");
    menu.perform(MenuAction::runLentoraMenuAction, std::nullopt);
    EXPECT_THAT(windowManager.performed, ElementsAre(LentoraAction::quitAll, LentoraAction::left));
}

TEST_F(MenuControllerTest, TilingCommandsNeedAutoTilingAndAFocusedWindow) {
    using Join = RecordingWindowManager::Join;
    // The largest position stands for the end of a display's order, so a returning window needs no
    // count of those already there.
    constexpr auto end = std::numeric_limits<std::int64_t>::max();
    auto& window = focusedWindow();
    // A window has focus here, so the missing auto-tiling alone keeps these commands from doing
    // anything.
    menu.perform(MenuAction::promoteTiledWindow);
    menu.perform(MenuAction::toggleTiledWindowFloat);
    menu.perform(MenuAction::retileFloatingWindows);
    EXPECT_TRUE(windowManager.joins.empty());
    EXPECT_TRUE(host.calls.empty());

    autoTile();
    menu.perform(MenuAction::promoteTiledWindow);
    // Position 0 is the front of the order, on the display that holds the window.
    EXPECT_THAT(windowManager.joins, ElementsAre(Join{"External", 0}));
    EXPECT_EQ(windowManager.autoTilingRefreshes, 1); // joining re-tiles

    // Floating twice: out of the tiling, then back at the end of its display's order.
    menu.perform(MenuAction::toggleTiledWindowFloat);
    EXPECT_EQ(windowManager.floatingWindows(), std::set<std::uint32_t>{window.number()});
    EXPECT_EQ(windowManager.autoTilingRefreshes, 2);
    menu.perform(MenuAction::toggleTiledWindowFloat);
    EXPECT_TRUE(windowManager.floatingWindows().empty());
    // Leaving the tiling adds no join; only the return does, so three commands have produced two
    // entries.
    EXPECT_THAT(windowManager.joins, ElementsAre(Join{"External", 0}, Join{"External", end}));

    // Re-tiling empties the floating set first.
    menu.perform(MenuAction::toggleTiledWindowFloat);
    // The third toggle has floated the window again, so there is something to empty before the
    // host is asked to fill the tiling.
    menu.perform(MenuAction::retileFloatingWindows);
    EXPECT_TRUE(windowManager.floatingWindows().empty());
    EXPECT_THAT(host.calls, ElementsAre("repopulateTiling 110"));
}

TEST_F(MenuControllerTest, FloatingLeavesFullScreenAndUnnumberedWindowsAlone) {
    auto& window = focusedWindow();
    autoTile();
    window.setFullScreen(true);
    menu.perform(MenuAction::toggleTiledWindowFloat);
    // Full screen is lifted first, so the unreadable number is the only thing that can stop the
    // second attempt.
    window.setFullScreen(false);
    window.setNumberReadable(false);
    menu.perform(MenuAction::toggleTiledWindowFloat);
    EXPECT_TRUE(windowManager.floatingWindows().empty());
    // Configuring auto-tiling does not count as a refresh, so zero means that neither attempt
    // reached the tiling.
    EXPECT_EQ(windowManager.autoTilingRefreshes, 0);
    EXPECT_TRUE(windowManager.joins.empty());
}

TEST_F(MenuControllerTest, FreezeTitleFollowsTheFocusedWindow) {
    focusedWindow();
    // A real pin is needed for the title to change; the fixture's own only counts toggles, and its
    // count must still be 0 at the end.
    PinOnTop frozen(desktop.accessibility(), windowManager);
    MenuController controller(store, pipeline, windowManager, frozen, desktop.accessibility(), desktop.screens(), host);
    EXPECT_EQ(controller.statusMenu()[StatusMenu::pin].title, "Freeze Window");
    controller.perform(MenuAction::togglePinFromMenu);
    EXPECT_EQ(controller.statusMenu()[StatusMenu::pin].title, "Unfreeze Window");
    // Unfrozen elsewhere: the next opening shows it.
    (void)frozen.toggleFocused();
    EXPECT_EQ(controller.statusMenu()[StatusMenu::pin].title, "Freeze Window");
    EXPECT_EQ(pinOnTop.toggles, 0);
}

// With the real window manager the tiling commands move windows: promoting makes the focused
// window the main one, floating lets the others close up, floating again puts it back at the end.
TEST(MenuTilingCommands, PromoteAndFloatMoveTheWindows) {
    platform::sim::SimulatedDesktop own;
    own.addScreen(Rect(0, 0, 1440, 900));
    GesturePipeline ownPipeline;
    WindowManager manager(own.services());
    PinOnTop pins(own.accessibility(), manager);
    Store fresh(own.services(), ownPipeline, manager, pins);
    RecordingHost recorder;
    MenuController controller(fresh, ownPipeline, manager, pins, own.accessibility(), own.screens(), recorder);
    std::vector<platform::sim::SimulatedWindow*> windows;
    // Each application comes to the front as it is added, so C is the last one focused and holds
    // the main cell when tiling starts.
    for (std::string name : {"A", "B", "C"}) {
        auto& app = own.addApplication({"com.example." + name, name});
        windows.push_back(&app.addWindow(Rect(100, 100, 500, 400), name));
        own.makeFrontmost(app);
    }
    auto& a = *windows[0];
    auto& b = *windows[1];
    auto& c = *windows[2];
    manager.configureAutoTiling({.primary = true});
    const Rect area(0, 25, 1440, 875);
    // Expected frames come from the layout function itself, so the test checks which window gets
    // which cell, not the geometry of the cells.
    auto cells = [&](std::int64_t count) { return MainStackLayout::frames(area, count, 0, std::nullopt, {}, false); };
    ASSERT_EQ(c.frame(), cells(3)[0]);

    own.makeFrontmost(a.application());
    controller.perform(MenuAction::promoteTiledWindow);
    // The promoted window takes cell 0 and the others move down without changing places: C, then
    // B.
    EXPECT_EQ(a.frame(), cells(3)[0]);
    EXPECT_EQ(c.frame(), cells(3)[1]);
    EXPECT_EQ(b.frame(), cells(3)[2]);

    controller.perform(MenuAction::toggleTiledWindowFloat);
    // The two remaining windows are laid out as a pair, while A keeps the frame it had as main
    // window and now lies over them.
    EXPECT_EQ(c.frame(), cells(2)[0]);
    EXPECT_EQ(b.frame(), cells(2)[1]);
    EXPECT_EQ(a.frame(), cells(3)[0]);

    controller.perform(MenuAction::toggleTiledWindowFloat);
    // Having rejoined at the end, A takes the last of three cells instead of regaining the main
    // one: C, B, A.
    EXPECT_EQ(c.frame(), cells(3)[0]);
    EXPECT_EQ(b.frame(), cells(3)[1]);
    EXPECT_EQ(a.frame(), cells(3)[2]);
}

TEST_F(MenuControllerTest, OnALinuxDesktopTheStatusMenuReadsKeysInItsWords) {
    host.taken = {LentoraAction::right};
    EXPECT_EQ(menu.statusMenu()[StatusMenu::takenHotkeys].title, "Held by another program: \u2303\u2325\u2192 Right");
    // Differs from the fixture's controller only in the last argument, so any change in the title
    // comes from the desktop conventions.
    MenuController linuxMenu{store,
                             pipeline,
                             windowManager,
                             pinOnTop,
                             desktop.accessibility(),
                             desktop.screens(),
                             host,
                             DesktopConventions(platform::DesktopFamily::linuxDesktop)};
    EXPECT_EQ(linuxMenu.statusMenu()[StatusMenu::takenHotkeys].title,
              "Held by another program: Right (Ctrl+Alt+Right)");
}

} // namespace corvane
