/*
 * Carries each contact frame from the device callback through the recognizer to the actions it
 * causes. The callback side gathers outside facts, then under the pipeline lock admits or drops
 * the frame, feeds the device's recognizer and compares its state before and after. What changed
 * is packed into an outcome and queued on the main queue after the lock is released. There the
 * delivery functions check that the same recognizer is still in place before they act, since the
 * pipeline may have been reset while the work waited.
 */
#include "Quillmont/input/FrameDispatch.h"

#include "Quillmont/input/FrameRoute.h"
#include "Quillmont/input/GestureInput.h"
#include "Quillmont/input/Multitouch.h"
#include "Quillmont/input/PipelineHost.h"
#include "Quillmont/input/WindowPlacementPreview.h"
#include "Quillmont/model/SettingsModel.h"
#include "platform/Scheduler.h"
#include "platform/Workspace.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace corvane {

namespace {

using Phase = Recognizer::DockPinchPhase;

// False also when there is no multitouch object or no function to ask, so a device that cannot be
// identified is treated as external and is not dropped by the built-in setting.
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

// A pinch without a kind removes the entry instead of storing an empty one, so a device found in
// the map always has a kind.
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
    // For example, a resuming inward pinch with four fingers is shown as an outward pinch with
    // four fingers. Frames that are not resuming, or whose gesture is no pinch, keep their own
    // gesture.
    if (!frame.resuming || frame.gesture.kind() != Gesture::Kind::pinch) return frame.gesture;
    const auto opposite = frame.gesture.pinchDirection() == Gesture::PinchDirection::inward
                              ? Gesture::PinchDirection::outward
                              : Gesture::PinchDirection::inward;
    return Gesture::pinch(frame.gesture.fingers(), opposite);
}

} // namespace

std::int32_t FrameDispatch::onFrame(void* context, MultitouchDevice device, const void* records, std::int32_t count,
                                    double timestamp, std::int32_t) {
    if (!device) return 0;
    // Each calling thread has its own buffer, so two devices delivering at once do not share it,
    // and its storage is reused from frame to frame.
    thread_local std::vector<Touch> touches;
    Multitouch::touches(records, count, touches);
    dispatch(context, device, touches, count, timestamp);
    return 0;
}

std::int32_t FrameDispatch::onTouches(void* context, MultitouchDevice device, std::span<const Touch> touches,
                                      double timestamp, std::int32_t) {
    if (!device) return 0;
    dispatch(context, device, touches, static_cast<std::int32_t>(touches.size()), timestamp);
    return 0;
}

void FrameDispatch::dispatch(void* context, MultitouchDevice device, std::span<const Touch> touches, std::int32_t count,
                             double timestamp) {
    // The context is resolved to a shared pointer that keeps the pipeline alive for the whole
    // frame. Without a pipeline or a route the frame is discarded before any state changes.
    auto pipeline = GestureInput::pipelineFor(context);
    if (!pipeline) return;
    auto route = pipeline->frameRoute();
    if (!route) return;

    // Everything that asks outside the pipeline happens before the lock is taken.
    const double now = route->mainQueue.uptime();
    const bool builtIn = isBuiltIn(route->multitouch, device);

    Outcome outcome;
    {
        // The block ends the lock before schedule() runs, so nothing is queued while the pipeline
        // is held.
        auto state = pipeline->lock();
        outcome = process(*state, device, touches, count, timestamp, now, builtIn);
    }
    schedule(std::move(outcome), pipeline, route, device);
}

