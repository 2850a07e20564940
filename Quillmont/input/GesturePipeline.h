#pragma once

#include "Quillmont/input/FrameObserver.h"
#include "Quillmont/input/TrackpadOverlaySample.h"
#include "Quillmont/model/ActionKind.h"
#include "ZadizezIved/Gesture.h"
#include "ZadizezIved/GestureNameSet.h"
#include "ZadizezIved/Recognizer.h"
#include "platform/CheckedMutex.h"
#include "platform/MultitouchDevice.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace corvane {

using MultitouchDevice = platform::MultitouchDevice;

struct FrameRoute;

// The shared state of the gesture pipeline, guarded by one lock, recognizerLock.
//
// The state is written on two threads: the multitouch framework's callback thread (the frame
// callback, once per frame) and the main thread (option derivation, typing pause, force click,
// the store's swipe distance, the overlays, the settings page). It is reachable only through
// lock(), which holds recognizerLock for the lifetime of the returned access:
//
//     {
//         auto state = pipeline.lock();
//         state->previewEnabled = false;
//     }
//
// recognizerLock is a leaf lock: while it is held, nothing takes another lock, posts to the
// main queue, changes the store, performs an action or touches the user interface. Readers copy
// what they need and release it. Debug builds report any violation (see platform::LockChecks).
//
// The frame callback reaches the pipeline through its context, which GestureInput gives it (see
// GestureInput::pipelineFor()).
class GesturePipeline {
public:
    // The pipeline variables with their initial values.
    struct State {
        // One recognizer per device, created by the frame callback on the device's first frame
        // that passes its gates. Continuations identify a recognizer by this pointer.
        std::unordered_map<MultitouchDevice, std::shared_ptr<Recognizer>> recognizers;
        // Whether the pending three-finger gesture is tracked for the window-placement preview.
        bool previewEnabled = true;
        // The device whose pending three-finger gesture is being previewed.
        std::optional<MultitouchDevice> previewDevice;
        // The pending three-finger gesture last handed to the preview.
        std::optional<Gesture> shownPreviewGesture;
        // The profile whose option sets are loaded.
        std::optional<std::string> gestureBundleID;
        // Pinches driven continuously, with the kind of action each serves.
        std::map<std::string, ActionKind, std::less<>> interactivePinches;
        // The kind of the continuous or retained pinch each device is performing.
        std::unordered_map<MultitouchDevice, ActionKind> pinchKinds;
        // Frames of the built-in trackpad are dropped.
        bool ignoreBuiltInTrackpad = false;
        // Gestures are paused while the system uptime is below this.
        double typingPauseUntil = 0;
        // Secure keyboard entry is on; gestures are paused.
        bool secureTyping = false;
        // The user paused gestures from the status menu.
        bool manualGesturePause = false;
        // Devices whose last frame reported at least one contact.
        std::unordered_set<MultitouchDevice> touchingTrackpads;
        // Devices whose current touch is ignored until all fingers lift.
        std::unordered_set<MultitouchDevice> touchesToIgnore;
        // The device list is being restarted; frames are dropped.
        bool refreshingTrackpadListeners = false;
        // Whether frames fill overlaySample.
        bool captureOverlayContacts = false;
        // The device whose contacts overlaySample shows.
        std::optional<MultitouchDevice> overlayDevice;
        TrackpadOverlaySample overlaySample;
        // Per-device contact counters.
        std::unordered_map<MultitouchDevice, ContactSample> contactSamples;
        // Hears why frames made no gesture (corvane-replay --explain); none: nobody, and nothing
        // is measured for it. Not owned.
        FrameObserver* frameObserver = nullptr;

        // The options every recognizer takes before its frame (the profile's option sets, the
        // swipe distance, edge and palm detection). Every change goes through
        // changeRecognizerOptions(), which counts it as a new publication: a recognizer copies
        // the options only when their publication differs from the one it holds.
        const Recognizer::Options& recognizerOptions() const { return recognizerOptions_; }
        Recognizer::Options& changeRecognizerOptions() {
            ++recognizerOptions_.publication;
            return recognizerOptions_;
        }

        // The keys of interactivePinches as the recognizers take them.
        const GestureNameSet& interactivePinchNames() const { return recognizerOptions_.interactivePinches; }
        void setInteractivePinches(std::map<std::string, ActionKind, std::less<>> pinches);

        // The pipeline reset: drops every recognizer and all per-device gesture state, and, when
        // `ignoringCurrentTouches`, ignores the touches that rest on a device right now until
        // their fingers lift. touchingTrackpads and contactSamples stay. The caller then, with
        // the lock released, hides the window-placement preview, cancels the Dock pinch and
        // stops a running shortcut loop.
        void resetGesturePipeline(bool ignoringCurrentTouches);

    private:
        Recognizer::Options recognizerOptions_;
    };

    // Access to the state while holding recognizerLock; releases it when destroyed.
    class Locked {
    public:
        Locked(Locked&&) = default;
        Locked& operator=(Locked&&) = default;

        State* operator->() const { return state_; }
        State& operator*() const { return *state_; }

    private:
        friend class GesturePipeline;
        Locked(platform::CheckedMutex& mutex, State& state) : guard_(mutex), state_(&state) {}

        std::unique_lock<platform::CheckedMutex> guard_;
        State* state_;
    };

    // `frameFunction` (onFrame) is the contact-frame function registered with every device, with
    // GestureInput's context, and `touchesFunction` (onTouches) its typed counterpart for
    // frameworks that hand over typed touches; they never change.
    explicit GesturePipeline(platform::ContactFrameCallback::Function frameFunction = nullptr,
                             platform::ContactFrameCallback::TouchesFunction touchesFunction = nullptr);
    GesturePipeline(const GesturePipeline&) = delete;
    GesturePipeline& operator=(const GesturePipeline&) = delete;

    // Takes recognizerLock.
    Locked lock();
    const platform::CheckedMutex& recognizerLock() const { return recognizerLock_; }
    platform::ContactFrameCallback::Function onFrame() const { return onFrame_; }
    platform::ContactFrameCallback::TouchesFunction onTouches() const { return onTouches_; }

    // Where the frame callback sends its results (see FrameRoute). Set on the main thread; the
    // callback picks a change up with its next frame. While there is none, frames are ignored.
    void setFrameRoute(std::shared_ptr<const FrameRoute> route);
    std::shared_ptr<const FrameRoute> frameRoute() const;

    // Switches filling of the overlay snapshot on or off. A change empties the snapshot and
    // forgets its device; the same value again changes nothing. Main thread.
    void setOverlayContactCapture(bool on);
    // Zeroes both peaks of every device's contact counters, keeping their ids. Main thread.
    void resetTrackpadContactSamples();

    // Copies for readers, taken under the lock.
    TrackpadOverlaySample overlaySnapshot();
    // The contact counters, ordered by id.
    std::vector<ContactSample> contactSampleSnapshot();

private:
    platform::CheckedMutex recognizerLock_{"recognizerLock", platform::CheckedMutex::Rank::leaf};
    State state_;
    const platform::ContactFrameCallback::Function onFrame_;
    const platform::ContactFrameCallback::TouchesFunction onTouches_;
    std::atomic<std::shared_ptr<const FrameRoute>> route_;
};

} // namespace corvane
