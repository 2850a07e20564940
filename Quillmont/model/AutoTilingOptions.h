#pragma once

#include "Quillmont/model/PrimaryTilingStyle.h"

#include <cstdint>

namespace corvane {

// What auto-tiling does, as the user chose it.
struct AutoTilingOptions {
    bool primary = false;   // tile the primary display
    bool secondary = false; // tile the other displays
    PrimaryTilingStyle primaryStyle = PrimaryTilingStyle::mainLeft;
    std::int64_t primaryLimit = 4; // windows tiled on the primary display
    std::int64_t secondaryRows = 2;
    std::int64_t secondaryColumns = 4;

    // Auto-tiling counts as on when either display kind is tiled.
    bool isOn() const { return primary || secondary; }

    friend bool operator==(const AutoTilingOptions&, const AutoTilingOptions&) = default;
};

} // namespace corvane
