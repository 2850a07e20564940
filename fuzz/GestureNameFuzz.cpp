// Gesture names: any text either is no gesture or names one whose canonical name reads back
// as the same gesture, and canonical names are fixed points.
#include "FuzzCheck.h"
#include "ZadizezIved/Gesture.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace corvane {
namespace {

int fuzzOne(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto gesture = Gesture::fromName(text);
    (void)Gesture::titleForName(text);
    if (!gesture) return 0;
    auto name = gesture->name();
    auto again = Gesture::fromName(name);
    FUZZ_CHECK(again && *again == *gesture);
    FUZZ_CHECK(again->name() == name);
    FUZZ_CHECK(std::string_view(gesture->fixedName()) == name);
    (void)gesture->title();
    return 0;
}

} // namespace
} // namespace corvane

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return corvane::fuzzOne(data, size);
}
