/*
 * Compares the trackpads attached now with those of the last device start, and restarts the
 * devices only when the two differ. Pipeline state changes in two separate locked sections: the
 * first sets the ignore flag and does any reset, the second ends the refresh. The reset steps and
 * the device start run between them, outside the lock, with refreshingTrackpadListeners covering
 * the gap.
 */
#include "Quillmont/input/TrackpadDevices.h"

#include "Quillmont/input/AutomaticTrackpadSwitching.h"
#include "Quillmont/input/GestureInput.h"
#include "Quillmont/input/PipelineResetSteps.h"
#include "Quillmont/model/SettingsModel.h"

namespace corvane {

TrackpadDevices::TrackpadDevices(SettingsModel& store, GestureInput& input, AutomaticTrackpadSwitching& switching,
                                 PipelineResetSteps& resetSteps)
    : store_(store), input_(input), switching_(switching), resetSteps_(resetSteps) {}

std::optional<std::set<std::uint64_t>> TrackpadDevices::bluetoothTrackpads() const {
    if (!trackpads_) {
        return std::nullopt;
    }
    return trackpads_->bluetooth;
}

void TrackpadDevices::refresh() {
    AutomaticTrackpadSwitching::Trackpads current;
    bool setChanged = false;
    if (auto found = switching_.trackpads()) {
        current = std::move(*found);
        setChanged = !trackpads_ || *trackpads_ != current;
    } else if (trackpads_) {
        current = *trackpads_;
    } else {
        // With no earlier set to keep, a failed search still starts the devices, on an empty set.
        // That set is remembered, so a second failure restarts nothing.
        setChanged = true;
    }
    // The setting only matters while another trackpad can stand in for the built-in one.
    bool ignore = !current.bluetooth.empty() && switching_.isEnabled();

    bool changed = false;
    {
        auto state = input_.pipeline().lock();
        // Compared before the next line overwrites the old flag; a flip of the flag alone resets
        // the pipeline but restarts no device.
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

    trackpads_ = std::move(current);
    int count = input_.startDevices();
    store_.setDeviceCount(count);
    input_.pipeline().lock()->refreshingTrackpadListeners = false;
}

} // namespace corvane
