// The kernel-event converter fed what a device can send: a description made of the input's first
// bytes (the slot, position and touch-major axes with any range and resolution, the properties
// and finger-count keys), then the rest as the kernel's event records, read through the stream
// that reads the device nodes' records. Nothing may crash, overflow or allocate without bound.
#include "TouchpadFrameChecks.h"
#include "platform/host/evdev/EventStream.h"

#include <linux/input.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace corvane {
namespace {

using platform::host::AxisRange;
using platform::host::DeviceDescription;

class Bytes {
public:
    Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    template <typename T>
    T take() {
        T value{};
        const std::size_t count = std::min(sizeof value, size_);
        std::memcpy(&value, data_, count);
        data_ += count;
        size_ -= count;
        return value;
    }
    AxisRange axis() {
        AxisRange range;
        range.minimum = take<std::int32_t>();
        range.maximum = take<std::int32_t>();
        range.resolution = take<std::int32_t>();
        return range;
    }
    const std::uint8_t* data() const { return data_; }
    std::size_t size() const { return size_; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
};

DeviceDescription description(Bytes& bytes) {
    DeviceDescription device;
    device.name = "fuzzed";
    const auto flags = bytes.take<std::uint16_t>();
    device.pointerProperty = (flags & 1) == 0;
    device.directProperty = (flags & 2) != 0;
    const std::uint16_t tools[] = {BTN_TOOL_FINGER, BTN_TOOL_DOUBLETAP, BTN_TOOL_TRIPLETAP, BTN_TOOL_QUADTAP,
                                   BTN_TOOL_QUINTTAP};
    for (int i = 0; i < 5; ++i) {
        if ((flags & (4 << i)) != 0) device.keys.insert(tools[i]);
    }
    device.absoluteAxes[ABS_MT_SLOT] = bytes.axis();
    device.absoluteAxes[ABS_MT_POSITION_X] = bytes.axis();
    device.absoluteAxes[ABS_MT_POSITION_Y] = bytes.axis();
    const AxisRange major = bytes.axis();
    if ((flags & 0x100) != 0) device.absoluteAxes[ABS_MT_TOUCH_MAJOR] = major;
    // Semi-MT pads, hovering and pressing contacts, and the thresholds of libinput's quirks.
    device.semiMtProperty = (flags & 0x200) != 0;
    if ((flags & 0x400) != 0) device.absoluteAxes[ABS_MT_DISTANCE] = {0, 1, 0};
    if ((flags & 0x800) != 0) device.absoluteAxes[ABS_MT_PRESSURE] = {0, 255, 0};
    if ((flags & 0x1000) != 0) device.keys.insert(BTN_TOUCH);
    if ((flags & 0x2000) != 0) {
        const AxisRange quirks = bytes.axis();
        device.quirks.pressure = platform::host::TouchThresholds{quirks.maximum, quirks.minimum};
        device.quirks.touchSize = platform::host::TouchThresholds{quirks.minimum, quirks.resolution};
        device.quirks.palmSize = quirks.resolution;
        device.quirks.palmPressure = quirks.maximum;
    }
    return device;
}

int fuzzOne(const std::uint8_t* data, std::size_t size) {
    Bytes bytes(data, size);
    TouchpadFrameChecks checks(description(bytes));
    // The records come through a file the stream reads to its end, as it reads a device.
    const int descriptor = ::memfd_create("events", MFD_CLOEXEC);
    FUZZ_CHECK(descriptor >= 0);
    FUZZ_CHECK(::write(descriptor, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()));
    FUZZ_CHECK(::lseek(descriptor, 0, SEEK_SET) == 0);
    platform::host::RawEventStream stream(descriptor);
    std::vector<platform::host::KernelEvent> events;
    for (;;) {
        events.clear();
        const auto outcome = stream.read(events);
        FUZZ_CHECK(events.size() <= platform::host::EventStream::maximumEventsPerRead + 64);
        for (const auto& event : events) checks.feed(event);
        if (outcome == platform::host::EventStream::Outcome::ended) break;
        FUZZ_CHECK(outcome == platform::host::EventStream::Outcome::more);
    }
    return 0;
}

} // namespace
} // namespace corvane

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return corvane::fuzzOne(data, size);
}
