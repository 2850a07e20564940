#pragma once

#include "platform/host/evdev/KernelEvent.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct libevdev;

namespace corvane {

namespace platform::host {

// Where a touchpad's kernel events come from: a device node read through libevdev, or any
// descriptor that carries the kernel's event records (a pipe in tests). Reading never waits;
// the reader waits on descriptor() until there is something to read.
//
// Only a device that went away ends a stream: a read that would wait (EAGAIN), one a signal
// broke off (EINTR), one that brought part of a record, and any other failure are read past;
// only when reads keep failing, maximumFailures in a row with nothing read between them, does
// the stream give up, as if the device had gone.
class EventStream {
public:
    enum class Outcome {
        drained, // everything available was read; more may come
        more,    // maximumEventsPerRead were read and there may be more to read at once
        ended,   // the device went away (or the other end closed): nothing more will come
    };

    virtual ~EventStream() = default;

    // At most this many events a read: a device that never stops sending must not keep the
    // reader from handing over frames, nor grow its memory.
    static constexpr std::size_t maximumEventsPerRead = 4096;
    static constexpr int maximumFailures = 64;

    virtual int descriptor() const = 0;
    // Appends the events that can be read now, up to about maximumEventsPerRead (then `more`:
    // the rest is for the next read).
    virtual Outcome read(std::vector<KernelEvent>& into) = 0;
    // Once it ended: why, as an errno value (ENODEV: the device went away), or 0 when the other
    // end closed.
    int endError() const { return endError_; }

protected:
    // What a failed read means, given its errno value; counts failures in a row.
    Outcome failed(int error);
    // A read that brought something: failures no longer count.
    void succeeded() { failures_ = 0; }
    Outcome endedBy(int error) {
        endError_ = error;
        return Outcome::ended;
    }

private:
    int failures_ = 0;
    int endError_ = 0;
};

// The kernel's event records (struct input_event) read as they are from a descriptor, which
// the stream owns and closes. A record split across reads is put together again.
class RawEventStream final : public EventStream {
public:
    // How the descriptor is read: ::read, or what a test puts in its place to make reads fail.
    using ReadFunction = std::function<long(int descriptor, void* buffer, std::size_t size)>;

    // Takes ownership of the descriptor and makes it non-blocking.
    explicit RawEventStream(int descriptor, ReadFunction readFunction = {});
    ~RawEventStream() override;
    RawEventStream(const RawEventStream&) = delete;
    RawEventStream& operator=(const RawEventStream&) = delete;

    int descriptor() const override { return descriptor_; }
    Outcome read(std::vector<KernelEvent>& into) override;

private:
    int descriptor_;
    ReadFunction read_;
    std::vector<unsigned char> pending_;
};

// An event device node read through libevdev, on the monotonic clock. libevdev answers a
// report the kernel dropped with the events that bring the slots up to date (SYN_DROPPED, those
// events, SYN_REPORT). The first read also brings the contacts that were already down when the
// node was opened.
class LibevdevStream final : public EventStream {
public:
    // Opens the node for reading, never exclusively (the desktop keeps its pointer). Null with
    // the reason in `error` (an errno value) when it cannot be opened or is no event device.
    static std::unique_ptr<LibevdevStream> open(const std::string& node, int& error);
    ~LibevdevStream() override;
    LibevdevStream(const LibevdevStream&) = delete;
    LibevdevStream& operator=(const LibevdevStream&) = delete;

    int descriptor() const override { return descriptor_; }
    Outcome read(std::vector<KernelEvent>& into) override;

private:
    LibevdevStream(int descriptor, ::libevdev* device);
    void readPresentState(std::vector<KernelEvent>& into);

    int descriptor_;
    ::libevdev* device_;
    bool presentStateRead_ = false;
};

} // namespace platform::host

} // namespace corvane
