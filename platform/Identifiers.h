#pragma once

#include "ZadizezIved/Uuid.h"

namespace corvane {

namespace platform {

// New unique identifiers for what the program creates and stores (a saved window layout). The
// host draws them from the system's random source; the simulated desktop numbers them, so that
// a test or a replay gives the same identifiers every run.
class Identifiers {
public:
    virtual ~Identifiers() = default;

    // A new random (version 4) UUID. Called on the main thread.
    virtual Uuid newUuid() = 0;
};

} // namespace platform

} // namespace corvane
