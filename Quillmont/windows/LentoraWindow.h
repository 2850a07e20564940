#pragma once

#include "platform/AXElement.h"

// One window of another application, known by its Accessibility element. Cheap to copy.
struct LentoraWindow {
    platform::AXElement el;

    friend bool operator==(const LentoraWindow&, const LentoraWindow&) = default;
};
