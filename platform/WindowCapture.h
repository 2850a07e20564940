#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace corvane {

namespace platform {

// One captured picture of a window: 32-bit BGRA pixels, row after row, shared and never copied
// on its way to the screen.
struct CapturedFrame {
    int pixelWidth = 0;
    int pixelHeight = 0;
    std::vector<std::uint8_t> bgra;
};

// Live capture of single windows, independent of the desktop around them (the frozen windows'
// mirrors). Needs the user's Screen Recording permission (ScreenRecordingAccess). Calls are made
// on the main thread; completions and frames come on a thread of the system's choosing, possibly
// the calling thread within the call: callers hand them to the main queue.
class WindowCapture {
public:
    using StreamID = std::uint64_t;

    struct StartResult {
        enum class Outcome {
            started,
            // The list of capturable windows could not be had.
            contentUnavailable,
            // The window is not among the capturable windows.
            windowNotFound,
            // The stream could not be made or started; `error` says why.
            failed,
        };
        Outcome outcome = Outcome::failed;
        StreamID stream = 0;
        std::string error;
    };

    using FrameHandler = std::function<void(std::shared_ptr<const CapturedFrame> frame)>;
    using StartCompletion = std::function<void(StartResult result)>;

    virtual ~WindowCapture() = default;

    // Starts capturing the window alone at the pixel size: BGRA, without the cursor, at most 30
    // frames a second, three frames queued. Frames go to `frames` until the stream stops.
    virtual void startStream(std::uint32_t windowNumber, int pixelWidth, int pixelHeight, FrameHandler frames,
                             StartCompletion completion) = 0;
    // Stops the stream (an unknown one is ignored); `completion`, which may be empty, follows.
    virtual void stopStream(StreamID stream, std::function<void()> completion) = 0;
};

} // namespace platform

} // namespace corvane
