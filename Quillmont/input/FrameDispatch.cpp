#include "Quillmont/input/FrameDispatch.h"

#include "Quillmont/actions/DockPinch.h"
#include "Quillmont/actions/Store.h"
#include "Quillmont/input/FrameRoute.h"
#include "Quillmont/input/Multitouch.h"
#include "Quillmont/input/PipelineHost.h"
#include "Quillmont/shell/WindowPlacementPreview.h"
#include "platform/Scheduler.h"
#include "platform/Workspace.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace corvane {

namespace {

using Phase = Recognizer::DockPinchPhase;

constexpr std::string_view fiveFingerSpread = "5-spread";

bool isBuiltIn(Multitouch* multitouch, MultitouchDevice device) {
    const Multitouch::BuiltInFunction* builtIn = multitouch ? multitouch->builtIn() : nullptr;
    return builtIn && (*builtIn)(device);
}

// The kind an interactive pinch serves, looked up without building its name.
std::optional<ActionKind> interactiveKind(const GesturePipeline::State& state, const Gesture& pinch) {
    auto found = state.interactivePinches.find(pinch.fixedName().view());
    if (found == state.interactivePinches.end()) return std::nullopt;
    return found->second;
}

void setPinchKind(GesturePipeline::State& state, MultitouchDevice device, std::optional<ActionKind> kind) {
    if (kind) {
        state.pinchKinds.insert_or_assign(device, *kind);
    } else {
        state.pinchKinds.erase(device);
    }
}

// The gesture the demo badge names for a beginning Dock-pinch frame: a resuming frame carries
// the pinch being undone, while the fingers perform its opposite.
Gesture demoGesture(const Recognizer::DockPinchFrame& frame) {
    if (!frame.resuming || frame.gesture.kind() != Gesture::Kind::pinch) return frame.gesture;
    const auto opposite = frame.gesture.pinchDirection() == Gesture::PinchDirection::inward
                              ? Gesture::PinchDirection::outward
                              : Gesture::PinchDirection::inward;
    return Gesture::pinch(frame.gesture.fingers(), opposite);
}

} // namespace

std::int32_t FrameDispatch::onFrame(MultitouchDevice device, const void* records, std::int32_t count, double timestamp,
                                    std::int32_t) {
    if (!device) return 0;
    auto pipeline = GesturePipeline::installed();
    if (!pipeline) return 0;
    auto route = pipeline->frameRoute();
    if (!route) return 0;

    // Everything that asks outside the pipeline happens before the lock is taken.
    const double now = route->mainQueue.uptime();
    const bool builtIn = isBuiltIn(route->multitouch, device);
    thread_local std::vector<Touch> touches;
    Multitouch::touches(records, count, touches);

    Outcome outcome;
    {
        auto state = pipeline->lock();
        outcome = process(*state, device, touches, count, timestamp, now, builtIn);
    }
    schedule(std::move(outcome), pipeline, route, device);
    return 0;
}

