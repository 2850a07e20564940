/*
 * Keeps services in lists by class name and answers a match from the current lists, or with
 * nothing while failure is switched on.
 */
#include "platform/sim/SimulatedRegistry.h"

namespace corvane {

namespace platform::sim {

std::optional<std::vector<RegistryService>> SimulatedRegistry::matchingServices(std::string_view className) {
    ++matches_;
    if (failing_) {
        return std::nullopt;
    }
    auto found = services_.find(className);
    // An unknown class is a successful match with an empty list, unlike the nullopt of a failed
    // one.
    return found == services_.end() ? std::vector<RegistryService>{} : found->second;
}

void SimulatedRegistry::addService(std::string className, RegistryService service) {
    services_[std::move(className)].push_back(std::move(service));
}

void SimulatedRegistry::removeService(std::uint64_t entryID) {
    for (auto& [className, services] : services_) {
        std::erase_if(services, [entryID](const RegistryService& service) { return service.entryID == entryID; });
    }
}

} // namespace platform::sim

} // namespace corvane
