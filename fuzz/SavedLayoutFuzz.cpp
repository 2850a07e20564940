// Saved window layouts: a stored list that decodes encodes to one that decodes the same.
#include "FuzzCheck.h"
#include "Quillmont/windows/SavedWindowLayout.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace corvane {
namespace {

int fuzzOne(const std::uint8_t* data, std::size_t size) {
    auto layouts = SavedWindowLayout::decode(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!layouts) return 0;
    auto encoded = SavedWindowLayout::encode(*layouts);
    FUZZ_CHECK(encoded.has_value());
    auto again = SavedWindowLayout::decode(*encoded);
    FUZZ_CHECK(again && *again == *layouts);
    return 0;
}

} // namespace
} // namespace corvane

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return corvane::fuzzOne(data, size);
}
