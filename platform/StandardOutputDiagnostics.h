#pragma once

#include "platform/Diagnostics.h"

namespace corvane {

namespace platform {

// Writes diagnostic lines to the process's standard output.
class StandardOutputDiagnostics final : public Diagnostics {
public:
    void line(std::string_view text) override;
};

} // namespace platform

} // namespace corvane