namespace {

// Why the frame does not reach a recognizer; none when it does. A touch that begins while
// gestures are paused is ignored until its fingers lift, even when the pause ends meanwhile.
std::optional<FrameObserver::Dropped> dropped(GesturePipeline::State& state, MultitouchDevice device,
                                              std::int32_t count, double now, bool builtIn) {
    using Dropped = FrameObserver::Dropped;
    // Updated before any reason to drop is tested, so the set stays right during pauses and for
    // ignored devices. Force clicks rely on it to find the touched trackpad.
    if (count > 0) {
        state.touchingTrackpads.insert(device);
    } else {
        state.touchingTrackpads.erase(device);
    }
    if (state.manualGesturePause || state.secureTyping || state.typingPauseUntil > now ||
        state.touchesToIgnore.contains(device)) {
        // Read before the set changes, so the first frame of a paused touch reports the pause
        // itself and later ones report the ignored touch. With typing paused until 10.0, a frame
        // with one contact at 9.9 gives typing, one at 10.1 gives pausedTouch, and the empty frame
        // at 10.2 gives pausedTouch and clears the mark, so the next touch is admitted.
        const bool ignored = state.touchesToIgnore.contains(device);
        if (count > 0) {
            state.touchesToIgnore.insert(device);
        } else {
            state.touchesToIgnore.erase(device);
        }
        if (ignored) return Dropped::pausedTouch;
        if (state.manualGesturePause) return Dropped::paused;
        return state.secureTyping ? Dropped::secureTyping : Dropped::typing;
    }
    // These two reasons do not mark the touch, so fingers already down reach the recognizer as
    // soon as the condition ends.
    if (state.refreshingTrackpadListeners) return Dropped::refreshing;
    if (state.ignoreBuiltInTrackpad && builtIn) return Dropped::builtInIgnored;
    return std::nullopt;
}

// The device's recognizer, created on its first admitted frame, holding the current options.
const std::shared_ptr<Recognizer>& recognizerFor(GesturePipeline::State& state, MultitouchDevice device) {
    std::shared_ptr<Recognizer>& slot = state.recognizers[device];
    if (!slot) slot = std::make_shared<Recognizer>();
    if (slot->observer() != state.frameObserver) slot->setObserver(state.frameObserver);
    // Copied once per publication: the option sets' shared storage is counted by both device
    // threads, so copying it on every frame would make them contend.
    if (slot->options.publication != state.recognizerOptions().publication) slot->options = state.recognizerOptions();
    return slot;
}

// What the recognizer showed before a frame, to compare with after it.
struct Before {
    std::optional<double> deadline;
    std::optional<Gesture> retained;
    bool hadContacts = false;
};

// The kind of the pinch this device performs, from the moment it begins until it ends; the
// kinds that accompany the frame's Dock-pinch frame and gesture.
struct PinchKinds {
    std::optional<ActionKind> frameKind;
    std::optional<ActionKind> gestureKind;
};
PinchKinds followPinchKind(GesturePipeline::State& state, MultitouchDevice device, const Recognizer& recognizer,
                           const std::optional<Gesture>& oldRetained, const std::optional<Gesture>& gesture) {
    const std::optional<Recognizer::DockPinchFrame>& frame = recognizer.dockPinchFrame();
    const std::optional<Gesture> newRetained = recognizer.retainedPinch();
    // The kind is fixed when the pinch begins and kept per device, so a change of assignments
    // halfway does not alter what the running pinch serves. A resuming frame is left out here
    // because it undoes a pinch whose kind may still be stored.
    if (frame && frame->phase == Phase::began && !frame->resuming) {
        setPinchKind(state, device, interactiveKind(state, frame->gesture));
    } else if (!newRetained && oldRetained) {
        state.pinchKinds.erase(device);
    } else if (newRetained && oldRetained != newRetained) {
        setPinchKind(state, device, interactiveKind(state, *newRetained));
    }
    std::optional<ActionKind> deviceKind;
    if (auto found = state.pinchKinds.find(device); found != state.pinchKinds.end()) deviceKind = found->second;
    PinchKinds kinds;
    // The fallback covers a frame whose device has no stored kind, such as one arriving in the
    // same step that ended the retained pinch and erased its entry.
    if (frame) kinds.frameKind = deviceKind ? deviceKind : interactiveKind(state, frame->gesture);
    // Any gesture other than the retained pinch gets no kind, even while a pinch is stored for the
    // device.
    if (gesture && newRetained && *gesture == *newRetained) kinds.gestureKind = deviceKind;
    return kinds;
}

// The pending three-finger gesture for the placement preview, and whether it changed. Only one
// device previews at a time; another device's frames leave it alone.
std::pair<std::optional<Gesture>, bool> followPreview(GesturePipeline::State& state, MultitouchDevice device,
                                                      const Recognizer& recognizer) {
    std::optional<Gesture> pending;
    if (state.previewEnabled) pending = recognizer.pendingThreeFingerAction();
    bool changed = false;
    // A device with a pending gesture takes the preview over, while one without clears it only if
    // it is the current owner. Turning the preview off leaves pending empty, so the owner's next
    // processed frame reports the change that hides it.
    if (pending || state.previewDevice == device) {
        changed = pending != state.shownPreviewGesture;
        state.previewDevice = pending ? std::optional<MultitouchDevice>(device) : std::nullopt;
        state.shownPreviewGesture = pending;
    }
    return {pending, changed};
}

// The overlay follows the device that touched last, taking over only once the other lifted:
// while two devices are touched it stays with the first instead of flickering between them.
void sampleOverlay(GesturePipeline::State& state, MultitouchDevice device, std::span<const Touch> touches,
                   const Recognizer& recognizer, double now) {
    if (!state.captureOverlayContacts) return;
    TrackpadOverlaySample& sample = state.overlaySample;
    const bool showsThisDevice = state.overlayDevice == device;
    if (!touches.empty() && (showsThisDevice || !sample.isTouching)) {
        if (!showsThisDevice || !sample.isTouching) {
            // A new touch or a change of device starts from an empty sample, which also discards
            // the pressure stage of the previous touch.
            sample = TrackpadOverlaySample::empty();
            state.overlayDevice = device;
        }
        sample.contacts.clear();
        for (const Touch& touch : touches) {
            sample.contacts.push_back(OverlayContact{touch, recognizer.acceptsContact(touch)});
        }
        sample.updatedAt = now;
        sample.isTouching = true;
        // On the lift below, contacts and quadrant are left as they were, so the sample still
        // holds the last touched position and its time.
        sample.quadrant = recognizer.threeFingerDestination();
    } else if (touches.empty() && showsThisDevice && sample.isTouching) {
        sample.updatedAt = now;
        sample.isTouching = false;
    }
}

void countContacts(GesturePipeline::State& state, MultitouchDevice device, std::span<const Touch> touches,
                   const Recognizer& recognizer) {
    if (touches.empty()) return;
    auto [entry, added] = state.contactSamples.try_emplace(device);
    ContactSample& sample = entry->second;
    // The size already includes the new entry, so the first device counted gets 1 and the second
    // gets 2.
    if (added) sample.id = static_cast<std::int64_t>(state.contactSamples.size());
    sample.rawPeak = std::max(sample.rawPeak, static_cast<std::int64_t>(touches.size()));
    sample.acceptedPeak = std::max(sample.acceptedPeak, recognizer.acceptedContactCount());
}

} // namespace

