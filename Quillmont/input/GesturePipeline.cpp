/*
 * Keeps the gesture state that the frame thread and the main thread share behind one lock, and
 * hands readers copies so that they work on them after releasing it. The methods of State take no
 * lock themselves and rely on the caller holding the access from lock(). The frame route stays
 * outside the lock as an atomic pointer.
 */
#include "Quillmont/input/GesturePipeline.h"

#include "Quillmont/input/FrameRoute.h"

#include <algorithm>

namespace corvane {

void GesturePipeline::State::setInteractivePinches(std::map<std::string, ActionKind, std::less<>> pinches) {
    GestureNameSet names;
    for (const auto& [name, kind] : pinches) {
        names.insert(name);
    }
    interactivePinches = std::move(pinches);
    // Recognizers see only the names, so both forms change together; going through
    // changeRecognizerOptions() raises the publication, without which they would keep their old
    // set.
    changeRecognizerOptions().interactivePinches = std::move(names);
}

void GesturePipeline::State::resetGesturePipeline(bool ignoringCurrentTouches) {
    if (ignoringCurrentTouches) {
        // Adds to the devices already ignored, so a second reset during the same touch does not
        // readmit it.
        touchesToIgnore.insert(touchingTrackpads.begin(), touchingTrackpads.end());
    }
    recognizers.clear();
    pinchKinds.clear();
    previewDevice.reset();
    shownPreviewGesture.reset();
    overlayDevice.reset();
    overlaySample = TrackpadOverlaySample::empty();
}

GesturePipeline::GesturePipeline(platform::ContactFrameCallback::Function frameFunction,
                                 platform::ContactFrameCallback::TouchesFunction touchesFunction)
    : onFrame_(frameFunction), onTouches_(touchesFunction) {}

GesturePipeline::Locked GesturePipeline::lock() { return Locked(recognizerLock_, state_); }

void GesturePipeline::setOverlayContactCapture(bool on) {
    auto state = lock();
    if (state->captureOverlayContacts == on) {
        return;
    }
    state->captureOverlayContacts = on;
    state->overlaySample = TrackpadOverlaySample::empty();
    state->overlayDevice.reset();
}

void GesturePipeline::resetTrackpadContactSamples() {
    auto state = lock();
    for (auto& [device, sample] : state->contactSamples) {
        sample.rawPeak = 0;
        sample.acceptedPeak = 0;
    }
}

void GesturePipeline::setFrameRoute(std::shared_ptr<const FrameRoute> route) {
    // The release store pairs with the acquire load in frameRoute(): whoever sees the new pointer
    // also sees a fully built route.
    route_.store(std::move(route), std::memory_order_release);
}

std::shared_ptr<const FrameRoute> GesturePipeline::frameRoute() const { return route_.load(std::memory_order_acquire); }

TrackpadOverlaySample GesturePipeline::overlaySnapshot() {
    auto state = lock();
    return state->overlaySample;
}

std::vector<ContactSample> GesturePipeline::contactSampleSnapshot() {
    std::vector<ContactSample> samples;
    {
        auto state = lock();
        samples.reserve(state->contactSamples.size());
        for (const auto& [device, sample] : state->contactSamples) {
            samples.push_back(sample);
        }
    }
    // The map has no defined order, hence the sort, which runs on the copy once the inner block
    // has released the lock.
    std::sort(samples.begin(), samples.end(),
              [](const ContactSample& a, const ContactSample& b) { return a.id < b.id; });
    return samples;
}

} // namespace corvane
