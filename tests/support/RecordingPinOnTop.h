#pragma once

#include "Quillmont/windows/interaction/PinOnTop.h"

namespace corvane {

// A frozen-window controller that counts the toggles it is asked for.
class RecordingPinOnTop : public PinOnTop {
public:
    using PinOnTop::PinOnTop;

    std::optional<bool> toggleFocused() override {
        ++toggles;
        return std::nullopt;
    }

    int toggles = 0;
};

} // namespace corvane
