/*
 * Checks how a deep press on a trackpad becomes a gesture. A press event carries only a stage, so
 * the device and the region come from the pipeline's shared state: rest puts a finger on a device
 * there, press sends a stage through the monitors, and the result is read from the diagnostics,
 * the store or the overlay's snapshot. A finger must rest before the press, and the pipeline's
 * state is changed only through its lock.
 */
#include "Quillmont/input/ForceClick.h"
#include "Quillmont/input/Multitouch.h"
#include "support/FrameScript.h"
#include "support/RecordingPreview.h"
#include "support/StoreFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace corvane {

namespace {

class ForceClickTest : public StoreFixture {
protected:
    ForceClickTest()
        : store(launch()),
          multitouch(desktop.multitouch()),
          forceClick(ForceClick::create(*store, *store, pipeline, multitouch, desktop.inputMonitoring(),
                                        desktop.workspace(), desktop.scheduler(), preview)),
          builtIn(desktop.addTrackpad(true).device()),
          external(desktop.addTrackpad(false).device()) {
        store->reload();
        desktop.addScreen({{0, 0}, {1440, 900}});
        // In front, without a window of its own: the global assignments apply.
        auto& editor = desktop.addApplication({"com.example.editor", "Editor"});
        desktop.makeFrontmost(editor);
        // Lets the change of front application be handled before the monitors start, so that each
        // test begins with the editor in front.
        desktop.scheduler().runPending();
        forceClick->startPressureMonitors();
    }

    // One finger rests on the device at (x, y), fed to its recognizer as the frame callback
    // would.
    std::shared_ptr<Recognizer> rest(MultitouchDevice device, float x = 0.5f, float y = 0.5f) {
        auto recognizer = std::make_shared<Recognizer>();
        // Puts one finger down and sends no later frames, so the finger stays where it is for the
        // rest of the test.
        FrameScript(recognizer.get()).down(1, x, y);
        auto state = pipeline.lock();
        // Adds to the touched devices without clearing them, so resting on a second device leaves
        // both touched. The lock is held until the function returns.
        state->touchingTrackpads.insert(device);
        state->recognizers[device] = recognizer;
        return recognizer;
    }

    // The trackpad overlay follows the device.
    void showOverlayOf(MultitouchDevice device) {
        pipeline.setOverlayContactCapture(true);
        pipeline.lock()->overlayDevice = device;
    }

    void press(std::int64_t stage) {
        // Running the queue after each press lets the work it caused finish before the test looks
        // at the result.
        desktop.inputMonitoring().press(stage);
        desktop.scheduler().runPending();
    }

    std::vector<std::string> performed() {
        std::vector<std::string> gestures;
        for (const auto& line : desktop.diagnostics().lines()) {
            // The prefix "gesture: " is nine characters long, so the rest of the line is the
            // gesture's name. The lines add up over the whole test and are not cleared between
            // presses.
            if (line.starts_with("gesture: ")) gestures.push_back(line.substr(9));
        }
        return gestures;
    }

