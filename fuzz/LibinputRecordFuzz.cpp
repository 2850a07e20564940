// `libinput record` files: any text is read or refused with a message (naming its line where it
// has one), without a crash, a hang or unbounded memory; what it reads goes through the
// kernel-event converter within its bounds.
#include "TouchpadFrameChecks.h"
#include "platform/host/evdev/LibinputRecording.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace corvane {
namespace {

int fuzzOne(const std::uint8_t* data, std::size_t size) {
    auto devices = platform::host::LibinputRecording::parse(
        std::string_view(reinterpret_cast<const char*>(data), size));
    if (!devices) {
        const std::string& message = devices.error().description;
        FUZZ_CHECK(message.starts_with("line ") || message.starts_with("no ") ||
                   message.starts_with("libinput record version "));
        return 0;
    }
    FUZZ_CHECK(!devices->empty());
    for (const auto& device : *devices) TouchpadFrameChecks::checkRecording(device);
    return 0;
}

} // namespace
} // namespace corvane

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return corvane::fuzzOne(data, size);
}
