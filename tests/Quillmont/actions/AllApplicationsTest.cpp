/*
 * Closes, minimizes or brings back the windows of the running applications and checks which of
 * them are touched and what is remembered. Closing acts at once, while minimizing and showing wait
 * for the next turn of the scheduler, so their tests advance the clock by zero. Minimizing adds
 * records to a list owned by the tiling side, and a later repopulation reads that list and removes
 * what was restored. The tests run against the full store, against the store's side of this
 * exchange, and against a small recorder in place of the store.
 */
#include "Quillmont/actions/AllApplications.h"
#include "Quillmont/actions/TilingRestore.h"
#include "support/ActionFixture.h"

#include <gtest/gtest.h>

#include <array>

namespace corvane {

using platform::ActivationPolicy;
using platform::AXError;
using platform::sim::SimulatedApplication;
using platform::sim::SimulatedDesktop;
using platform::sim::SimulatedWindow;
using platform::sim::TerminationRequestEffect;
using MinimizedWindow = WindowManager::MinimizedWindow;

namespace {

// The record of a window on the first display.
MinimizedWindow record(SimulatedWindow& window, std::optional<std::uint32_t> display = 1) {
    // The display defaults to the first one. Tests pass nullopt where the window lies on no
    // display or its frame cannot be read.
    return {window.elementHandle(), window.number(), display};
}

class AllApplicationsTest : public ActionFixture {
protected:
    // Uses the bundle identifier as the name as well.
    SimulatedApplication& appWithPolicy(const std::string& bundleID, ActivationPolicy policy) {
        return desktop.addApplication(SimulatedDesktop::ApplicationSpec(bundleID, bundleID).policy(policy));
    }
    // Gives the window a close button that closes it.
    void addCloseButton(SimulatedWindow& window) {
        // The button must hang on AXCloseButton and answer AXPress, because a window is closed by
        // pressing its button. The action keeps a reference to the window, which has to outlive
        // it.
        auto& button = window.element().addChild();
        button.onAction("AXPress", [&window] {
            window.close();
            return AXError::success;
        });
        window.element().set("AXCloseButton", button.handle());
    }
    // Reads the effect log without emptying it and includes requests that were refused, in the
    // order they were made.
    std::vector<std::int32_t> quitRequests() {
        std::vector<std::int32_t> pids;
        for (const auto& request : desktop.effects().of<TerminationRequestEffect>())
            pids.push_back(request.processIdentifier);
        return pids;
    }
    // Declared in the derived class, so it is destroyed before the store it refers to.
    AllApplications all{*store, desktop.services()};
};

} // namespace

TEST_F(AllApplicationsTest, CloseAllQuitsOrdinaryApplicationsAndClosesTheFindersWindows) {
    auto& finder = app("com.apple.finder", "Finder");
    auto& home = finder.addWindow(Rect(100, 100, 600, 400), "Home");
    auto& downloads = finder.addWindow(Rect(150, 150, 600, 400), "Downloads");
    addCloseButton(home);
    addCloseButton(downloads);
    auto& textEdit = app("com.apple.TextEdit", "TextEdit");
    auto& notes = app("com.apple.Notes", "Notes");
    // A refused request must not stop the round: the unnamed application after it is still asked.
    desktop.workspace().refuseTermination(notes.processIdentifier());
    // Has no name, so its refusal is reported under the gesture instead, as in "Quit request
    // failed for 4-swipe-down".
    auto& unnamed = desktop.addApplication(SimulatedDesktop::ApplicationSpec{});
    desktop.workspace().refuseTermination(unnamed.processIdentifier());
    // Only applications with the regular policy are asked to quit. Neither of these two appears
    // among the requests.
    appWithPolicy("com.example.menuextra", ActivationPolicy::accessory);
    appWithPolicy("com.example.daemon", ActivationPolicy::prohibited);

    all.closeAll("4-swipe-down");
    EXPECT_EQ(quitRequests(), (std::vector<std::int32_t>{textEdit.processIdentifier(), notes.processIdentifier(),
                                                         unnamed.processIdentifier()}));
    // The Finder is not asked to quit and keeps running. Its windows are closed one by one through
    // their buttons.
    EXPECT_TRUE(finder.isRunning());
    EXPECT_FALSE(home.isOpen());
    EXPECT_FALSE(downloads.isOpen());
    // Set before talking to the Finder's windows, so one that does not answer holds up the round
    // only briefly.
    EXPECT_EQ(finder.element().messagingTimeout(), 0.15);
    EXPECT_EQ(takeLines(), (Lines{"Quit request failed for Notes", "Quit request failed for 4-swipe-down"}));
    EXPECT_TRUE(desktop.thisApplication().isRunning());
}

TEST_F(AllApplicationsTest, MinimizeAllRecordsEachWindowItMinimizedAfterTheGesture) {
    auto& editor = app("com.apple.TextEdit");
    auto& open = editor.addWindow(Rect(100, 100, 600, 400), "Open");
    auto& alreadyMinimized = editor.addWindow(Rect(100, 100, 600, 400), "Minimized");
    // Already minimized before the call, so it must not be listed: a later restore would bring
    // back a window the user had put away.
    alreadyMinimized.setMinimized(true);
    auto& noFrame = editor.addWindow(Rect(100, 100, 600, 400), "No frame");
    // Without a size the display cannot be worked out. The window is still minimized and listed,
    // with no display.
    desktop.refuseAttribute(noFrame.elementHandle(), "AXSize", AXError::cannotComplete);
    auto& noNumber = editor.addWindow(Rect(100, 100, 600, 400), "No number");
    // Listed without a number, though its display is known.
    noNumber.setNumberReadable(false);
    auto& stuck = editor.addWindow(Rect(100, 100, 600, 400), "Stuck");
    // Minimizing it fails, so it gets no record. The list holds only windows that really went
    // down.
    desktop.refuseSetting(stuck.elementHandle(), "AXMinimized", AXError::cannotComplete);
    // Its left edge at 3000 puts it beyond the display, so its record has none.
    auto& offScreen = editor.addWindow(Rect(3000, 100, 600, 400), "Off screen");
    auto& hidden = app("com.apple.Notes");
    auto& hiddenWindow = hidden.addWindow(Rect(100, 100, 600, 400));
    // Windows of a hidden application are not on view and are left as they are.
    hidden.setHidden(true);
    auto& accessory = appWithPolicy("com.example.panel", ActivationPolicy::accessory);
    auto& panel = accessory.addWindow(Rect(100, 100, 300, 200));

    all.minimizeAll();
    EXPECT_FALSE(open.isMinimized()) << "nothing happens before the gesture is handled";
    advance(0);
    EXPECT_TRUE(open.isMinimized());
    EXPECT_TRUE(noFrame.isMinimized());
    EXPECT_FALSE(stuck.isMinimized());
    EXPECT_FALSE(hiddenWindow.isMinimized());
    EXPECT_FALSE(panel.isMinimized());
    // The windows are listed front to back.
    EXPECT_EQ(store->windowsMinimizedByCorvane(),
              (std::vector<MinimizedWindow>{record(offScreen, std::nullopt),
                                            {noNumber.elementHandle(), std::nullopt, 1},
                                            record(noFrame, std::nullopt),
                                            record(open)}));
}

TEST_F(AllApplicationsTest, AWindowMinimizedAgainIsListedOnce) {
    auto& editor = app("com.apple.TextEdit");
    auto& window = editor.addWindow(Rect(100, 100, 600, 400));
    auto& other = editor.addWindow(Rect(100, 100, 600, 400));
    all.minimizeAll();
    advance(0);
    // Only this window is up for the second round, while the other stays minimized and keeps its
    // record. The first round listed other, then window, and the second must leave two records,
    // not three.
    window.setMinimized(false);
    all.minimizeAll();
    advance(0);
    EXPECT_EQ(store->windowsMinimizedByCorvane(), (std::vector<MinimizedWindow>{record(other), record(window)}));
}

TEST_F(AllApplicationsTest, ShowAllRepopulatesThePrimaryDisplayInQuadrantsAfterTheGesture) {
    all.showAll();
    EXPECT_TRUE(windowManager.repopulations.empty());
    advance(0);
    // The record holds no windows, as none were minimized, then primary true, secondary false and
    // quadrants true.
    EXPECT_EQ(windowManager.repopulations,
              (std::vector<RecordingWindowManager::Repopulation>{{{}, true, false, true}}));
}

namespace {

// Adds nothing to the fixture. It only gives the tests of the store's tiling side a name of their
// own.
class TilingBridgeTest : public ActionFixture {};

} // namespace

TEST_F(TilingBridgeTest, OptionsFollowTheSettingsAtOnce) {
    store->setLentoraAutoTile(true);
    store->setLentoraSecondaryRows(3);
    store->setLentoraSecondaryColumns(5);
    store->setLentoraPrimaryTilingStyle(PrimaryTilingStyle::quadrants);
    store->setLentoraPrimaryLimit(3);
    // Read without advancing the clock, so the setters take effect immediately. The two threes are
    // the primary limit and the secondary rows, and the five is the columns.
    EXPECT_EQ(store->autoTilingOptions(), (AutoTilingOptions{true, false, PrimaryTilingStyle::quadrants, 3, 3, 5}));
}

TEST_F(TilingBridgeTest, RepopulationGetsOnlyWindowsStillMinimizedAndForgetsThoseRestored) {
    auto& editor = app("com.apple.TextEdit");
    auto& a = editor.addWindow(Rect(100, 100, 600, 400), "a");
    auto& b = editor.addWindow(Rect(100, 100, 600, 400), "b");
    auto& byHand = editor.addWindow(Rect(100, 100, 600, 400), "restored by hand");
    auto& closed = editor.addWindow(Rect(100, 100, 600, 400), "closed");
    for (auto* window : {&a, &b, &byHand, &closed}) window->setMinimized(true);
    MinimizedWindow withoutNumber{b.elementHandle(), std::nullopt, 1};
    // A reference to the store's own list: filling it here sets the store's state, and reading it
    // later shows what the store removed.
    auto& list = store->windowsMinimizedByCorvane();
    list = {record(a), withoutNumber, record(byHand), record(closed)};
    byHand.setMinimized(false);
    closed.close();
    // The numbers the recorder reports as restored. Only a's can take a record off the list,
    // because the window restored by hand is already gone from it by then.
    windowManager.restoredByRepopulation = {a.number(), byHand.number()};

    store->repopulateTiling(true, true, false);
    // The window restored by hand is dropped before the call. The closed one is still handed over,
    // although it no longer exists.
    EXPECT_EQ(windowManager.repopulations, (std::vector<RecordingWindowManager::Repopulation>{
                                               {{record(a), withoutNumber, record(closed)}, true, true, false}}));
    // Records are removed by window number, so one without a number cannot be matched and stays.
    EXPECT_EQ(list, (std::vector<MinimizedWindow>{withoutNumber, record(closed)}))
        << "a closed window and one without a number stay for the next time";

    windowManager.restoredByRepopulation = {};
    list.clear();
    // An empty list does not suppress the call: the layout is still asked for, with no windows.
    store->repopulateTiling(false, true, false);
    EXPECT_EQ(windowManager.repopulations.back(), (RecordingWindowManager::Repopulation{{}, false, true, false}));
}

namespace {

// A tiling side that keeps the list and records each relayout asked for.
class RecordingTilingRestore final : public TilingRestore {
public:
    // Hands out the list itself, so records added by the actions land in minimized.
    std::vector<MinimizedWindow>& windowsMinimizedByCorvane() override { return minimized; }
    // Only notes the request. It restores nothing and leaves the list as it is.
    void repopulateTiling(bool primary, bool secondary, bool useQuadrants) override {
        relayouts.push_back({primary, secondary, useQuadrants});
    }

