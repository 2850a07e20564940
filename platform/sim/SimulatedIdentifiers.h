#pragma once

#include "platform/Identifiers.h"

#include <cstdint>

namespace corvane {

namespace platform::sim {

// Numbered identifiers: the n-th one made carries n in its last bytes (as a version 4 UUID), so
// that runs on the simulated desktop are repeatable.
class SimulatedIdentifiers final : public Identifiers {
public:
    Uuid newUuid() override;

    // How many identifiers were made.
    std::uint64_t made() const { return made_; }

private:
    std::uint64_t made_ = 0;
};

} // namespace platform::sim

} // namespace corvane
