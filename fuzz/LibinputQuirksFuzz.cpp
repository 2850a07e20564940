// The libinput quirks files (/usr/share/libinput/*.quirks): any text is read, a section that does
// not read is left out with a problem that names its line, and what is read for a touchpad stays
// within its bounds, whichever device asks.
#include "FuzzCheck.h"
#include "platform/host/evdev/LibinputQuirks.h"

#include <linux/input.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace corvane {
namespace {

void checkThresholds(const std::optional<platform::host::TouchThresholds>& range) {
    if (range) FUZZ_CHECK(range->up >= 0 && range->down >= range->up);
}

int fuzzOne(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    platform::host::LibinputQuirks quirks;
    quirks.add(text, "fuzz");
    FUZZ_CHECK(quirks.sectionCount() <= static_cast<std::size_t>(std::count(text.begin(), text.end(), '[')));
    for (const auto& problem : quirks.problems()) FUZZ_CHECK(problem.starts_with("fuzz:"));
    platform::host::DeviceDescription device;
    device.name = "Example Touchpad";
    for (std::uint16_t bus : {BUS_USB, BUS_I2C, BUS_I8042}) {
        device.bus = bus;
        device.vendor = static_cast<std::uint16_t>(size);
        const auto found = quirks.forDevice(device, "dmi:bvnExample:svnExample:pnBook:");
        checkThresholds(found.touchSize);
        checkThresholds(found.pressure);
        FUZZ_CHECK(!found.palmSize || *found.palmSize > 0);
        FUZZ_CHECK(!found.palmPressure || *found.palmPressure > 0);
    }
    return 0;
}

} // namespace
} // namespace corvane

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return corvane::fuzzOne(data, size);
}
