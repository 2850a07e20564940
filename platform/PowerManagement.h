#pragma once

#include "platform/PreferenceValue.h"

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace corvane {

namespace platform {

// The power assertions of every process: process identifier to the list of its assertions,
// each a dictionary as the power manager reports it ("AssertType", "AssertLevel",
// "AssertName", "Process Name", …).
using PowerAssertionsByProcess = std::map<std::int32_t, std::vector<PreferenceDictionary>>;

// The power manager. Main thread.
class PowerManagement {
public:
    virtual ~PowerManagement() = default;

    // None when the query fails or its answer does not have that shape.
    virtual std::optional<PowerAssertionsByProcess> assertionsByProcess() = 0;
};

} // namespace platform

} // namespace corvane
