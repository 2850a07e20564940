#pragma once

#include "platform/Pointer.h"

namespace corvane {

namespace platform::host {

// The mouse pointer as Qt sees it: the cursor's position on the virtual desktop, converted to
// screen coordinates, and the buttons Qt knows to be held (only those pressed on this program's
// own windows; Qt is not told of presses elsewhere). Needs a QGuiApplication; main thread.
class QtPointer final : public Pointer {
public:
    Point location() override;
    std::uint32_t pressedButtons() override;
};

} // namespace platform::host

} // namespace corvane
