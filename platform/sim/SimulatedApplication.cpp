/*
 * Holds one application's side of the desktop state: its details, whether it runs, and which
 * window was last focused. It has no window list of its own; windows() filters the desktop's
 * front-to-back order on demand, and the focus fallback builds on that. Quitting closes the
 * windows first, then invalidates the element and gives up the frontmost place.
 */
#include "platform/sim/SimulatedApplication.h"

#include "platform/AXNames.h"
#include "platform/sim/SimulatedDesktop.h"
#include "platform/sim/SimulatedElement.h"
#include "platform/sim/SimulatedWindow.h"

namespace corvane {

namespace platform::sim {

SimulatedApplication::SimulatedApplication(SimulatedDesktop& desktop, SimulatedElement& element,
                                           RunningApplication info)
    : desktop_(desktop), element_(element), info_(std::move(info)) {}

SimulatedWindow& SimulatedApplication::addWindow(Rect frame, std::string title) {
    SimulatedWindow& window = desktop_.createWindow(*this, frame, std::move(title));
    focused_ = &window;
    return window;
}

std::vector<SimulatedWindow*> SimulatedApplication::windows() const {
    std::vector<SimulatedWindow*> own;
    for (SimulatedWindow* window : desktop_.order_) {
        if (&window->application() == this) {
            own.push_back(window);
        }
    }
    return own;
}

SimulatedWindow* SimulatedApplication::focusedWindow() const {
    // The pointer is tested rather than cleared, so a window that was minimized while focused gets
    // the focus back once restored, unless another was focused meanwhile.
    if (focused_ && focused_->isOpen() && !focused_->isMinimized()) {
        return focused_;
    }
    for (SimulatedWindow* window : windows()) {
        if (!window->isMinimized()) {
            return window;
        }
    }
    return nullptr;
}

void SimulatedApplication::focus(SimulatedWindow& window) {
    // A window of another application, or a closed one, leaves the focus as it was.
    if (&window.application() == this && window.isOpen()) {
        focused_ = &window;
    }
}

void SimulatedApplication::setEnhancedUserInterface(bool on) {
    element_.set(AXAttribute::enhancedUserInterface, on, /*settable*/ true);
}

std::optional<bool> SimulatedApplication::enhancedUserInterface() const {
    auto stored = element_.stored(AXAttribute::enhancedUserInterface);
    if (!stored || !stored->boolean()) {
        return std::nullopt;
    }
    return *stored->boolean();
}

void SimulatedApplication::setHidden(bool hidden) { info_.isHidden = hidden; }

void SimulatedApplication::terminate() {
    if (!running_) {
        return;
    }
    // windows() returns a separate vector, so closing windows may change the desktop's order
    // without upsetting this loop.
    for (SimulatedWindow* window : windows()) {
        window->close();
    }
    running_ = false;
    element_.valid_ = false;
    // Zero means that no application is frontmost.
    if (desktop_.frontmost_ == info_.processIdentifier) {
        desktop_.frontmost_ = 0;
    }
}

} // namespace platform::sim

} // namespace corvane
