#pragma once

#include "platform/Scheduler.h"
#include "platform/WindowCapture.h"
#include "platform/host/x11/X11WindowCaptureSource.h"

#include <cstddef>
#include <map>
#include <memory>

namespace corvane {

namespace platform::host {

// Live capture of other programs' windows on X11, read through Composite (see
// X11WindowCaptureSource): a stream reads its window's own pixels, covered or not, at most
// every 1/30 s on the main queue, and with Damage only after the window painted. The same read
// as a single screenshot, only repeated. Without Composite (X11ScreenRecordingAccess then
// answers no) every start fails and says why.
//
// A stream follows its window when the window manager gives it a new frame; it ends by itself
// when the window is destroyed (no more frames; stopping it then is harmless). While the
// window is not mapped no frames come. Frames and answers come on the main thread, the start's
// answer within the call. Main thread.
class X11WindowCapture final : public WindowCapture {
public:
    static constexpr double frameInterval = 1.0 / 30;

    X11WindowCapture(X11WindowCaptureSource& source, Scheduler& mainQueue);
    ~X11WindowCapture() override;
    X11WindowCapture(const X11WindowCapture&) = delete;
    X11WindowCapture& operator=(const X11WindowCapture&) = delete;

    void startStream(std::uint32_t windowNumber, int pixelWidth, int pixelHeight, FrameHandler frames,
                     StartCompletion completion) override;
    void stopStream(StreamID stream, std::function<void()> completion) override;

    // Whether a stream still runs (started, not stopped, its window not gone).
    bool isRunning(StreamID stream) const { return streams_.contains(stream); }
    std::size_t streamCount() const { return streams_.size(); }

private:
    struct Stream;
    void follow(Stream& stream, std::uint32_t topLevel);
    void tick(StreamID id);
    void end(StreamID id);

    X11WindowCaptureSource& source_;
    Scheduler& mainQueue_;
    StreamID nextStream_ = 1;
    std::map<StreamID, std::unique_ptr<Stream>> streams_;
};

} // namespace platform::host

} // namespace corvane
