#pragma once

#include "ZadizezIved/RawTextEnum.h"

#include <array>
#include <string_view>

namespace corvane {

struct PrimaryTilingStyleCases {
    enum Value : unsigned char { quadrants, mainLeft, mainRight };
    static constexpr std::array<std::string_view, 3> rawValues = {"quadrants", "mainLeft", "mainRight"};
};

// How auto-tiling lays out the primary display: four quadrants, or a main window on the left or
// right with the others stacked beside it.
class PrimaryTilingStyle : public RawTextEnum<PrimaryTilingStyle, PrimaryTilingStyleCases> {
public:
    using RawTextEnum::RawTextEnum;
};

} // namespace corvane
