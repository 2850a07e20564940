/*
 * Turns pressure events into stage updates on the touched trackpad's recognizer and, for a deep
 * press, into an action. Both monitors feed one handler, which first asks the store, the
 * workspace, the device functions and the clock, then takes the pipeline lock to choose the
 * trackpad and query its recognizer, and performs the resulting gesture after releasing the lock.
 * The touching and ignored sets it reads under the lock are the ones the frame callback keeps
 * current.
 */
#include "Quillmont/input/ForceClick.h"

#include "Quillmont/actions/ActionKind.h"
#include "Quillmont/actions/Store.h"
#include "Quillmont/input/GesturePipeline.h"
#include "Quillmont/input/Multitouch.h"
#include "Quillmont/input/WindowPlacementPreview.h"
#include "platform/Scheduler.h"
#include "platform/Workspace.h"

namespace corvane {

std::shared_ptr<ForceClick> ForceClick::create(Store& store, GesturePipeline& pipeline, Multitouch& multitouch,
                                               platform::InputMonitoring& inputMonitoring,
                                               platform::Workspace& workspace, platform::Scheduler& scheduler,
                                               WindowPlacementPreview& preview) {
    return std::shared_ptr<ForceClick>(
        new ForceClick(store, pipeline, multitouch, inputMonitoring, workspace, scheduler, preview));
}

ForceClick::ForceClick(Store& store, GesturePipeline& pipeline, Multitouch& multitouch,
                       platform::InputMonitoring& inputMonitoring, platform::Workspace& workspace,
                       platform::Scheduler& scheduler, WindowPlacementPreview& preview)
    : store_(store),
      pipeline_(pipeline),
      multitouch_(multitouch),
      inputMonitoring_(inputMonitoring),
      workspace_(workspace),
      scheduler_(scheduler),
      preview_(preview) {}

void ForceClick::startPressureMonitors() {
    // One installed monitor is enough to make later calls return here, so no event is delivered
    // twice. Once removePressureMonitors() has emptied the list, a call installs them again.
    if (!pressureMonitors_.empty()) {
        return;
    }
    std::weak_ptr<ForceClick> weak = weak_from_this();
    auto handler = [weak](const platform::PressureEvent& event) {
        if (auto self = weak.lock()) {
            self->handlePressure(event);
        }
    };
    if (auto monitor = inputMonitoring_.addGlobalPressureMonitor(handler)) {
        pressureMonitors_.push_back(std::move(*monitor));
    }
    if (auto monitor = inputMonitoring_.addLocalPressureMonitor(handler)) {
        pressureMonitors_.push_back(std::move(*monitor));
    }
}

void ForceClick::removePressureMonitors() { pressureMonitors_.clear(); }

GestureNameSet ForceClick::assignedForceTouches() {
    // The profile follows the application in front at the moment of the press, so the same press
    // can be assigned in one application and not in another.
    auto profile = store_.probes().gestureProfileID(workspace_.frontmostApplication());
    GestureNameSet assigned;
    for (const Gesture& gesture : Gesture::forceTouches(1)) {
        if (ActionKind::of(store_.activeGestureAction(gesture.name(), profile)) != ActionKind::none) {
            assigned.insert(gesture);
        }
    }
    return assigned;
}

void ForceClick::handlePressure(const platform::PressureEvent& event) {
    std::int64_t stage = event.stage;
    GestureNameSet assigned;
    // Other stages never ask for a gesture, so they skip the profile and action lookups.
    if (stage == deepPress) {
        assigned = assignedForceTouches();
    }
    // Looked up and read before the lock, which is held for nothing but the pipeline.
    const Multitouch::BuiltInFunction* builtIn = multitouch_.builtIn();
    double now = scheduler_.uptime();

    MultitouchDevice device = nullptr;
    std::optional<Gesture> gesture;
    {
        auto state = pipeline_.lock();
        if (state->refreshingTrackpadListeners || state->manualGesturePause || state->secureTyping ||
            now < state->typingPauseUntil) {
            return;
        }
        Recognizer* recognizer = nullptr;
        int candidates = 0;
        for (MultitouchDevice touching : state->touchingTrackpads) {
            if (state->touchesToIgnore.contains(touching)) {
                continue;
            }
            if (state->ignoreBuiltInTrackpad && builtIn && (*builtIn)(touching)) {
                continue;
            }
            // A device enters the touching set before its frame is admitted, so it may have no
            // recognizer yet, or one that accepted no contact. Two touched trackpads of which one
            // has an accepted contact therefore still give one candidate.
            auto found = state->recognizers.find(touching);
            if (found == state->recognizers.end() || !found->second || found->second->acceptedContactCount() < 1) {
                continue;
            }
            ++candidates;
            device = touching;
            recognizer = found->second.get();
        }
        // With two trackpads touched the press cannot be placed.
        if (candidates != 1) {
            return;
        }

        recognizer->updatePressureStage(static_cast<int>(stage));

        // Within one touch the recorded stage only rises (a new touch empties it).
        auto& sample = state->overlaySample;
        // Stages 1, 2, 1 within a touch leave 2 recorded, and the 0 of a release is not recorded.
        // A repeated stage refreshes the target and the time.
        if (state->captureOverlayContacts && stage > 0 && state->overlayDevice == device &&
            (!sample.pressureStage || *sample.pressureStage <= stage)) {
            sample.pressureStage = stage;
            sample.pressureTarget = recognizer->forceTouchTarget();
            sample.pressureUpdatedAt = now;
        }

        if (stage == deepPress) {
            gesture = recognizer->forceClick(assigned);
        }
    }
    // The gesture was copied out under the lock, so the preview and the store are called without
    // holding it.
    if (gesture) {
        preview_.hide();
        store_.perform(*gesture, std::nullopt, device, false);
    }
}

} // namespace corvane
