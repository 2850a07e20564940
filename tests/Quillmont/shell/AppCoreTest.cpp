/*
 * Takes AppCore through launch, ticks, store changes and shutdown on a simulated desktop and
 * checks which calls it makes, and in what order. The recording doubles share one CallLog, so
 * calls to the window manager, the pin button, the parts and the view can be compared as a single
 * sequence. Queued work and time move only through the desktop's scheduler: runPending() runs what
 * is queued and advance() moves the clock through the ticks. A typical test launches, clears the
 * log, makes a change, runs the queue and reads the log. A second fixture uses LiveAppParts and
 * plays scripted touches instead.
 */
#include "Quillmont/input/ForceClick.h"
#include "Quillmont/input/FrameDispatch.h"
#include "Quillmont/input/GestureInput.h"
#include "Quillmont/shell/AppCore.h"
#include "Quillmont/shell/AppParts.h"
#include "Quillmont/shell/AppView.h"
#include "Quillmont/shell/LiveAppParts.h"
#include "Quillmont/shell/StatusMenu.h"
#include "Quillmont/windows/Hotkeys.h"
#include "Quillmont/windows/LentoraIntegration.h"
#include "ZadizezIved/Gesture.h"
#include "support/CountingWorkspace.h"
#include "support/FrameScript.h"
#include "support/SimulatedApp.h"
#include "support/StoreFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace corvane {

using testing::ElementsAre;
using testing::ElementsAreArray;

namespace {

using CallLog = std::vector<std::string>;

// Every call the delegate makes, in one ordered log.
class LoggingWindowManager final : public RecordingWindowManager {
public:
    LoggingWindowManager(const platform::Services& services, CallLog& log)
        : RecordingWindowManager(services), log_(log) {}
    // The line is written before the base runs, so anything the base sets off is logged after it.
    // The base call stays because the tests also read the state it keeps.
    void start() override {
        log_.push_back("windowManager.start");
        RecordingWindowManager::start();
    }
    void configureAutoTiling(const AutoTilingOptions& options) override {
        log_.push_back(std::string("windowManager.configureAutoTiling ") + (options.isOn() ? "on" : "off"));
        RecordingWindowManager::configureAutoTiling(options);
    }

private:
    CallLog& log_;
};

class LoggingPinOnTop final : public RecordingPinOnTop {
public:
    LoggingPinOnTop(platform::Accessibility& accessibility, WindowManager& manager, CallLog& log)
        : RecordingPinOnTop(accessibility, manager), log_(log) {}
    // Both button calls end in the log: unlike the window manager's overrides, they do not go on
    // to the base class.
    void startButton() override { log_.push_back("pinOnTop.startButton"); }
    void refreshButton(const std::optional<platform::RunningApplication>&) override {
        log_.push_back("pinOnTop.refreshButton");
    }

private:
    CallLog& log_;
};

// Takes the place of the program's controllers. Besides logging, it keeps the two snap callbacks,
// so a test can play a heard snap or a status text, and the last profile handed over, so a test
// can make AppCore believe that the options are out of date.
class RecordingParts final : public AppParts {
public:
    explicit RecordingParts(CallLog& log) : log_(log) {}

    void setSnapCallbacks(SnapCallback snap, SnapStatusCallback status) override {
        log_.push_back("parts.setSnapCallbacks");
        onSnap = std::move(snap);
        onStatus = std::move(status);
    }
    void setSnapListening(bool enabled) override {
        log_.push_back(std::string("parts.setSnapListening ") + (enabled ? "true" : "false"));
    }
    void startPressureMonitors() override { log_.push_back("parts.startPressureMonitors"); }
    void removePressureMonitors() override { log_.push_back("parts.removePressureMonitors"); }
    void refreshTrackpadDevices() override { log_.push_back("parts.refreshTrackpadDevices"); }
    void refreshTypingMonitor() override { log_.push_back("parts.refreshTypingMonitor"); }
    // A missing profile is logged as "desktop", and " restores" is added when the flag is set:
    // Notes with the flag gives "parts.refreshGestureOptions com.apple.Notes restores".
    void refreshGestureOptions(const std::optional<std::string>& profile, bool restoresDesktop) override {
        log_.push_back("parts.refreshGestureOptions " + profile.value_or("desktop") +
                       (restoresDesktop ? " restores" : ""));
        // The getters below answer with these values. Left unset, they would look out of date to
        // the next tick, which would ask for the options again.
        cachedProfile = profile;
        cachedRestore = restoresDesktop;
    }
    // Neither getter is logged, so the expected sequences hold only calls that act.
    std::optional<std::string> cachedGestureProfileID() const override { return cachedProfile; }
    bool cachedDesktopRestore() const override { return cachedRestore; }
    void cancelDockPinch() override { log_.push_back("parts.cancelDockPinch"); }
    void hideQuadrantWindowPreview() override { log_.push_back("parts.hideQuadrantWindowPreview"); }
    void showActionFeedback(const std::string& title) override { log_.push_back("parts.showActionFeedback " + title); }
    void showDemoGesture(const Gesture& gesture) override { log_.push_back("parts.showDemoGesture " + gesture.name()); }
    void hideBadges() override { log_.push_back("parts.hideBadges"); }
    void refreshTrackpadOverlay() override { log_.push_back("parts.refreshTrackpadOverlay"); }

