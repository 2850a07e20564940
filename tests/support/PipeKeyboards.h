#pragma once

#include "PipeTouchpads.h"
#include "platform/host/evdev/KeyboardSource.h"

#include <linux/input.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace corvane {

// Keyboards through pipes, and the source's notice that devices changed as an eventfd the test
// raises with plugged(). Header only, as PipeTouchpads.
class PipeKeyboards final : public PipeDevices, public platform::host::KeyboardSource {
public:
    PipeKeyboards() : changes_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
        if (changes_ < 0) throw std::runtime_error("no eventfd");
    }
    ~PipeKeyboards() override { ::close(changes_); }

    // A keyboard's description as the kernel gives it, at that node.
    static platform::host::DeviceDescription keyboard(const std::string& node, const std::string& name = "Keyboard",
                                                      std::uint16_t bus = BUS_USB, std::uint16_t vendor = 0x046d,
                                                      std::uint16_t product = 0xc31c) {
        platform::host::DeviceDescription description;
        description.node = node;
        description.name = name;
        description.bus = bus;
        description.vendor = vendor;
        description.product = product;
        description.typingKeys = true;
        return description;
    }
    // One key pressed and released, as a keyboard reports it.
    static std::vector<platform::host::KernelEvent> keyPress(std::uint16_t code) {
        return {{0, EV_MSC, MSC_SCAN, 4}, {0, EV_KEY, code, 1}, {0, EV_SYN, SYN_REPORT, 0},
                {0, EV_MSC, MSC_SCAN, 4}, {0, EV_KEY, code, 0}, {0, EV_SYN, SYN_REPORT, 0}};
    }

    // Says that devices came or went, as the folder's notice would.
    void plugged() {
        const std::uint64_t one = 1;
        if (::write(changes_, &one, sizeof one) != sizeof one) throw std::runtime_error("eventfd write failed");
    }

    std::vector<platform::host::DeviceDescription> keyboards() override {
        ++listings;
        return attached();
    }
    std::unique_ptr<platform::host::EventStream> open(const platform::host::DeviceDescription& keyboard) override {
        return openPipe(keyboard);
    }
    bool readable() override { return true; }
    int changes() const override { return changes_; }
    bool takeChanges() override {
        std::uint64_t count = 0;
        return ::read(changes_, &count, sizeof count) == sizeof count;
    }

    int listings = 0;

private:
    int changes_;
};

} // namespace corvane