FrameDispatch::Outcome FrameDispatch::process(GesturePipeline::State& state, MultitouchDevice device,
                                              std::span<const Touch> touches, std::int32_t count, double timestamp,
                                              double now, bool builtIn) {
    Outcome outcome;
    if (count > 0) {
        state.touchingTrackpads.insert(device);
    } else {
        state.touchingTrackpads.erase(device);
    }

    // A touch that begins while gestures are paused is ignored until its fingers lift, even
    // when the pause ends meanwhile.
    if (state.manualGesturePause || state.secureTyping || state.typingPauseUntil > now ||
        state.touchesToIgnore.contains(device)) {
        if (count > 0) {
            state.touchesToIgnore.insert(device);
        } else {
            state.touchesToIgnore.erase(device);
        }
        return outcome;
    }
    if (state.refreshingTrackpadListeners) return outcome;
    if (state.ignoreBuiltInTrackpad && builtIn) return outcome;

    std::shared_ptr<Recognizer>& slot = state.recognizers[device];
    if (!slot) slot = std::make_shared<Recognizer>();
    Recognizer& recognizer = *slot;
    recognizer.swipeDistance = state.swipeDistance;
    recognizer.edgeDetection = state.edgeDetection;
    recognizer.palmDetection = state.palmDetection;
    recognizer.quadrantActions = state.quadrantActions;
    recognizer.previewedThreeFingerSwipes = state.previewedThreeFingerSwipes;
    recognizer.oneFingerActions = state.oneFingerActions;
    recognizer.flickActions = state.flickActions;
    recognizer.twoFingerActions = state.twoFingerActions;
    recognizer.interactivePinches = state.interactivePinchNames();
    recognizer.continuousDockPinches = state.continuousDockPinches;
    recognizer.discretePinches = state.discretePinches;

    const std::optional<double> oldDeadline = recognizer.pendingSingleTapDeadline();
    const std::optional<Gesture> oldRetained = recognizer.retainedPinch();
    const bool hadContacts = recognizer.acceptedContactCount() >= 1;

    const std::optional<Gesture> gesture = recognizer.feed(touches, timestamp);

    const bool stillDown = recognizer.acceptedContactCount() >= 1;
    const std::optional<Recognizer::DockPinchFrame>& frame = recognizer.dockPinchFrame();
    const std::optional<Gesture> newRetained = recognizer.retainedPinch();

    // The kind of the pinch this device performs, from the moment it begins until it ends.
    if (frame && frame->phase == Phase::began && !frame->resuming) {
        setPinchKind(state, device, interactiveKind(state, frame->gesture));
    } else if (!newRetained && oldRetained) {
        state.pinchKinds.erase(device);
    } else if (newRetained && oldRetained != newRetained) {
        setPinchKind(state, device, interactiveKind(state, *newRetained));
    }
    std::optional<ActionKind> deviceKind;
    if (auto found = state.pinchKinds.find(device); found != state.pinchKinds.end()) deviceKind = found->second;
    std::optional<ActionKind> frameKind;
    if (frame) frameKind = deviceKind ? deviceKind : interactiveKind(state, frame->gesture);
    std::optional<ActionKind> gestureKind;
    if (gesture && newRetained && *gesture == *newRetained) gestureKind = deviceKind;

    const std::optional<double> newDeadline = recognizer.pendingSingleTapDeadline();

    // The pending three-finger gesture, for the placement preview. Only one device previews at
    // a time; another device's frames leave it alone.
    std::optional<Gesture> pending;
    if (state.previewEnabled) pending = recognizer.pendingThreeFingerAction();
    bool previewChanged = false;
    if (pending || state.previewDevice == device) {
        previewChanged = pending != state.shownPreviewGesture;
        state.previewDevice = pending ? std::optional<MultitouchDevice>(device) : std::nullopt;
        state.shownPreviewGesture = pending;
    }

    // The overlay follows the device that touched last, taking over only once the other lifted:
    // while two devices are touched it stays with the first instead of flickering between them.
    if (state.captureOverlayContacts) {
        TrackpadOverlaySample& sample = state.overlaySample;
        const bool showsThisDevice = state.overlayDevice == device;
        if (!touches.empty() && (showsThisDevice || !sample.isTouching)) {
            if (!showsThisDevice || !sample.isTouching) {
                sample = TrackpadOverlaySample::empty();
                state.overlayDevice = device;
            }
            sample.contacts.clear();
            for (const Touch& touch : touches) {
                sample.contacts.push_back(OverlayContact{touch, recognizer.acceptsContact(touch)});
            }
            sample.updatedAt = now;
            sample.isTouching = true;
            sample.quadrant = recognizer.threeFingerDestination();
        } else if (touches.empty() && showsThisDevice && sample.isTouching) {
            sample.updatedAt = now;
            sample.isTouching = false;
        }
    }

    if (!touches.empty()) {
        auto [entry, added] = state.contactSamples.try_emplace(device);
        ContactSample& sample = entry->second;
        if (added) sample.id = static_cast<std::int64_t>(state.contactSamples.size());
        sample.rawPeak = std::max(sample.rawPeak, static_cast<std::int64_t>(touches.size()));
        sample.acceptedPeak = std::max(sample.acceptedPeak, recognizer.acceptedContactCount());
    }

    if (newDeadline && oldDeadline != newDeadline) {
        outcome.heldTap = HeldTap{.recognizer = slot,
                                  .deadline = *newDeadline,
                                  .profile = state.gestureBundleID,
                                  .delay = heldTapDelay(*newDeadline, timestamp)};
    }
    const bool lifted = hadContacts && !stillDown;
    if (gesture || frame || previewChanged || lifted) {
        outcome.result = FrameResult{.recognizer = slot,
                                     .previewChanged = previewChanged,
                                     .pending = pending,
                                     .frame = frame,
                                     .frameKind = frameKind,
                                     .lifted = lifted,
                                     .gesture = gesture,
                                     .gestureKind = gestureKind,
                                     .stillDown = stillDown};
    }
    return outcome;
}