    SnapCallback onSnap;
    SnapStatusCallback onStatus;
    std::optional<std::string> cachedProfile;
    bool cachedRestore = false;

private:
    CallLog& log_;
};

// Keeps the items of the last menu of each kind, so a test can check titles and marks, while the
// log tells how often a menu was shown.
class RecordingView final : public AppView {
public:
    explicit RecordingView(CallLog& log) : log_(log) {}

    void makeStatusItem(std::string_view symbol, std::string_view description) override {
        log_.push_back("view.makeStatusItem " + std::string(symbol) + " " + std::string(description));
    }
    void showStatusMenu(const std::vector<MenuItem>& items) override {
        log_.push_back("view.showStatusMenu");
        statusMenu = items;
    }
    void installMainMenu(const std::vector<MenuItem>& items) override {
        log_.push_back("view.installMainMenu");
        mainMenu = items;
    }
    void showSettingsWindow() override { log_.push_back("view.showSettingsWindow"); }
    void terminate() override { log_.push_back("view.terminate"); }

    std::vector<MenuItem> statusMenu;
    std::vector<MenuItem> mainMenu;

private:
    CallLog& log_;
};

// AppCore is not a member here: a test builds it with makeApp() or launched() after it has set
// trust, refused keys or store values that the launch should find.
class AppCoreTest : public testing::Test {
protected:
    void SetUp() override {
        // Starts inactive, so an active window manager after a launch is the launch's doing.
        windowManager.setActive(false);
        desktop.addScreen(Rect(0, 0, 1440, 900));
    }

    std::unique_ptr<AppCore> makeApp(std::vector<std::string> arguments = {"corvane"}) {
        // Builds the delegate without launching it, for tests that watch the launch itself or need
        // none.
        return std::make_unique<AppCore>(AppCore::Context{services, store, pipeline, windowManager, pinOnTop, hotkeys,
                                                          parts, view, std::move(arguments)});
    }
    // Launches, then lets the queued work of the launch run.
    std::unique_ptr<AppCore> launched(std::vector<std::string> arguments = {"corvane"}) {
        auto app = makeApp(std::move(arguments));
        app->applicationDidFinishLaunching();
        desktop.scheduler().runPending();
        return app;
    }
    // Notes, with a window, comes forward, and the activation's work runs.
    platform::sim::SimulatedApplication& bringNotesForward() {
        auto& notes = desktop.addApplication({"com.apple.Notes", "Notes"});
        notes.addWindow(Rect(100, 100, 600, 400));
        // The window is added first, so the work queued by the activation finds Notes with a
        // window.
        desktop.makeFrontmost(notes);
        desktop.scheduler().runPending();
        return notes;
    }
    // Records the store's change announcements into the log.
    Connection logStoreChanges() {
        // A line is "store." and the field's name, such as "store.isShortcutLoopRunning", so
        // logged("store.") picks the store's announcements out of the other calls.
        return store.observeWillChange(
            [this](Store::Field field) { log.push_back("store." + std::string(Store::name(field))); });
    }
    // Returns the matching lines in the order they were logged. A prefix may stop before the
    // argument: "parts.refreshGestureOptions" finds the call for whatever profile.
    std::vector<std::string> logged(std::string_view prefix) const {
        std::vector<std::string> result;
        for (const auto& line : log) {
            // Searching backwards from position 0 can match only at the very start, so this is a
            // starts-with test.
            if (line.rfind(prefix, 0) == 0) result.push_back(line);
        }
        return result;
    }

    // Takes the services by value and exchanges one pointer in the copy: workspace calls made
    // through the result are counted, and the other services still lead straight to the desktop.
    static platform::Services over(platform::Services services, platform::Workspace& workspace) {
        services.workspace = &workspace;
        return services;
    }

