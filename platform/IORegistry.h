#pragma once

#include "platform/PreferenceValue.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace corvane {

namespace platform {

// One service of the I/O registry: its registry entry identifier (none when it cannot be
// read) and its properties (for a multitouch device, "Transport" names how it is attached:
// "Bluetooth", "USB", …).
struct RegistryService {
    std::optional<std::uint64_t> entryID;
    PreferenceDictionary properties;

    friend bool operator==(const RegistryService&, const RegistryService&) = default;
};

// The I/O registry. Any thread.
class IORegistry {
public:
    virtual ~IORegistry() = default;

    // The services that match the registry class (for example "AppleMultitouchDevice");
    // none when matching fails.
    virtual std::optional<std::vector<RegistryService>> matchingServices(std::string_view className) = 0;
};

} // namespace platform

} // namespace corvane