    std::vector<MinimizedWindow> minimized;
    std::vector<std::array<bool, 3>> relayouts;
};

// The actions alone, on a desktop without screens, over a recording tiling side.
class AllApplicationsAloneTest : public testing::Test {
protected:
    // The order matters: the actions refer to both members above them, so they are built last and
    // destroyed first.
    SimulatedDesktop desktop;
    RecordingTilingRestore tiling;
    AllApplications all{tiling, desktop.services()};
};

} // namespace

TEST_F(AllApplicationsAloneTest, MinimizeAllLeavesThisProgramAndApplicationsLaunchedAfterTheGesture) {
    auto& own = desktop.thisApplication().addWindow(Rect(100, 100, 400, 300), "Settings");
    auto& document = desktop.addApplication({"com.apple.TextEdit", "TextEdit"}).addWindow(Rect(100, 100, 600, 400));
    all.minimizeAll();
    // Launched between the call and the deferred work. It stays up because the applications were
    // picked when minimizeAll was called, though the minimizing comes later.
    auto& note = desktop.addApplication({"com.apple.Notes", "Notes"}).addWindow(Rect(100, 100, 600, 400));
    desktop.scheduler().advance(0);
    EXPECT_TRUE(document.isMinimized());
    EXPECT_FALSE(own.isMinimized());
    EXPECT_FALSE(note.isMinimized()) << "the applications are chosen when the gesture comes";
    // Without screens the record has no display.
    EXPECT_EQ(tiling.minimized, (std::vector<MinimizedWindow>{record(document, std::nullopt)}));
}

TEST_F(AllApplicationsAloneTest, ShowAllAsksAfterTheGestureAndNotOnceTheActionsAreGone) {
    all.showAll();
    EXPECT_TRUE(tiling.relayouts.empty());
    desktop.scheduler().advance(0);
    EXPECT_EQ(tiling.relayouts, (std::vector<std::array<bool, 3>>{{true, false, true}}));

    auto& document = desktop.addApplication({"com.apple.TextEdit", "TextEdit"}).addWindow(Rect(100, 100, 600, 400));
    // A second set of actions over the same tiling side, so it can be destroyed while the
    // fixture's own lives on.
    auto gone = std::make_unique<AllApplications>(tiling, desktop.services());
    gone->minimizeAll();
    gone->showAll();
    // Both pieces of work are still waiting here. Neither may run afterwards, as they would use an
    // object that is gone.
    gone.reset();
    desktop.scheduler().advance(0);
    // Still the one relayout from the first part of the test.
    EXPECT_EQ(tiling.relayouts.size(), 1u);
    EXPECT_FALSE(document.isMinimized());
    EXPECT_TRUE(tiling.minimized.empty());
}

} // namespace corvane
