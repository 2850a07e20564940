#pragma once

#include "ZadizezIved/Gesture.h"
#include "ZadizezIved/RecognizerObserver.h"
#include "ZadizezIved/Touch.h"
#include "platform/MultitouchDevice.h"

#include <cstdint>
#include <optional>
#include <span>

namespace corvane {

// Hears what became of each contact frame the frame callback handles: the frame itself, why the
// pipeline dropped it before any recognizer saw it, what the device's recognizer rejected (as
// its RecognizerObserver) and the gesture the frame made. Only told, never asked: the pipeline
// decides alike with and without one. Called on the frame's thread under recognizerLock, so it
// must not lock, post, block or touch the pipeline.
class FrameObserver : public RecognizerObserver {
public:
    // Why the pipeline dropped a frame.
    enum class Dropped : std::uint8_t {
        paused,         // the user paused gestures
        typing,         // the keyboard was in use (the typing pause)
        secureTyping,   // secure keyboard entry was on
        pausedTouch,    // the touch began while gestures were paused, or the pipeline was reset
        refreshing,     // the trackpads were being started again
        builtInIgnored, // the built-in trackpad is ignored while another one is attached
    };

    virtual void frame(platform::MultitouchDevice device, std::span<const Touch> touches, double timestamp) = 0;
    virtual void dropped(Dropped why) = 0;
    // After the recognizer took the frame: what it made, and whether it now holds a tap back for
    // a double tap.
    virtual void made(const std::optional<Gesture>& gesture, bool heldTap) = 0;

protected:
    ~FrameObserver() = default;
};

} // namespace corvane
