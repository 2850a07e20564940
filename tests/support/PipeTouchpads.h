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

// Touchpads whose events come through pipes instead of device nodes: the test writes kernel
// event records into a pipe, the reader reads them as it would a device's, and closing the
// pipe is the touchpad going away. Header only: only the host test binaries and the benchmark
// link the evdev side.
class PipeTouchpads final : public platform::host::TouchpadSource {
public:
    ~PipeTouchpads() override {
        for (auto& [node, pipe] : pipes_) {
            if (pipe.readEnd >= 0) ::close(pipe.readEnd);
            if (pipe.writeEnd >= 0) ::close(pipe.writeEnd);
        }
    }

    // Attaches a touchpad; its node names it. Attaching one at a node used before is a new
    // device there, with a pipe of its own and, as a node the system made again, another
    // identity.
    void attach(platform::host::DeviceDescription touchpad) {
        int ends[2];
        if (::pipe(ends) != 0) throw std::runtime_error("no pipe");
        touchpad.nodeIdentity = ++attachments_;
        attached_.push_back(touchpad);
        if (auto old = pipes_.find(touchpad.node); old != pipes_.end()) {
            if (old->second.readEnd >= 0) ::close(old->second.readEnd);
            if (old->second.writeEnd >= 0) ::close(old->second.writeEnd);
        }
        pipes_[touchpad.node] = {ends[0], ends[1]};
    }
    void detach(const std::string& node) {
        std::erase_if(attached_, [&](const auto& touchpad) { return touchpad.node == node; });
    }

    // Writes the events into the touchpad's pipe as the kernel's records, cut into pieces of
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
    // Closes the writing end: the reader sees the touchpad go away once it read everything.
    void close(const std::string& node) {
        int& end = pipes_.at(node).writeEnd;
        if (end >= 0) ::close(end);
        end = -1;
    }

    static std::vector<unsigned char> records(const std::vector<platform::host::KernelEvent>& events) {
        return platform::host::kernelEventRecords(events);
    }

    std::vector<platform::host::DeviceDescription> touchpads() override {
        ++listings;
        return attached_;
    }
    std::unique_ptr<platform::host::EventStream> open(const platform::host::DeviceDescription& touchpad) override {
        auto found = pipes_.find(touchpad.node);
        if (found == pipes_.end() || found->second.readEnd < 0) return nullptr;
        // The stream owns the reading end from here on.
        const int readEnd = found->second.readEnd;
        found->second.readEnd = -1;
        return std::make_unique<platform::host::RawEventStream>(readEnd);
    }

    int listings = 0;

private:
    struct Pipe {
        int readEnd = -1;
        int writeEnd = -1;
    };
    std::vector<platform::host::DeviceDescription> attached_;
    std::map<std::string, Pipe> pipes_;
    std::uint64_t attachments_ = 0;
};

} // namespace corvane