    // The order of these members matters, as each is built from those above it: the counting
    // workspace wraps the desktop's, the services point to that workspace, and the log exists
    // before the doubles that hold a reference to it. An app is a local of its test and so is gone
    // before any of them.
    platform::sim::SimulatedDesktop desktop;
    CountingWorkspace workspace{desktop.workspace()};
    platform::Services services = over(desktop.services(), workspace);
    GesturePipeline pipeline;
    CallLog log;
    LoggingWindowManager windowManager{services, log};
    LoggingPinOnTop pinOnTop{desktop.accessibility(), windowManager, log};
    Store store{services, pipeline, windowManager, pinOnTop};
    Hotkeys hotkeys{services, windowManager};
    RecordingParts parts{log};
    RecordingView view{log};
};

} // namespace

TEST_F(AppCoreTest, StartsUpInItsOrder) {
    // The store writes nothing to the log itself. An announced change of the actions marks the
    // moment the configuration is loaded, between the main menu and the start of the window
    // manager.
    auto changes = store.observeWillChange([this](Store::Field field) {
        if (field == Store::Field::actions) log.push_back("store.reload");
    });
    auto app = makeApp();
    app->applicationDidFinishLaunching();
    // The queue has not run yet, so all of this happens inside the launch call. Repeats are part
    // of the expectation: the status menu is shown three times, and auto tiling, the devices and
    // the typing monitor are each handled twice.
    EXPECT_THAT(log, ElementsAre("view.makeStatusItem hand.raised Corvane", "view.showStatusMenu",
                                 "pinOnTop.startButton", "view.installMainMenu", "store.reload", "windowManager.start",
                                 "windowManager.configureAutoTiling off", "parts.setSnapCallbacks",
                                 "parts.startPressureMonitors", "parts.refreshTrackpadDevices",
                                 "parts.refreshTypingMonitor", "windowManager.configureAutoTiling off",
                                 "parts.refreshTrackpadOverlay", "view.showStatusMenu", "parts.refreshTrackpadDevices",
                                 "parts.refreshTypingMonitor", "parts.refreshGestureOptions desktop",
                                 "view.showStatusMenu", "parts.refreshTrackpadOverlay"));
    // Comparing the whole list also checks that the launch reports nothing else.
    EXPECT_EQ(desktop.diagnostics().lines(),
              std::vector<std::string>{"Corvane: 0 multitouch device(s), config at " + store.configURL().string()});
    EXPECT_EQ(store.lentoraStatus(), "Lentora shortcuts are active in Corvane.");
    EXPECT_TRUE(windowManager.isActive());
    ASSERT_EQ(view.mainMenu.size(), 2u);

    // Snap listening follows on a later turn of the main queue.
    log.clear();
    desktop.scheduler().runPending();
    EXPECT_THAT(log, ElementsAre("parts.setSnapListening false"));
}

TEST_F(AppCoreTest, CopiesTheSwipeDistanceAndWiresSnapsAndFeedback) {
    store.setSwipeDistance(0.2);
    // Set after the store's 0.2, so the 0.2 found here after the launch must have been copied by
    // the launch.
    pipeline.lock()->changeRecognizerOptions().swipeDistance = 0.12f;
    auto app = launched();
    EXPECT_EQ(pipeline.lock()->recognizerOptions().swipeDistance, 0.2f);

    parts.onStatus(std::string("Listening for snaps."));
    EXPECT_EQ(store.snapStatus(), "Listening for snaps.");
    ASSERT_TRUE(store.onGestureFeedback());
    store.onGestureFeedback()("Mission Control");
    EXPECT_EQ(log.back(), "parts.showActionFeedback Mission Control");

    // Once the delegate is gone its callbacks do nothing.
    app.reset();
    // The parts still hold the callback, which now outlives its delegate. Had it reached the
    // store, the empty value would have replaced the text.
    parts.onStatus(std::nullopt);
    EXPECT_EQ(store.snapStatus(), "Listening for snaps.");
}

TEST_F(AppCoreTest, OpensTheSettingsWindowWhenAskedOrWithoutTrust) {
    struct Case {
        std::vector<std::string> arguments;
        bool trusted;
        bool opens;
    };
    // Trusted and without arguments the window stays closed; "--settings" opens it, and so does
    // missing trust without any argument.
    for (const auto& c : {Case{{"corvane"}, true, false}, Case{{"corvane", "--settings"}, true, true},
                          Case{{"corvane"}, false, true}}) {
        // The three launches share one store, log and desktop, so each starts with a cleared log;
        // its delegate ends with the loop's body.
        log.clear();
        desktop.setTrusted(c.trusted);
        auto app = launched(c.arguments);
        EXPECT_EQ(logged("view.showSettingsWindow").size(), c.opens ? 1u : 0u);
        if (!c.trusted) {
            EXPECT_EQ(store.lentoraStatus(), "Allow Accessibility access before switching to Corvane.");
        }
    }
    // The Dock icon opens it again and answers false.
    auto app = makeApp();
    log.clear();
    // This delegate was never launched: reopening does not depend on it.
    EXPECT_FALSE(app->applicationShouldHandleReopen());
    EXPECT_THAT(log, ElementsAre("view.showSettingsWindow"));
}