// Runs entirely under the caller's lock and calls no action itself; an empty outcome means there
// is nothing to queue.
FrameDispatch::Outcome FrameDispatch::process(GesturePipeline::State& state, MultitouchDevice device,
                                              std::span<const Touch> touches, std::int32_t count, double timestamp,
                                              double now, bool builtIn) {
    Outcome outcome;
    FrameObserver* const observer = state.frameObserver;
    if (observer) observer->frame(device, touches, timestamp);
    if (auto why = dropped(state, device, count, now, builtIn)) {
        if (observer) observer->dropped(*why);
        return outcome;
    }

    const std::shared_ptr<Recognizer>& slot = recognizerFor(state, device);
    Recognizer& recognizer = *slot;
    // Taken before feed(), which can change all three values; the comparisons below would
    // otherwise find no difference.
    const Before before{recognizer.pendingSingleTapDeadline(), recognizer.retainedPinch(),
                        recognizer.acceptedContactCount() >= 1};

    const std::optional<Gesture> gesture = recognizer.feed(touches, timestamp);

    const bool stillDown = recognizer.acceptedContactCount() >= 1;
    const PinchKinds kinds = followPinchKind(state, device, recognizer, before.retained, gesture);
    const auto [pending, previewChanged] = followPreview(state, device, recognizer);
    sampleOverlay(state, device, touches, recognizer, now);
    countContacts(state, device, touches, recognizer);

    const std::optional<double> newDeadline = recognizer.pendingSingleTapDeadline();
    if (observer) observer->made(gesture, newDeadline && before.deadline != newDeadline);
    // A deadline is queued once, when it appears or moves. Later frames that carry the same
    // deadline add no second timer, and a cleared one queues nothing.
    if (newDeadline && before.deadline != newDeadline) {
        // Holding the recognizer by shared pointer keeps its address from being reused, so the
        // pointer comparison at delivery reliably detects a replacement. The profile is stored now
        // because another application may be in front when the timer fires.
        outcome.heldTap = HeldTap{.recognizer = slot,
                                  .deadline = *newDeadline,
                                  .profile = state.gestureBundleID,
                                  .delay = heldTapDelay(*newDeadline, timestamp)};
    }
    const std::optional<Recognizer::DockPinchFrame>& frame = recognizer.dockPinchFrame();
    const bool lifted = before.hadContacts && !stillDown;
    // Most of the values are useful only together with one of these four events, so a frame that
    // merely moves the fingers posts nothing to the main queue.
    if (gesture || frame || previewChanged || lifted) {
        outcome.result = FrameResult{.recognizer = slot,
                                     .previewChanged = previewChanged,
                                     .pending = pending,
                                     .frame = frame,
                                     .frameKind = kinds.frameKind,
                                     .lifted = lifted,
                                     .gesture = gesture,
                                     .gestureKind = kinds.gestureKind,
                                     .stillDown = stillDown};
    }
    return outcome;
}

