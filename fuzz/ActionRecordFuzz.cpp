// Action records: a JSON object that reads as a record writes back to an object that reads as
// the same record.
#include "FuzzCheck.h"
#include "Quillmont/model/Action.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>

namespace corvane {
namespace {

int fuzzOne(const std::uint8_t* data, std::size_t size) {
    auto json = nlohmann::json::parse(data, data + size, nullptr, false);
    if (json.is_discarded()) return 0;
    auto action = Action::fromJson(json);
    if (!action) return 0;
    auto written = action->toJson();
    auto again = Action::fromJson(nlohmann::json::parse(written.dump()));
    FUZZ_CHECK(again.ok() && *again == *action);
    return 0;
}

} // namespace
} // namespace corvane

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return corvane::fuzzOne(data, size);
}