TEST_F(AppCoreTest, ALaterStartOfTheProgramShowsTheSettingsWindowAndSaysSo) {
    auto app = launched();
    // Drops the launch's own line. The diagnostics are not cleared inside the loop, so the final
    // check sees the lines of both starts in order.
    desktop.diagnostics().clear();
    for (const auto& arguments :
         {std::vector<std::string>{"corvane", "--settings"}, std::vector<std::string>{"corvane"}}) {
        log.clear();
        app->applicationStartedAgain(arguments);
        EXPECT_THAT(log, ElementsAre("view.showSettingsWindow"));
    }
    // The arguments after the program's name are quoted; with none, the "with" is left out as
    // well. The window is shown either way.
    EXPECT_THAT(desktop.diagnostics().lines(),
                ElementsAre("Corvane: started again with --settings: showing the settings window",
                            "Corvane: started again: showing the settings window"));
}

TEST_F(AppCoreTest, ASteadyTickChangesNothingInTheStore) {
    auto app = launched();
    log.clear();
    auto changes = logStoreChanges();
    // One interval is one tick, and the list is exact: no status menu and no gesture options,
    // since neither has changed.
    desktop.scheduler().advance(AppCore::maintenanceInterval);
    // The pin button, which runs only while it can show, is asked to look again.
    EXPECT_THAT(log, ElementsAre("parts.refreshTrackpadDevices", "parts.refreshTypingMonitor",
                                 "windowManager.configureAutoTiling off", "pinOnTop.refreshButton"));
    log.clear();
    desktop.scheduler().advance(10 * AppCore::maintenanceInterval);
    // Every announced store change queues a refresh, so a tick that wrote back equal values would
    // cause work each time. Ten ticks must announce nothing, though the devices are looked at in
    // each.
    EXPECT_TRUE(logged("store.").empty());
    EXPECT_TRUE(logged("parts.refreshGestureOptions").empty());
    EXPECT_EQ(logged("parts.refreshTrackpadDevices").size(), 10u);
}

// On X11 each listing reads every window's state from the server: the tick takes one for all
// its parts, and reads the application in front once.
TEST_F(AppCoreTest, ATickListsTheRunningApplicationsOnce) {
    auto app = launched();
    bringNotesForward();
    // The launch and the activation of Notes have read the workspace too; the counters are set
    // back so that they cover the one tick below.
    workspace.reset();
    desktop.scheduler().advance(AppCore::maintenanceInterval);
    EXPECT_EQ(workspace.listings(), 1);
    EXPECT_EQ(workspace.frontmostReads(), 1);
    EXPECT_EQ(workspace.lookups(), 0);
    EXPECT_EQ(parts.cachedProfile, "com.apple.Notes");
}

TEST_F(AppCoreTest, TheTickFollowsTheFrontmostProfileAndTheIntegration) {
    auto app = launched();
    auto& notes = desktop.addApplication({"com.apple.Notes", "Notes"});
    notes.addWindow(Rect(100, 100, 600, 400));
    desktop.makeFrontmost(notes);
    desktop.scheduler().runPending(); // the activation re-derives the options at once
    EXPECT_EQ(parts.cachedProfile, "com.apple.Notes");
    log.clear();
    desktop.scheduler().advance(AppCore::maintenanceInterval);
    // The activation has already handed over the profile of Notes, and a tick that finds the same
    // one cached leaves the options alone.
    EXPECT_TRUE(logged("parts.refreshGestureOptions").empty());

    // A profile that changes without an activation is picked up by the tick.
    parts.cachedProfile.reset();
    desktop.scheduler().advance(AppCore::maintenanceInterval);
    EXPECT_THAT(logged("parts.refreshGestureOptions"), ElementsAre("parts.refreshGestureOptions com.apple.Notes"));

    // The stand-alone window manager takes over, and hands back once it quits.
    auto& standalone = desktop.addApplication({LentoraIntegration::bundleIdentifier, "Lentora"});
    desktop.scheduler().advance(AppCore::maintenanceInterval);
    EXPECT_FALSE(windowManager.isActive());
    EXPECT_EQ(store.lentoraStatus(), "Quit the standalone Lentora app to let Corvane take over its shortcuts.");
    standalone.terminate();
    desktop.scheduler().advance(AppCore::maintenanceInterval);
    EXPECT_TRUE(windowManager.isActive());
    EXPECT_EQ(store.lentoraStatus(), "Lentora shortcuts are active in Corvane.");

    // Switched off, every tick leaves the status as it is.
    store.setLentoraEnabled(false);
    // The first tick after the switch may still write the new status, so the observer is added
    // only after it.
    desktop.scheduler().advance(AppCore::maintenanceInterval);
    EXPECT_EQ(store.lentoraStatus(), "Lentora integration is off.");
    auto changes = logStoreChanges();
    log.clear();
    desktop.scheduler().advance(4 * AppCore::maintenanceInterval);
    EXPECT_TRUE(logged("store.").empty());
}

