// The configuration file: a text that loads saves to a text that loads as the same assignments,
// and saving is stable.
#include "FuzzCheck.h"
#include "Quillmont/model/ConfigurationFile.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace corvane {
namespace {

int fuzzOne(const std::uint8_t* data, std::size_t size) {
    auto loaded = ConfigurationFile::decode(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!loaded) {
        FUZZ_CHECK(!loaded.error().description.empty());
        return 0;
    }
    auto saved = ConfigurationFile::encode(*loaded);
    auto again = ConfigurationFile::decode(saved);
    FUZZ_CHECK(again.ok() && *again == *loaded);
    FUZZ_CHECK(ConfigurationFile::encode(*again) == saved);
    for (const auto& [key, action] : *loaded) (void)ConfigurationFile::gestureOf(key);
    return 0;
}

} // namespace
} // namespace corvane

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return corvane::fuzzOne(data, size);
}
