// Recorded sessions: any text is read or refused with a message that names its line, without
// a crash, a hang or unbounded memory.
#include "FuzzCheck.h"
#include "Quillmont/replay/Recording.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace corvane {
namespace {

int fuzzOne(const std::uint8_t* data, std::size_t size) {
    auto recording = Recording::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!recording) {
        FUZZ_CHECK(recording.error().description.starts_with("line "));
        return 0;
    }
    double previous = 0;
    for (const auto& entry : recording->entries()) {
        FUZZ_CHECK(entry.t >= previous && entry.t <= Recording::maximumTime);
        previous = entry.t;
    }
    return 0;
}

} // namespace
} // namespace corvane

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return corvane::fuzzOne(data, size);
}
