// Key-combo text: a text that parses prints to a canonical text that parses to the same combo.
#include "FuzzCheck.h"
#include "ZadizezIved/KeyCombo.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace corvane {
namespace {

int fuzzOne(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto combo = parseKeyCombo(text);
    auto shown = displayKeyCombo(text);
    FUZZ_CHECK(combo.has_value() == shown.has_value());
    if (!combo) return 0;
    FUZZ_CHECK(sameKeyCombo(text, text));
    auto printed = keyComboString(combo->keyCode, combo->flags);
    if (!printed) return 0;
    auto again = parseKeyCombo(*printed);
    FUZZ_CHECK(again && *again == *combo);
    FUZZ_CHECK(keyComboString(again->keyCode, again->flags) == printed);
    return 0;
}

} // namespace
} // namespace corvane

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return corvane::fuzzOne(data, size);
}
