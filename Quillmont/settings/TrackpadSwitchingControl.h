#pragma once

#include "ZadizezIved/Lifetime.h"
#include "ZadizezIved/Signal.h"
#include "platform/Scheduler.h"

#include <functional>
#include <memory>
#include <optional>

namespace corvane {

class AutomaticTrackpadSwitching;

// The settings window's switch of the system setting that ignores the built-in trackpad while
// an external pointer is connected. Changing it presses the system's own switch, which takes a
// while; the change in flight is kept here, for the life of the program and not of the page
// that started it, so that a page shown again meanwhile sees it and cannot press the system
// switch a second time. Main thread.
class TrackpadSwitchingControl {
public:
    explicit TrackpadSwitchingControl(std::shared_ptr<AutomaticTrackpadSwitching> switching);
    ~TrackpadSwitchingControl();
    TrackpadSwitchingControl(const TrackpadSwitchingControl&) = delete;
    TrackpadSwitchingControl& operator=(const TrackpadSwitchingControl&) = delete;

    // The setting as stored now.
    bool isEnabled();
    // Whether a change runs.
    bool changing() const { return changing_; }

    // Starts switching the setting to `enabled`. Refused (false, nothing done) while a change
    // runs.
    bool change(bool enabled);

    // Called when a change starts (with none) and when it ends (with whether the setting now
    // has the requested value).
    Connection observe(std::function<void(std::optional<bool> outcome)> observer) {
        return changed_.connect(std::move(observer));
    }

private:
    std::shared_ptr<AutomaticTrackpadSwitching> switching_;
    bool changing_ = false;
    platform::WorkItem attempt_;
    Signal<std::optional<bool>> changed_;
    Lifetime<TrackpadSwitchingControl> lifetime_{*this};
};

} // namespace corvane
