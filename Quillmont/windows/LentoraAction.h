#pragma once

#include "ZadizezIved/RawTextEnum.h"

#include <array>
#include <string_view>

namespace corvane {

struct LentoraActionCases {
    enum Value : unsigned char {
        split,
        stacked,
        grid2,
        grid2x3,
        left,
        right,
        top,
        bottom,
        topLeft,
        topRight,
        bottomLeft,
        bottomRight,
        maximize,
        fullscreen,
        center,
        restore,
        pinOnTop,
        quitAll,
    };
    static constexpr std::array<std::string_view, 18> rawValues = {
        "split",    "stacked",    "grid2",       "grid2x3",  "left",       "right",  "top",     "bottom",   "topLeft",
        "topRight", "bottomLeft", "bottomRight", "maximize", "fullscreen", "center", "restore", "pinOnTop", "quitAll",
    };
};

// The window manager's one-shot window actions. The raw value is the case name.
class LentoraAction : public RawTextEnum<LentoraAction, LentoraActionCases> {
public:
    using RawTextEnum::RawTextEnum;

    // The title shown in menus and pickers, e.g. "Top Left", "2 × 2", "Freeze Window".
    std::string_view title() const;
};

} // namespace corvane