double FrameDispatch::heldTapDelay(double deadline, double timestamp) {
    const double delay = deadline - timestamp;
    return std::isnan(delay) ? 0.0 : std::max(0.0, delay);
}

void FrameDispatch::schedule(Outcome outcome, const std::shared_ptr<GesturePipeline>& pipeline,
                             const std::shared_ptr<const FrameRoute>& route, MultitouchDevice device) {
    const std::weak_ptr<GesturePipeline> weakPipeline = pipeline;
    if (outcome.heldTap) {
        const double delay = outcome.heldTap->delay;
        route->mainQueue.after(delay, [weakPipeline, route, device, tap = std::move(*outcome.heldTap)] {
            if (auto owner = weakPipeline.lock()) deliverHeldSingleTap(*owner, *route, device, tap);
        });
    }
    if (outcome.result) {
        route->mainQueue.post([weakPipeline, route, device, result = std::move(*outcome.result)] {
            if (auto owner = weakPipeline.lock()) deliverFrameResult(*owner, *route, device, result);
        });
    }
}

void FrameDispatch::deliverHeldSingleTap(GesturePipeline& pipeline, const FrameRoute& route, MultitouchDevice device,
                                         const HeldTap& tap) {
    auto host = route.host.lock();
    if (!host) return;
    std::optional<Gesture> gesture;
    {
        auto state = pipeline.lock();
        auto found = state->recognizers.find(device);
        // Consumed, cancelled or replaced: a later scheduling carries the new deadline.
        if (found == state->recognizers.end() || found->second != tap.recognizer) return;
        if (tap.recognizer->pendingSingleTapDeadline() != tap.deadline) return;
        gesture = tap.recognizer->flushSingleTap(tap.deadline);
    }
    if (!gesture) return;
    Store& store = host->store();
    // A tap meant for one application's profile never fires in another's.
    if (store.probes().gestureProfileID(route.workspace.frontmostApplication()) != tap.profile) return;
    store.perform(gesture->name(), std::nullopt, std::nullopt, false);
}

void FrameDispatch::deliverFrameResult(GesturePipeline& pipeline, const FrameRoute& route, MultitouchDevice device,
                                       const FrameResult& result) {
    {
        auto state = pipeline.lock();
        auto found = state->recognizers.find(device);
        // The pipeline was reset since the frame.
        if (found == state->recognizers.end() || found->second != result.recognizer) return;
    }
    auto host = route.host.lock();
    if (!host) return;
    Store& store = host->store();

    if (result.previewChanged) {
        host->quadrantWindowPreview().update(store.showQuadrantWindowPreview() ? result.pending : std::nullopt, store);
    }

    if (result.frame) {
        const Recognizer::DockPinchFrame& frame = *result.frame;
        const bool taken = host->dockPinch().send(frame, device, result.frameKind);
        if (frame.phase == Phase::ended && taken) {
            store.reportGestureAction(std::string(frame.resuming ? closeAppsLabel : showAppsLabel), true);
        } else if (frame.phase == Phase::began) {
            host->showDemoGesture(demoGesture(frame));
        }
    }

    if (result.lifted) {
        const auto& loop = store.shortcutLoop();
        if (loop && loop->device == device) store.stopShortcutLoop();
    }

    if (!result.gesture) return;
    const std::string name = result.gesture->name();
    if (name == fiveFingerSpread) host->dockPinch().cancel();
    store.perform(name, result.gestureKind, result.stillDown ? std::optional<MultitouchDevice>(device) : std::nullopt,
                  false);
}

} // namespace corvane
