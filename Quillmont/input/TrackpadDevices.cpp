#include "Quillmont/input/TrackpadDevices.h"

#include "Quillmont/actions/Store.h"
#include "Quillmont/input/AutomaticTrackpadSwitching.h"
#include "Quillmont/input/GestureInput.h"
#include "Quillmont/input/PipelineResetSteps.h"

namespace corvane {

TrackpadDevices::TrackpadDevices(Store& store, GestureInput& input, AutomaticTrackpadSwitching& switching,
                                 PipelineResetSteps& resetSteps)
    : store_(store), input_(input), switching_(switching), resetSteps_(resetSteps) {}

void TrackpadDevices::refresh() {
    std::set<std::uint64_t> current;
    bool setChanged = false;
    if (auto found = switching_.bluetoothTrackpads()) {
        current = std::move(*found);
        setChanged = !bluetoothTrackpads_ || *bluetoothTrackpads_ != current;
    } else if (bluetoothTrackpads_) {
        current = *bluetoothTrackpads_;
    } else {
        setChanged = true;
    }
    // The setting only matters while another trackpad can stand in for the built-in one.
    bool ignore = !current.empty() && switching_.isEnabled();

    bool changed = false;
    {
        auto state = input_.pipeline().lock();
        changed = setChanged || ignore != state->ignoreBuiltInTrackpad;
        state->ignoreBuiltInTrackpad = ignore;
        if (changed) {
            state->resetGesturePipeline(false);
        }
        if (setChanged) {
            // Keeps the frame callback out of the pipeline while the devices restart.
            state->refreshingTrackpadListeners = true;
            state->contactSamples.clear();
            state->touchingTrackpads.clear();
            state->touchesToIgnore.clear();
        }
    }
    if (changed) {
        resetSteps_.afterPipelineReset();
    }
    if (!setChanged) {
        return;
    }

    bluetoothTrackpads_ = std::move(current);
    int count = input_.startDevices();
    store_.setDeviceCount(count);
    input_.pipeline().lock()->refreshingTrackpadListeners = false;
}

} // namespace corvane
