// Saved window layouts: the layouts that decode encode to a list that decodes the same, whole.
#include "FuzzCheck.h"
#include "Quillmont/model/SavedWindowLayout.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace corvane {
namespace {

int fuzzOne(const std::uint8_t* data, std::size_t size) {
    auto decoded = SavedWindowLayout::decode(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!decoded) return 0;
    auto encoded = SavedWindowLayout::encode(decoded->layouts);
    FUZZ_CHECK(encoded.has_value());
    auto again = SavedWindowLayout::decode(*encoded);
    FUZZ_CHECK(again && again->layouts == decoded->layouts && again->skipped.empty());
    return 0;
}

} // namespace
} // namespace corvane

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return corvane::fuzzOne(data, size);
}