// On X11 the window manager's own ⌃⌥ and arrows are often taken: the start says which of ours
// another program holds, once, and the status menu lists them under its first line.
TEST_F(AppCoreTest, HotKeysAnotherProgramHoldsAreSaidOnceAndListedInTheStatusMenu) {
    constexpr std::uint32_t controlOption = Hotkeys::controlKey | Hotkeys::optionKey;
    desktop.hotKeys().refuse(Hotkeys::bindings[0].keyCode, controlOption); // Left
    desktop.hotKeys().refuse(Hotkeys::bindings[1].keyCode, controlOption); // Right
    // Refused with a different status, not because another program holds it. It must therefore
    // appear in neither the diagnostics nor the menu text, which name only Left and Right.
    desktop.hotKeys().refuse(Hotkeys::bindings[12].keyCode, controlOption, platform::HotKeyService::paramErr);
    // The texts expected below rest on these two positions in the table; if it is reordered, the
    // test stops here and not at a puzzling text.
    ASSERT_EQ(Hotkeys::bindings[0].action, LentoraAction::left);
    ASSERT_EQ(Hotkeys::bindings[1].action, LentoraAction::right);
    auto app = launched();
    // Four more ticks give the delegate the chance to report the same keys again, which the count
    // of 1 rules out.
    desktop.scheduler().advance(4 * AppCore::maintenanceInterval);

    const std::string said =
        "Corvane: hot keys another program holds: ⌃⌥← Left, "
        "⌃⌥→ Right";
    const auto lines = desktop.diagnostics().lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), said), 1) << testing::PrintToString(lines);
    // The menu is read by fixed positions, so its size has to be right before it is indexed.
    ASSERT_EQ(view.statusMenu.size(), std::size_t{StatusMenu::count});
    // This refers into the view's vector, which the next shown menu overwrites; the check after
    // the switch-off indexes it anew.
    const MenuItem& taken = view.statusMenu[StatusMenu::takenHotkeys];
    EXPECT_TRUE(taken.visible);
    // The line is there to be read, so it is shown but cannot be chosen.
    EXPECT_FALSE(taken.enabled);
    EXPECT_EQ(taken.title, "Held by another program: ⌃⌥← Left, ⌃⌥→ Right");

    // Switched off, the window manager holds no keys, and the menu lists none.
    store.setLentoraEnabled(false);
    desktop.scheduler().advance(AppCore::maintenanceInterval);
    EXPECT_FALSE(view.statusMenu[StatusMenu::takenHotkeys].visible);
}

TEST(AppCoreStatusText, FirstReasonWins) {
    using A = LentoraAction;
    // Each call takes away the reason that won before it: first switched off, then no trust, then
    // the standalone application running, then the unavailable shortcuts. The list of shortcuts is
    // passed from the start and shows only once nothing ranks above it.
    EXPECT_EQ(AppCore::lentoraStatusText(false, false, true, {A::left}), "Lentora integration is off.");
    EXPECT_EQ(AppCore::lentoraStatusText(true, false, true, {A::left}),
              "Allow Accessibility access before switching to Corvane.");
    EXPECT_EQ(AppCore::lentoraStatusText(true, true, true, {A::left}),
              "Quit the standalone Lentora app to let Corvane take over its shortcuts.");
    // The shortcuts keep the order of the list and appear by title, joined with commas; grid2
    // reads "2 × 2".
    EXPECT_EQ(AppCore::lentoraStatusText(true, true, false, {A::maximize, A::grid2, A::quitAll}),
              "Unavailable shortcuts: Maximize, 2 \u00d7 2, Quit All Apps");
    EXPECT_EQ(AppCore::lentoraStatusText(true, true, false, {}), "Lentora shortcuts are active in Corvane.");
}

