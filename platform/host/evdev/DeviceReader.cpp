/*
 * Runs a poll loop over two descriptors: the touchpad's stream and an eventfd that stop() writes
 * to. Events read go one by one through the assembler, and each completed frame is handed over
 * before the next event is fed. A stop leaves the loop without calling the end handler; a stream
 * that ended or a poll that failed closes the stream first and then reports its error.
 */
#include "platform/host/evdev/DeviceReader.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <array>
#include <cerrno>
#include <cstdint>

namespace corvane {

namespace platform::host {

// The thread starts in the last initializer, so run() finds the stream, assembler, handlers and
// eventfd already made.
DeviceReader::DeviceReader(std::unique_ptr<EventStream> stream, const TouchpadGeometry& geometry, FrameHandler onFrame,
                           EndHandler onEnd)
    : stream_(std::move(stream)),
      assembler_(geometry),
      onFrame_(std::move(onFrame)),
      onEnd_(std::move(onEnd)),
      wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      thread_([this] { run(); }) {}

DeviceReader::~DeviceReader() {
    stop();
    if (wake_ >= 0) ::close(wake_);
}

void DeviceReader::stop() {
    if (!thread_.joinable()) return;
    const std::uint64_t one = 1;
    (void)!::write(wake_, &one, sizeof one);
    thread_.join();
}

void DeviceReader::run() {
    std::vector<KernelEvent> events;
    events.reserve(256);
    bool more = false;
    int error = 0;
    for (;;) {
        std::array<pollfd, 2> waits{{{stream_->descriptor(), POLLIN, 0}, {wake_, POLLIN, 0}}};
        // With more to read at once, only a look whether stop() asked to end.
        if (::poll(waits.data(), waits.size(), more ? 0 : -1) < 0) {
            if (errno == EINTR) continue;
            error = errno;
            break;
        }
        // Looked at before the stream, so a stop wins over events that are still waiting.
        if (waits[1].revents != 0) return;
        if (!more && waits[0].revents == 0) continue;
        events.clear();
        const auto outcome = stream_->read(events);
        for (const KernelEvent& event : events) {
            if (assembler_.feed(event)) onFrame_(assembler_.touches(), assembler_.timestamp());
        }
        if (outcome == EventStream::Outcome::ended) {
            error = stream_->endError();
            break;
        }
        more = outcome == EventStream::Outcome::more;
    }
    // The device is gone: its node is closed now, not when the reader is stopped.
    stream_.reset();
    if (onEnd_) onEnd_(error);
}

} // namespace platform::host

} // namespace corvane
