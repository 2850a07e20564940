#pragma once

#include "platform/Pointer.h"
#include "platform/host/x11/X11Screens.h"
#include "platform/host/x11/XConnection.h"

#include <memory>

namespace corvane {

namespace platform::host {

// The mouse pointer of an X display: where it is and which buttons are down, whichever window
// they are over (the toolkit knows only those pressed on this program's own windows). One round
// trip a question. Main thread.
class X11Pointer final : public Pointer {
public:
    X11Pointer(std::shared_ptr<XConnection> connection, X11Screens& screens);

    Point location() override;
    std::uint32_t pressedButtons() override;

private:
    std::shared_ptr<XConnection> connection_;
    X11Screens& screens_;
};

} // namespace platform::host

} // namespace corvane
