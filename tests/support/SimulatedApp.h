#pragma once

#include "Quillmont/actions/Store.h"
#include "Quillmont/input/FrameDispatch.h"
#include "Quillmont/input/GestureInput.h"
#include "Quillmont/windows/Hotkeys.h"
#include "platform/sim/SimulatedDesktop.h"
#include "support/FrameScript.h"
#include "support/RecordingPinOnTop.h"
#include "support/RecordingWindowManager.h"

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

namespace corvane {

// The program's objects below the application delegate, on a simulated desktop with one
// 1440×900 screen: trackpads, the gesture pipeline with the real frame callback, the store and
// the hot keys, with window services that record what they are asked. A test adds the
// delegate's parts, its view and the delegate itself over these.
class SimulatedApp {
protected:
    // One trackpad for each entry: true for a built-in one.
    explicit SimulatedApp(std::initializer_list<bool> trackpadsBuiltIn) : trackpads(addTrackpads(trackpadsBuiltIn)) {
        desktop.addScreen(Rect(0, 0, 1440, 900));
    }

    // Plays the script's frames from `from` on, the clock following them, then runs what they
    // scheduled; answers how many frames the script has, where the next call starts.
    std::size_t play(platform::sim::SimulatedTrackpad& pad, const FrameScript& script, std::size_t from = 0) {
        for (; from < script.frames.size(); ++from) {
            desktop.scheduler().advanceTo(script.frames[from].time);
            pad.feed(script.frames[from].touches, script.frames[from].time);
        }
        desktop.scheduler().runPending();
        return from;
    }

    platform::sim::SimulatedDesktop desktop;
    std::vector<std::reference_wrapper<platform::sim::SimulatedTrackpad>> trackpads;
    platform::Services services = desktop.services();
    std::shared_ptr<GesturePipeline> pipeline = std::make_shared<GesturePipeline>(&FrameDispatch::onFrame,
                                                                                  &FrameDispatch::onTouches);
    Multitouch multitouch{services.requireMultitouch()};
    GestureInput input{pipeline, multitouch};
    RecordingWindowManager windowManager{services};
    RecordingPinOnTop pinOnTop{desktop.accessibility(), windowManager};
    Store store{services, *pipeline, windowManager, pinOnTop};
    Hotkeys hotkeys{services, windowManager};

private:
    std::vector<std::reference_wrapper<platform::sim::SimulatedTrackpad>> addTrackpads(
        std::initializer_list<bool> builtIn) {
        std::vector<std::reference_wrapper<platform::sim::SimulatedTrackpad>> added;
        for (bool isBuiltIn : builtIn) added.emplace_back(desktop.addTrackpad(isBuiltIn));
        return added;
    }
};

} // namespace corvane
