#pragma once

#include "Quillmont/input/AutomaticTrackpadSwitching.h"

#include <cstdint>
#include <optional>
#include <set>

namespace corvane {

class GestureInput;
class PipelineResetSteps;
class SettingsModel;

// Keeps the multitouch devices in step with the attached trackpads. refresh(), which the
// application delegate calls at launch and from its maintenance tick, restarts every device when
// any trackpad is connected or disconnected, the built-in one as well as external ones (a
// built-in trackpad that appears after launch, or whose device the system made again, is read
// from then on), and decides whether frames of the built-in trackpad are dropped: while a
// Bluetooth trackpad is attached, the system's "ignore the built-in trackpad" setting says so.
// Either change resets the gesture pipeline. Main thread.
class TrackpadDevices {
public:
    TrackpadDevices(SettingsModel& store, GestureInput& input, AutomaticTrackpadSwitching& switching,
                    PipelineResetSteps& resetSteps);
    TrackpadDevices(const TrackpadDevices&) = delete;
    TrackpadDevices& operator=(const TrackpadDevices&) = delete;

    // The first call always starts the devices. A registry that cannot be searched keeps the
    // previous situation (the devices are not restarted for it).
    void refresh();

    // The Bluetooth trackpads seen by the last refresh that started the devices; none before.
    std::optional<std::set<std::uint64_t>> bluetoothTrackpads() const;

private:
    SettingsModel& store_;
    GestureInput& input_;
    AutomaticTrackpadSwitching& switching_;
    PipelineResetSteps& resetSteps_;
    // The trackpads seen by the last refresh that started the devices; none before.
    std::optional<AutomaticTrackpadSwitching::Trackpads> trackpads_;
};

} // namespace corvane
