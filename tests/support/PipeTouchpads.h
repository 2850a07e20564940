#pragma once

#include "platform/host/evdev/EventStream.h"
#include "platform/host/evdev/KernelEvent.h"
#include "platform/host/evdev/RecordedTouchpads.h"
#include "platform/host/evdev/TouchpadSource.h"

#include <linux/input.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace corvane {

// Input devices whose events come through pipes instead of device nodes: the test writes kernel
// event records into a pipe, the reader reads them as it would a device's, and closing the
// pipe is the device going away. Header only: only the host test binaries and the benchmark
// link the evdev side.
class PipeDevices {
public:
    PipeDevices() = default;
    PipeDevices(const PipeDevices&) = delete;
    PipeDevices& operator=(const PipeDevices&) = delete;
    virtual ~PipeDevices() {
        for (auto& [node, pipe] : pipes_) {
            if (pipe.readEnd >= 0) ::close(pipe.readEnd);
            if (pipe.writeEnd >= 0) ::close(pipe.writeEnd);
        }
    }

    // Attaches a device; its node names it. Attaching one at a node used before is a new
    // device there, with a pipe of its own and, as a node the system made again, another
    // identity.
    void attach(platform::host::DeviceDescription device) {
        int ends[2];
        if (::pipe(ends) != 0) throw std::runtime_error("no pipe");
        device.nodeIdentity = ++attachments_;
        attached_.push_back(device);
        if (auto old = pipes_.find(device.node); old != pipes_.end()) {
            if (old->second.readEnd >= 0) ::close(old->second.readEnd);
            if (old->second.writeEnd >= 0) ::close(old->second.writeEnd);
        }
        pipes_[device.node] = {ends[0], ends[1]};
    }
    void detach(const std::string& node) {
        std::erase_if(attached_, [&](const auto& device) { return device.node == node; });
    }
    // The touchpad at the node can be read again through a new pipe, the node itself unchanged
    // (its identity stays): a device whose reading ended while its node stayed.
    void reconnect(const std::string& node) {
        int ends[2];
        if (::pipe(ends) != 0) throw std::runtime_error("no pipe");
        Pipe& pipe = pipes_.at(node);
        if (pipe.readEnd >= 0) ::close(pipe.readEnd);
        if (pipe.writeEnd >= 0) ::close(pipe.writeEnd);
        pipe = {ends[0], ends[1]};
    }
    // The touchpad's stream reads its pipe through `read` instead of ::read (from its next open).
    void readWith(const std::string& node, platform::host::RawEventStream::ReadFunction read) {
        readFunctions_[node] = std::move(read);
    }

    // Writes the events into the device's pipe as the kernel's records, cut into pieces of
    // `chunk` bytes (0: all at once) so that records also arrive split.
    void write(const std::string& node, const std::vector<platform::host::KernelEvent>& events, std::size_t chunk = 0) {
        std::vector<unsigned char> bytes = records(events);
        const int to = pipes_.at(node).writeEnd;
        for (std::size_t at = 0; at < bytes.size();) {
            const std::size_t size = chunk == 0 ? bytes.size() - at : std::min(chunk, bytes.size() - at);
            const ssize_t written = ::write(to, bytes.data() + at, size);
            if (written <= 0) throw std::runtime_error("pipe write failed");
            at += static_cast<std::size_t>(written);
        }
    }
    // Closes the writing end: the reader sees the device go away once it read everything.
    void close(const std::string& node) {
        int& end = pipes_.at(node).writeEnd;
        if (end >= 0) ::close(end);
        end = -1;
    }

    static std::vector<unsigned char> records(const std::vector<platform::host::KernelEvent>& events) {
        return platform::host::kernelEventRecords(events);
    }

    const std::vector<platform::host::DeviceDescription>& attached() const { return attached_; }
    // The reading end of the device's pipe, as a stream that owns it; null once taken.
    std::unique_ptr<platform::host::EventStream> openPipe(const platform::host::DeviceDescription& device) {
        auto found = pipes_.find(device.node);
        if (found == pipes_.end() || found->second.readEnd < 0) return nullptr;
        const int readEnd = found->second.readEnd;
        found->second.readEnd = -1;
        auto read = readFunctions_.find(device.node);
        return std::make_unique<platform::host::RawEventStream>(
            readEnd, read == readFunctions_.end() ? platform::host::RawEventStream::ReadFunction{} : read->second);
    }

private:
    struct Pipe {
        int readEnd = -1;
        int writeEnd = -1;
    };
    std::vector<platform::host::DeviceDescription> attached_;
    std::map<std::string, Pipe> pipes_;
    std::map<std::string, platform::host::RawEventStream::ReadFunction> readFunctions_;
    std::uint64_t attachments_ = 0;
};

// Touchpads through pipes.
class PipeTouchpads final : public PipeDevices, public platform::host::TouchpadSource {
public:
    std::vector<platform::host::DeviceDescription> touchpads() override {
        ++listings;
        return attached();
    }
    std::unique_ptr<platform::host::EventStream> open(const platform::host::DeviceDescription& touchpad) override {
        return openPipe(touchpad);
    }

    int listings = 0;
};

} // namespace corvane
