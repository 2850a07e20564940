#pragma once

#include "platform/Identifiers.h"

namespace corvane {

namespace platform {

// Identifiers from the system's random source (std::random_device).
class RandomIdentifiers final : public Identifiers {
public:
    Uuid newUuid() override;
};

} // namespace platform

} // namespace corvane