TEST_F(AppCoreTest, EveryStoreChangeQueuesOneRefreshThatSeesTheNewValue) {
    auto app = launched();
    log.clear();
    // Setting an equal value is announced too, so two refreshes are queued and the overlay is
    // refreshed twice.
    store.setShowDemoOverlay(true);
    store.setShowDemoOverlay(true);
    // The store announces a change before it is made, so a refresh run on the spot would read the
    // old value. Nothing may happen until the queue runs.
    EXPECT_TRUE(log.empty());
    desktop.scheduler().runPending();
    // The menu shows the new check mark once; the second refresh finds it shown already.
    EXPECT_THAT(log,
                ElementsAre("view.showStatusMenu", "parts.refreshTrackpadOverlay", "parts.refreshTrackpadOverlay"));
    EXPECT_TRUE(view.statusMenu[StatusMenu::demo].checked);

    // A refresh still queued when the delegate goes does nothing.
    log.clear();
    store.setShowDemoOverlay(false);
    app.reset();
    desktop.scheduler().runPending();
    EXPECT_TRUE(log.empty());
}

TEST_F(AppCoreTest, AStoreChangeRefreshesWhatDependsOnTheField) {
    auto app = launched();
    // One change, the text that names it in a failure, and the refreshes it should cause, in
    // order.
    struct Case {
        std::string change;
        std::function<void()> make;
        std::vector<std::string> refreshes;
    };
    // The cases run in sequence on one app and build on each other: the second sets the gesture
    // the first has already set, and so expects no refresh.
    const std::vector<Case> cases = {
        // A performed gesture: its name shows in the menu, its highlight nowhere here.
        {"last gesture", [&] { store.setLastGesture("3-swipe-left"); }, {"view.showStatusMenu"}},
        {"the same last gesture", [&] { store.setLastGesture("3-swipe-left"); }, {}},
        {"highlight", [&] { store.setFlashing("3-swipe-left"); }, {}},
        {"status text", [&] { store.setLentoraStatus("Lentora integration is off."); }, {}},
        {"assignments",
         [&] { store.set(Action{.keys = "cmd+z"}, "3-swipe-up"); },
         {"parts.refreshGestureOptions desktop"}},
        {"recognition setting", [&] { store.setEdgeDetection(true); }, {"parts.refreshGestureOptions desktop"}},
        {"preview setting",
         [&] { store.setShowQuadrantWindowPreview(false); },
         {"parts.refreshGestureOptions desktop"}},
        {"overlay setting", [&] { store.setShowDockHoverPreviews(true); }, {"parts.refreshTrackpadOverlay"}},
        {"menu setting", [&] { store.setLentoraAutoTile(true); }, {"view.showStatusMenu"}},
    };
    for (const auto& c : cases) {
        log.clear();
        c.make();
        desktop.scheduler().runPending();
        std::vector<std::string> refreshes;
        for (const auto& line : log) {
            // Only menu and refresh lines are compared; what else a change makes the delegate call
            // is outside this table.
            if (line == "view.showStatusMenu" || line.starts_with("parts.refresh")) refreshes.push_back(line);
        }
        EXPECT_EQ(refreshes, c.refreshes) << c.change;
    }
    // The menu as shown after a gesture is the menu derived afresh.
    store.setLastGesture("4-tap");
    desktop.scheduler().runPending();
    // A menu is shown only when it differs from the last one, so this compares the shown items in
    // full with a fresh derivation, to catch a change that went unnoticed.
    EXPECT_EQ(view.statusMenu, app->menu().statusMenu());
    EXPECT_EQ(view.statusMenu[StatusMenu::info].title, "0 trackpad(s) \u00b7 last: 4-Finger Tap");
}

TEST_F(AppCoreTest, AfterAnyStoreChangeTheOptionsFollowAChangedFrontmostProfile) {
    auto app = launched();
    bringNotesForward();
    // A profile that changed without an activation (a window opened or closed by the action a
    // gesture ran) is picked up by the refresh after the gesture, without waiting for the tick.
    parts.cachedProfile.reset();
    log.clear();
    // A highlight by itself refreshes no options, as the table in the test above has it, so the
    // refresh seen here comes from the emptied profile cache.
    store.setFlashing("3-swipe-left");
    desktop.scheduler().runPending();
    EXPECT_THAT(logged("parts.refreshGestureOptions"), ElementsAre("parts.refreshGestureOptions com.apple.Notes"));
    log.clear();
    // The refresh has filled the cache again, so the same kind of change now finds nothing to do.
    store.setFlashing(std::nullopt);
    desktop.scheduler().runPending();
    EXPECT_TRUE(logged("parts.refreshGestureOptions").empty());
}