    std::unique_ptr<Store> store;
    Multitouch multitouch;
    RecordingPreview preview;
    std::shared_ptr<ForceClick> forceClick;
    MultitouchDevice builtIn;
    MultitouchDevice external;
};

TEST_F(ForceClickTest, DeepPressPerformsTheAssignedForceTouchOnceForTheTouchedDevice) {
    // A loop that repeats while touching shows which device the press was performed for.
    store->set(Action{.keys = "cmd+c", .preset = ActionKind::shortcutLoop, .repeatWhileTouching = true},
               "1-force-touch-center");
    rest(external);

    press(1);
    EXPECT_TRUE(performed().empty());
    // The second report of stage 2 comes without a release in between and must not perform the
    // gesture again.
    press(2);
    press(2);
    EXPECT_EQ(performed(), std::vector<std::string>{"1-force-touch-center"});
    EXPECT_EQ(preview.hides, 1);
    ASSERT_TRUE(store->shortcutLoop());
    EXPECT_EQ(store->shortcutLoop()->device, external);
}

TEST_F(ForceClickTest, DeepPressOnAnUnassignedRegionPerformsNothing) {
    // The finger rests in the centre at (0.5, 0.5), so an assignment for the top left must not
    // answer the press.
    store->set(Action{.keys = "cmd+c"}, "1-force-touch-top-left");
    rest(external);
    press(2);
    EXPECT_TRUE(performed().empty());
    EXPECT_EQ(preview.hides, 0);

    EXPECT_EQ(forceClick->assignedForceTouches(), GestureNameSet{"1-force-touch-top-left"});
}

TEST_F(ForceClickTest, PressThatCannotBePlacedOrComesDuringAPauseDoesNothing) {
    struct Case {
        const char* situation;
        std::function<void(GesturePipeline::State&)> arrange;
    };
    std::vector<Case> cases{
        {"a second trackpad touched",
         [&](auto& s) {
             s.touchingTrackpads.insert(builtIn);
             s.recognizers[builtIn] = s.recognizers[external];
         }},
        {"no trackpad touched", [](auto& s) { s.touchingTrackpads.clear(); }},
        {"the touch is ignored", [&](auto& s) { s.touchesToIgnore.insert(external); }},
        {"no recognizer yet", [](auto& s) { s.recognizers.clear(); }},
        {"the devices restart", [](auto& s) { s.refreshingTrackpadListeners = true; }},
        {"gestures paused from the menu", [](auto& s) { s.manualGesturePause = true; }},
        {"secure entry", [](auto& s) { s.secureTyping = true; }},
        {"typing", [](auto& s) { s.typingPauseUntil = 100; }},
    };
    // Last, the same press with nothing in the way: it is performed.
    cases.push_back({"nothing in the way", [](auto&) {}});
    store->set(Action{.keys = "cmd+c"}, "1-force-touch-center");
    for (const auto& [situation, arrange] : cases) {
        // The one case that performs comes last. Because performed keeps earlier lines, an
        // unwanted gesture in any case before it would show up in that case's own count.
        bool placed = std::string_view(situation) == "nothing in the way";
        {
            // Resets what an earlier case changed. The block releases the lock before rest takes
            // it again.
            auto state = pipeline.lock();
            state->touchingTrackpads.clear();
            state->touchesToIgnore.clear();
            state->recognizers.clear();
            state->refreshingTrackpadListeners = state->manualGesturePause = state->secureTyping = false;
            // The clock is not advanced in this test, so a pause until 100 in the typing case is
            // still running when the press comes.
            state->typingPauseUntil = 0;
        }
        rest(external);
        showOverlayOf(external);
        // The obstacle is applied after the finger and the overlay are in place, so it alone
        // decides the outcome. The temporary lock ends with this statement, before the press is
        // handled.
        arrange(*pipeline.lock());

        press(1);
        press(2);
        EXPECT_EQ(performed().size(), placed ? 1u : 0u) << situation;
        EXPECT_EQ(pipeline.overlaySnapshot().pressureStage, placed ? std::optional<std::int64_t>(2) : std::nullopt)
            << situation << ": not even the stage";
        pipeline.setOverlayContactCapture(false);
    }
}

TEST_F(ForceClickTest, BuiltInTrackpadCountsOnlyWhileItsFramesAreKept) {
    store->set(Action{.keys = "cmd+c"}, "1-force-touch-center");
    rest(builtIn);
    // The finger stays listed as touching; the flag alone takes the device out. Without it, the
    // second finger below would make two touched trackpads, and neither press could be placed.
    pipeline.lock()->ignoreBuiltInTrackpad = true;
    press(2);
    EXPECT_TRUE(performed().empty());

    // With the built-in trackpad dropped, the external one is the only one touched.
    rest(external);
    press(2);
    EXPECT_EQ(performed(), std::vector<std::string>{"1-force-touch-center"});
}

TEST_F(ForceClickTest, OverlayKeepsTheHighestStageOfTheTouch) {
    // The vertical position grows upwards, so (0.1, 0.9) is the top left region expected below.
    rest(external, 0.1f, 0.9f);
    showOverlayOf(external);

    // The stages arrive as 1 at one second, 2 at two seconds, then 1 and 0 at three seconds. The
    // snapshot keeps stage 2 and the time 2.0.
    desktop.scheduler().advance(1);
    press(1);
    desktop.scheduler().advance(1);
    press(2);
    desktop.scheduler().advance(1);
    press(1);
    press(0);

    auto sample = pipeline.overlaySnapshot();
    EXPECT_EQ(sample.pressureStage, 2);
    EXPECT_EQ(sample.pressureUpdatedAt, 2.0) << "the later, lower stages leave it";
    EXPECT_EQ(sample.pressureTarget, Gesture::forceTouch(Gesture::TapRegion::topLeft));
}

TEST_F(ForceClickTest, OverlayOfAnotherDeviceIsLeftAlone) {
    rest(external);
    showOverlayOf(builtIn);
    // The press belongs to the external trackpad, while the overlay follows the built-in one, so
    // no stage may be written.
    press(2);
    EXPECT_EQ(pipeline.overlaySnapshot().pressureStage, std::nullopt);
}

TEST_F(ForceClickTest, MonitorsAreInstalledOnceAndHearPressWhateverApplicationIsActive) {
    // The fixture has already started the monitors, so this second call must add nothing: there is
    // still one global and one local monitor, two in all.
    forceClick->startPressureMonitors();
    EXPECT_EQ(forceClick->pressureMonitorCount(), 2u);
    EXPECT_EQ(desktop.inputMonitoring().globalPressureMonitorCount(), 1u);
    EXPECT_EQ(desktop.inputMonitoring().localPressureMonitorCount(), 1u);

    store->set(Action{.keys = "cmd+c"}, "1-force-touch-center");
    // A global monitor does not hear events sent to its own application, so with this application
    // in front the press can arrive only through the local one.
    desktop.makeFrontmost(desktop.thisApplication());
    desktop.scheduler().runPending();
    rest(external);
    press(2);
    EXPECT_EQ(performed(), std::vector<std::string>{"1-force-touch-center"}) << "heard by the local monitor";

    forceClick->removePressureMonitors();
    EXPECT_EQ(desktop.inputMonitoring().globalPressureMonitorCount(), 0u);
    EXPECT_EQ(desktop.inputMonitoring().localPressureMonitorCount(), 0u);
}

} // namespace

} // namespace corvane
