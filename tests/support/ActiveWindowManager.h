#pragma once

#include "Quillmont/windows/LentoraIntegration.h"

namespace corvane {

// Makes the built-in window manager count as active while it lives (the switch is program-wide,
// so it is put back when the test ends).
class ActiveWindowManager {
public:
    ActiveWindowManager() { LentoraIntegration::setActive(true); }
    ~ActiveWindowManager() { LentoraIntegration::setActive(false); }
    ActiveWindowManager(const ActiveWindowManager&) = delete;
    ActiveWindowManager& operator=(const ActiveWindowManager&) = delete;
};

} // namespace corvane