TEST_F(AppCoreTest, SnapListeningFollowsTheSettingAndThePause) {
    auto app = launched();
    log.clear();
    store.setListenForSnaps(true);
    desktop.scheduler().runPending();
    EXPECT_THAT(logged("parts.setSnapListening"), ElementsAre("parts.setSnapListening true"));

    // Pausing from the menu stops listening; an unchanged combination is not handed on again.
    log.clear();
    // Listening means that the setting is on and gestures are not paused. With the setting on, the
    // pause turns the result to false; the equal setting that follows queues another refresh with
    // the same result, so one call is logged for two changes.
    app->menu().toggleGesturePause();
    store.setListenForSnaps(true);
    desktop.scheduler().runPending();
    EXPECT_THAT(logged("parts.setSnapListening"), ElementsAre("parts.setSnapListening false"));
    log.clear();
    // With the setting off, lifting the pause still gives false, the value handed over last, so
    // there is no call at all.
    store.setListenForSnaps(false);
    app->menu().toggleGesturePause();
    desktop.scheduler().runPending();
    EXPECT_TRUE(logged("parts.setSnapListening").empty());

    // A heard snap performs its trigger.
    store.setListenForSnaps(true);
    // The number becomes part of the trigger's name: 2 gives "finger-snap-2".
    parts.onSnap(2);
    EXPECT_EQ(store.lastGesture(), "finger-snap-2");
}

TEST_F(AppCoreTest, RecognizedGesturesReachTheDemoBadge) {
    auto app = launched();
    log.clear();
    store.setListenForSnaps(true);
    store.perform(Gesture::swipe(3, Gesture::Direction::left), std::nullopt, std::nullopt, false);
    // The same swipe again: a repeat is shown as a badge of its own, not merged with the first.
    store.perform(Gesture::swipe(3, Gesture::Direction::left), std::nullopt, std::nullopt, false);
    // Finger snaps have no gesture and show no demo badge.
    store.performSnap(1);
    // The queue has not been run since the gestures, so the badge is asked for within perform()
    // itself.
    EXPECT_THAT(logged("parts.showDemoGesture"),
                ElementsAre("parts.showDemoGesture 3-swipe-left", "parts.showDemoGesture 3-swipe-left"));
}

TEST_F(AppCoreTest, ShutsDownInItsOrder) {
    auto app = launched();
    windowManager.setActive(true);
    auto& notes = desktop.addApplication({"com.apple.Notes", "Notes"});
    Action loop;
    loop.keys = "cmd+z";
    loop.preset = ActionKind::shortcutLoop;
    store.startShortcutLoop(loop, "3-swipe-up", notes.info(), std::nullopt);
    // Without a running loop, the stopped loop expected at the end would prove nothing.
    ASSERT_TRUE(store.isShortcutLoopRunning());
    log.clear();
    auto changes = logStoreChanges();

    app->applicationWillTerminate();
    // All of this happens before the call returns, with no queue run: after the shutdown no later
    // turn may be left to do it. The loop ends last, and its flag is the only change the store
    // announces.
    EXPECT_THAT(log,
                ElementsAre("windowManager.configureAutoTiling off", "parts.setSnapListening false",
                            "parts.removePressureMonitors", "parts.cancelDockPinch", "store.isShortcutLoopRunning"));
    EXPECT_FALSE(windowManager.isActive());
    EXPECT_FALSE(store.isShortcutLoopRunning());
}

TEST_F(AppCoreTest, ActivatingAnotherApplicationStopsTheLoop) {
    auto app = launched();
    auto& notes = desktop.addApplication({"com.apple.Notes", "Notes"});
    auto& mail = desktop.addApplication({"com.apple.mail", "Mail"});
    desktop.makeFrontmost(notes);
    desktop.scheduler().runPending();
    Action loop;
    loop.keys = "cmd+z";
    loop.preset = ActionKind::shortcutLoop;
    store.startShortcutLoop(loop, "3-swipe-up", notes.info(), std::nullopt);

    // Its own application coming forward keeps it.
    desktop.makeFrontmost(mail);
    // Notes is in front again before the queue runs, so the short visit to Mail does not end the
    // loop. Below, Mail stays in front when the queue runs, and the loop stops.
    desktop.makeFrontmost(notes);
    log.clear();
    desktop.scheduler().runPending();
    EXPECT_TRUE(store.isShortcutLoopRunning());
    desktop.makeFrontmost(mail);
    desktop.scheduler().runPending();
    EXPECT_FALSE(store.isShortcutLoopRunning());
    EXPECT_FALSE(logged("parts.refreshGestureOptions").empty());
}

namespace {

// The delegate with the program's own controllers, and the real frame callback, on the
// simulated desktop.
class AppCoreLiveTest : public testing::Test, protected SimulatedApp {
protected:
    // The list has one entry for each trackpad, in the order of the two references below.
    AppCoreLiveTest() : SimulatedApp({true, false}) {}

