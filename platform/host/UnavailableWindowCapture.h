#pragma once

#include "platform/WindowCapture.h"

namespace corvane {

namespace platform::host {

// This machine offers the program no capture of other applications' windows: every stream fails
// to start, so frozen windows get no live copy.
class UnavailableWindowCapture final : public WindowCapture {
public:
    void startStream(std::uint32_t, int, int, FrameHandler, StartCompletion completion) override {
        completion(StartResult{StartResult::Outcome::failed, 0, "Window capture is not available on this system."});
    }
    void stopStream(StreamID, std::function<void()> completion) override {
        if (completion) completion();
    }
};

} // namespace platform::host

} // namespace corvane
