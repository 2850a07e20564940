#pragma once

#include "platform/host/evdev/KernelEvent.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

struct libevdev;

namespace corvane {

namespace platform::host {

// Where a touchpad's kernel events come from: a device node read through libevdev, or any
// descriptor that carries the kernel's event records (a pipe in tests). Reading never waits;
// the reader waits on descriptor() until there is something to read.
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

    virtual int descriptor() const = 0;
    // Appends the events that can be read now, up to about maximumEventsPerRead (then `more`:
    // the rest is for the next read).
    virtual Outcome read(std::vector<KernelEvent>& into) = 0;
};

// The kernel's event records (struct input_event) read as they are from a descriptor, which
// the stream owns and closes. A record split across reads is put together again.
class RawEventStream final : public EventStream {
public:
    // Takes ownership of the descriptor and makes it non-blocking.
    explicit RawEventStream(int descriptor);
    ~RawEventStream() override;
    RawEventStream(const RawEventStream&) = delete;
    RawEventStream& operator=(const RawEventStream&) = delete;

    int descriptor() const override { return descriptor_; }
    Outcome read(std::vector<KernelEvent>& into) override;

private:
    int descriptor_;
    std::vector<unsigned char> pending_;
};

// An event device node read through libevdev, on the monotonic clock. libevdev answers a
// report the kernel dropped with the events that bring the slots up to date (SYN_DROPPED, those
// events, SYN_REPORT). The first read also brings the contacts that were already down when the
// node was opened.
class LibevdevStream final : public EventStream {
public:
    // Opens the node for reading, never exclusively (the desktop keeps its pointer). Null with
    // the reason in `error` when it cannot be opened or is no event device.
    static std::unique_ptr<LibevdevStream> open(const std::string& node, std::string& error);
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
