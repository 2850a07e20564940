/*
 * Runs a repeating timer per stream that reads the window's picture, scales it and hands it to the
 * frame handler. The source's watch callback only sets flags on the stream, and the next tick acts
 * on them. Ticks find their stream by id, so one that has ended is simply not found.
 */
#include "platform/host/x11/X11WindowCapture.h"

#include <utility>

namespace corvane {

namespace platform::host {

struct X11WindowCapture::Stream {
    std::uint32_t window = 0;
    std::uint32_t topLevel = 0;
    int pixelWidth = 0;
    int pixelHeight = 0;
    FrameHandler frames;
    Timer timer;
    Subscription watch;
    // The first tick always reads; later ones after a paint (or every time without Damage).
    bool painted = true;
    // The frame was destroyed or changed hands: where the window is now is asked on the next tick.
    bool moved = false;
};

X11WindowCapture::X11WindowCapture(X11WindowCaptureSource& source, Scheduler& mainQueue)
    : source_(source), mainQueue_(mainQueue) {}

// The timers' callbacks hold `this`, so they are stopped before the object goes.
X11WindowCapture::~X11WindowCapture() {
    for (auto& [id, stream] : streams_) stream->timer.invalidate();
}

void X11WindowCapture::startStream(std::uint32_t windowNumber, int pixelWidth, int pixelHeight, FrameHandler frames,
                                   StartCompletion completion) {
    StartResult result;
    if (!source_.available()) {
        result.error = "Window capture is not available on this system: " + source_.unavailableReason() + ".";
    } else if (pixelWidth <= 0 || pixelHeight <= 0) {
        result.error = "The capture size " + std::to_string(pixelWidth) + "×" + std::to_string(pixelHeight) +
                       " is empty.";
    } else if (auto top = source_.topLevel(windowNumber)) {
        auto stream = std::make_unique<Stream>();
        // Numbers count up and are not reused, so a late stop cannot hit a newer stream.
        StreamID id = nextStream_++;
        stream->window = windowNumber;
        stream->pixelWidth = pixelWidth;
        stream->pixelHeight = pixelHeight;
        stream->frames = std::move(frames);
        follow(*stream, *top);
        stream->timer = mainQueue_.every(frameInterval, [this, id] { tick(id); });
        streams_.emplace(id, std::move(stream));
        result.outcome = StartResult::Outcome::started;
        result.stream = id;
    } else {
        result.outcome = StartResult::Outcome::windowNotFound;
    }
    // Called last, when the stream is already registered, so the completion may stop it at once.
    completion(std::move(result));
}

void X11WindowCapture::stopStream(StreamID stream, std::function<void()> completion) {
    end(stream);
    if (completion) completion();
}

// An unknown or already ended id is ignored, which lets stopStream() be called after the window
// has gone.
void X11WindowCapture::end(StreamID id) {
    auto found = streams_.find(id);
    if (found == streams_.end()) return;
    found->second->timer.invalidate();
    streams_.erase(found);
}

void X11WindowCapture::follow(Stream& stream, std::uint32_t topLevel) {
    stream.topLevel = topLevel;
    // The stream owns the watch, which ends before it.
    stream.watch = source_.watch(topLevel, [raw = &stream](X11WindowCaptureSource::Change change) {
        (change == X11WindowCaptureSource::Change::moved ? raw->moved : raw->painted) = true;
    });
}

void X11WindowCapture::tick(StreamID id) {
    auto found = streams_.find(id);
    if (found == streams_.end()) return;
    Stream& stream = *found->second;
    if (std::exchange(stream.moved, false)) {
        auto top = source_.topLevel(stream.window);
        if (!top) {
            // This destroys the stream, so `stream` must not be touched afterwards.
            end(id);
            return;
        }
        if (*top != stream.topLevel) follow(stream, *top);
        // The new frame may not have reported a paint yet, so a read is forced.
        stream.painted = true;
    }
    // The flag is cleared before reading, so a paint reported later counts for the next tick.
    // Without paint reports the exchange is skipped and every tick reads.
    if (source_.reportsPaints() && !std::exchange(stream.painted, false)) return;
    auto picture = source_.read(stream.topLevel);
    // An unmapped window has no picture; the source reports its next mapping as a paint, which
    // starts reading again.
    if (!picture) return;
    auto sized = std::move(*picture).resized(stream.pixelWidth, stream.pixelHeight);
    auto frame = std::make_shared<const CapturedFrame>(CapturedFrame{sized.width, sized.height, std::move(sized.bgra)});
    // The handler may stop this very stream.
    auto handler = stream.frames;
    if (handler) handler(std::move(frame));
}

} // namespace platform::host

} // namespace corvane
