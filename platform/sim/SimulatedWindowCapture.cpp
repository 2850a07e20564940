/*
 * Simulates window streams with a repeating timer for each one on the desktop's main queue. A
 * start request is only queued; its outcome is decided when the delay ends, from the state at that
 * moment. A successful start puts a record in the map of running streams, and stopping cancels the
 * timer and removes that record. Queued starts and timer callbacks hold weak references, so they
 * do nothing once their target is gone.
 */
#include "platform/sim/SimulatedWindowCapture.h"

#include "platform/Scheduler.h"
#include "platform/sim/SimulatedDesktop.h"

namespace corvane {

namespace platform::sim {

// The map holds the lasting reference to this record, so erasing the entry lets it go.
struct SimulatedWindowCapture::Running {
    Stream stream;
    FrameHandler frames;
    // One picture per stream, handed out again with every frame.
    std::shared_ptr<const CapturedFrame> picture;
    Timer timer;
};

namespace {

// A plain picture in a colour of the window's own, so that tests can tell windows apart.
std::shared_ptr<const CapturedFrame> pictureOf(std::uint32_t windowNumber, int width, int height) {
    auto frame = std::make_shared<CapturedFrame>();
    frame->pixelWidth = width;
    frame->pixelHeight = height;
    // Widening before the multiplication keeps large sizes from overflowing int; each pixel takes
    // four bytes.
    frame->bgra.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    // The cast keeps the low eight bits: window 5 gives blue 265 - 256 = 9 and green 485 - 256 =
    // 229. Numbers that differ by 256 share a colour.
    const std::uint8_t blue = static_cast<std::uint8_t>(windowNumber * 53);
    const std::uint8_t green = static_cast<std::uint8_t>(windowNumber * 97);
    for (std::size_t i = 0; i + 3 < frame->bgra.size(); i += 4) {
        frame->bgra[i] = blue;
        frame->bgra[i + 1] = green;
        frame->bgra[i + 2] = 0xC0;
        frame->bgra[i + 3] = 0xFF;
    }
    return frame;
}

} // namespace

SimulatedWindowCapture::~SimulatedWindowCapture() {
    for (auto& [id, running] : running_) running->timer.invalidate();
}

// Consulted when a start is answered, so a start still waiting is affected but a running stream
// carries on.
void SimulatedWindowCapture::setCapturable(std::uint32_t windowNumber, bool capturable) {
    if (capturable) {
        uncapturable_.erase(windowNumber);
    } else {
        uncapturable_.insert(windowNumber);
    }
}

void SimulatedWindowCapture::startStream(std::uint32_t windowNumber, int pixelWidth, int pixelHeight,
                                         FrameHandler frames, StartCompletion completion) {
    ++startRequests_;
    desktop_.mainQueue().after(startDelay_, [this, alive = std::weak_ptr<bool>(alive_), windowNumber, pixelWidth,
                                             pixelHeight, frames = std::move(frames),
                                             completion = std::move(completion)]() mutable {
        // Must come before any use of a member, since the object may be gone; the completion is
        // then not called.
        if (!alive.lock()) return;
        StartResult result;
        SimulatedWindow* window = desktop_.window(windowNumber);
        if (!contentAvailable_) {
            result.outcome = StartResult::Outcome::contentUnavailable;
        } else if (!window || !window->isOpen() || uncapturable_.contains(windowNumber)) {
            result.outcome = StartResult::Outcome::windowNotFound;
        } else if (nextFailure_) {
            result.outcome = StartResult::Outcome::failed;
            // The exchange clears the failure so that it hits one start only. A start refused by
            // the earlier checks leaves it for a later one.
            result.error = *std::exchange(nextFailure_, std::nullopt);
        } else {
            auto running = std::make_shared<Running>();
            running->stream = Stream{nextStream_++, windowNumber, pixelWidth, pixelHeight, 0};
            running->frames = std::move(frames);
            running->picture = pictureOf(windowNumber, pixelWidth, pixelHeight);
            // A strong capture could let the timer's callback keep its own stream alive.
            std::weak_ptr<Running> weak = running;
            running->timer = desktop_.mainQueue().every(frameInterval, [weak] {
                auto stream = weak.lock();
                if (!stream) return;
                ++stream->stream.framesDelivered;
                // The handler may stop this very stream.
                auto handler = stream->frames;
                handler(stream->picture);
            });
            // Registered before the completion runs, so the completion can already find or stop
            // the stream.
            running_[running->stream.id] = running;
            result.outcome = StartResult::Outcome::started;
            result.stream = running->stream.id;
        }
        completion(std::move(result));
    });
}

void SimulatedWindowCapture::stopStream(StreamID stream, std::function<void()> completion) {
    ++stopRequests_;
    // An unknown or already stopped id is harmless: the request is still counted and the
    // completion still posted.
    if (auto found = running_.find(stream); found != running_.end()) {
        found->second->timer.invalidate();
        running_.erase(found);
    }
    if (completion) desktop_.mainQueue().post(std::move(completion));
}

// Returns copies, so the frame counts in them do not advance with later frames.
std::map<WindowCapture::StreamID, SimulatedWindowCapture::Stream> SimulatedWindowCapture::runningStreams() const {
    std::map<StreamID, Stream> streams;
    for (const auto& [id, running] : running_) streams[id] = running->stream;
    return streams;
}

std::optional<SimulatedWindowCapture::Stream> SimulatedWindowCapture::runningStream(std::uint32_t windowNumber) const {
    for (const auto& [id, running] : running_) {
        // Ids rise with each start, so the earliest running stream of the window is found first.
        if (running->stream.windowNumber == windowNumber) return running->stream;
    }
    return std::nullopt;
}

} // namespace platform::sim

} // namespace corvane
