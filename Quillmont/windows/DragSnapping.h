#pragma once

namespace corvane {

// What the integration switch asks of the drag snapper, which sits a layer above the window
// manager (DragSnapper, in windows/interaction/): to run while the built-in window manager is
// active and to stop when it is not. Main thread.
class DragSnapping {
public:
    virtual ~DragSnapping() = default;

    // Installs the global mouse monitor unless one is installed; a monitor the system refuses is
    // tried again at the next call.
    virtual void start() = 0;
    // Removes the monitor and ends the current press.
    virtual void stop() = 0;

protected:
    DragSnapping() = default;
    DragSnapping(const DragSnapping&) = default;
    DragSnapping& operator=(const DragSnapping&) = default;
};

} // namespace corvane