    // Plays the script's frames not played yet.
    void play(platform::sim::SimulatedTrackpad& pad, FrameScript& script) {
        // The count of frames already played goes in and the new one comes back. A test can thus
        // extend a script, play it again, and have only the added frames sent.
        played = SimulatedApp::play(pad, script, played);
    }
    bool hasRecognizer(const platform::sim::SimulatedTrackpad& pad) {
        // The temporary lock lasts to the end of this statement, so the lookup is done while it is
        // held.
        return pipeline->lock()->recognizers.contains(pad.device());
    }

    platform::sim::SimulatedTrackpad& builtIn = trackpads[0];
    platform::sim::SimulatedTrackpad& external = trackpads[1];
    LiveAppParts parts{services, store, input};
    CallLog log;
    RecordingView view{log};
    // Declared after the parts, the log and the view it works with, so it is destroyed before
    // them.
    AppCore app{{services, store, *pipeline, windowManager, pinOnTop, hotkeys, parts, view, {"corvane"}}};
    std::size_t played = 0;
};

} // namespace

TEST_F(AppCoreLiveTest, LaunchesWithTheTrackpadsAndTicksWithoutStoreChanges) {
    app.applicationDidFinishLaunching();
    desktop.scheduler().runPending();
    EXPECT_EQ(desktop.diagnostics().lines().back(),
              "Corvane: 2 multitouch device(s), config at " + store.configURL().string());
    // The parts are the real ones here, so instead of log lines their effect is checked: two
    // monitors after the launch and none after the shutdown.
    EXPECT_EQ(parts.forceClick().pressureMonitorCount(), 2u);

    std::vector<Store::Field> changes;
    auto observation = store.observeWillChange([&](Store::Field field) { changes.push_back(field); });
    desktop.scheduler().advance(10 * AppCore::maintenanceInterval);
    EXPECT_TRUE(changes.empty());

    app.applicationWillTerminate();
    EXPECT_EQ(parts.forceClick().pressureMonitorCount(), 0u);
    EXPECT_FALSE(windowManager.isActive());
}

TEST_F(AppCoreLiveTest, APerformedSwipeDerivesNoOptionSets) {
    app.applicationDidFinishLaunching();
    desktop.scheduler().runPending();
    // Reads the mark that a newly derived option set would change. It is taken once after the
    // launch and compared at the end.
    auto publication = [&] { return pipeline->lock()->recognizerOptions().publication; };
    const auto launched = publication();

    // The default assignment posts back (cmd+[); recording, highlighting and running it change
    // nothing the option sets are derived from.
    FrameScript script(nullptr, desktop.scheduler().uptime() + 1);
    // Three fingers land at x 0.6 and move by -0.3 to x 0.3, which is recognized as a swipe to the
    // left.
    script.down(3, 0.6f, 0.5f).move(-0.3f, 0, 12).lift();
    play(external, script);
    // Leaves time for the action to run and the highlight to go out, so the store's changes for
    // both are over before the mark is compared.
    desktop.scheduler().advance(2);
    EXPECT_EQ(store.lastGesture(), "3-swipe-left");
    EXPECT_EQ(store.flashing(), std::nullopt);
    EXPECT_EQ(publication(), launched);
}

TEST_F(AppCoreLiveTest, ATouchThatBeganDuringAPauseIsIgnoredUntilItLifts) {
    app.applicationDidFinishLaunching();
    desktop.scheduler().runPending();
    FrameScript script(nullptr, desktop.scheduler().uptime() + 1);

    app.menu().toggleGesturePause();
    script.down(3, 0.6f, 0.5f);
    // The frames have to be played between the two toggles: only then does the touch begin during
    // the pause and outlast it.
    play(external, script);
    app.menu().toggleGesturePause();
    EXPECT_FALSE(store.gesturesPaused());

    // The fingers that came down during the pause swipe after it: nothing is recognized.
    script.move(-0.3f, 0, 12).lift();
    play(external, script);
    EXPECT_FALSE(hasRecognizer(external));
    EXPECT_EQ(store.lastGesture(), std::nullopt);
    // Lifting the fingers has taken the touch off this list; an entry left behind would make the
    // next touch count for nothing.
    EXPECT_TRUE(pipeline->lock()->touchesToIgnore.empty());

    // Once they lifted, the next touch counts.
    script.wait(0.5).down(3, 0.6f, 0.5f).move(-0.3f, 0, 12).lift();
    // The script has only grown, so this plays just the second touch. It is the same movement as
    // before, and the swipe is now recognized.
    play(external, script);
    EXPECT_TRUE(hasRecognizer(external));
    EXPECT_EQ(store.lastGesture(), "3-swipe-left");
}

} // namespace corvane