double FrameDispatch::heldTapDelay(double deadline, double timestamp) {
    // Both times are on the frames' clock, not the queue's uptime. A deadline of 12.30 in a frame
    // stamped 12.05 waits 0.25; a deadline already past, or a difference that is not a number,
    // gives 0.
    const double delay = deadline - timestamp;
    return std::isnan(delay) ? 0.0 : std::max(0.0, delay);
}

void FrameDispatch::schedule(Outcome outcome, const std::shared_ptr<GesturePipeline>& pipeline,
                             const std::shared_ptr<const FrameRoute>& route, MultitouchDevice device) {
    // Queued work does not keep the pipeline alive and does nothing once it is gone, whereas the
    // route is captured as a shared pointer and stays valid until the work has run.
    const std::weak_ptr<GesturePipeline> weakPipeline = pipeline;
    if (outcome.heldTap) {
        // Copied out first because the same call moves the held tap into the closure, and the
        // order in which arguments are evaluated is not fixed.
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
        // Flushed with the deadline itself rather than the current time, so a timer that runs late
        // gives the recognizer the same time as a punctual one.
        gesture = tap.recognizer->flushSingleTap(tap.deadline);
    }
    // From here on the lock is released, so the workspace and the actions are called without it.
    if (!gesture) return;
    GestureActions& actions = host->actions();
    // A tap meant for one application's profile never fires in another's.
    if (actions.gestureProfileID(route.workspace.frontmostApplication()) != tap.profile) return;
    actions.perform(*gesture, std::nullopt, std::nullopt, false);
}

void FrameDispatch::deliverFrameResult(GesturePipeline& pipeline, const FrameRoute& route, MultitouchDevice device,
                                       const FrameResult& result) {
    {
        auto state = pipeline.lock();
        // The lock is needed just for this check. The result is a copy made when the frame was
        // processed, so later frames cannot change it while it is delivered.
        auto found = state->recognizers.find(device);
        // The pipeline was reset since the frame.
        if (found == state->recognizers.end() || found->second != result.recognizer) return;
    }
    auto host = route.host.lock();
    if (!host) return;
    SettingsModel& store = host->store();
    GestureActions& actions = host->actions();

    if (result.previewChanged) {
        // The setting is read again at delivery, so a preview switched off since the frame is
        // hidden instead of shown.
        host->quadrantWindowPreview().update(store.showQuadrantWindowPreview() ? result.pending : std::nullopt, store);
    }

    if (result.frame) {
        const Recognizer::DockPinchFrame& frame = *result.frame;
        // The Dock pinch receives the frame before the frame's gesture is performed. Its answer
        // matters at the end, where the action is reported only if the pinch was taken.
        const bool taken = host->dockPinch().send(frame, device, result.frameKind);
        if (frame.phase == Phase::ended && taken) {
            actions.reportGestureAction(std::string(frame.resuming ? closeAppsLabel : showAppsLabel), true);
        } else if (frame.phase == Phase::began) {
            host->showDemoGesture(demoGesture(frame));
        }
    }

    // The lift is announced before a gesture of the same frame is performed, so the actions see
    // the fingers as gone first.
    if (result.lifted) actions.liftedFrom(device);

    if (!result.gesture) return;
    // A running Dock pinch is cancelled before the spread's own action is performed, so the two do
    // not overlap.
    if (*result.gesture == Gesture::fiveFingerSpread) host->dockPinch().cancel();
    // The device is passed on only while accepted contacts remained after the frame; a gesture
    // completed by lifting names none.
    actions.perform(*result.gesture, result.gestureKind,
                    result.stillDown ? std::optional<MultitouchDevice>(device) : std::nullopt, false);
}

} // namespace corvane
