#pragma once

#include "platform/IORegistry.h"

#include <map>
#include <string>
#include <vector>

namespace corvane {

namespace platform::sim {

// The I/O registry of the simulated desktop: services the test registers under a class name
// (for example multitouch devices with their "Transport"), or a failing match.
class SimulatedRegistry final : public IORegistry {
public:
    std::optional<std::vector<RegistryService>> matchingServices(std::string_view className) override;

    void addService(std::string className, RegistryService service);
    // Removes every service with the entry identifier.
    void removeService(std::uint64_t entryID);
    void failMatching(bool fail) { failing_ = fail; }
    int matchCount() const { return matches_; }

private:
    std::map<std::string, std::vector<RegistryService>, std::less<>> services_;
    bool failing_ = false;
    int matches_ = 0;
};

} // namespace platform::sim

} // namespace corvane
