// The project's kernel-event text (tests/data/evdev): any text is read or refused with a message
// that names its line, and what it reads goes through the converter within its bounds.
#include "TouchpadFrameChecks.h"
#include "platform/host/evdev/EventRecording.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace corvane {
namespace {

int fuzzOne(const std::uint8_t* data, std::size_t size) {
    auto recording = platform::host::EventRecording::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!recording) {
        FUZZ_CHECK(recording.error().description.starts_with("line "));
        return 0;
    }
    TouchpadFrameChecks checks(recording->device);
    for (const auto& event : recording->events) checks.feed(event);
    return 0;
}

} // namespace
} // namespace corvane

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return corvane::fuzzOne(data, size);
}
