/*
 * Lets one change of the setting run at a time and tells observers when it starts and ends.
 */
#include "Quillmont/settings/TrackpadSwitchingControl.h"

#include "Quillmont/input/AutomaticTrackpadSwitching.h"

#include <utility>

namespace corvane {

TrackpadSwitchingControl::TrackpadSwitchingControl(std::shared_ptr<AutomaticTrackpadSwitching> switching)
    : switching_(std::move(switching)) {}

TrackpadSwitchingControl::~TrackpadSwitchingControl() {
    if (attempt_) attempt_.cancel();
}

bool TrackpadSwitchingControl::isEnabled() { return switching_->isEnabled(); }

bool TrackpadSwitchingControl::change(bool enabled) {
    if (changing_) return false;
    // Set before the signal, so an observer asking changing() already gets true.
    changing_ = true;
    changed_.emit(std::nullopt);
    // The answer goes through lifetime_, so one arriving after this object's end does not reach
    // it.
    auto attempt = switching_->setEnabled(enabled, lifetime_.guard([](TrackpadSwitchingControl& self, bool matches) {
        self.changing_ = false;
        self.attempt_ = {};
        self.changed_.emit(matches);
    }));
    // An answer that came at once has already ended the change.
    if (changing_) attempt_ = std::move(attempt);
    return true;
}

} // namespace corvane
