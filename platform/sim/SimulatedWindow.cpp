/*
 * Models how one window reacts to moves, resizes, button presses and closing. Setters change the
 * state at once, while acceptedSize() and acceptedOrigin() only work out what the application
 * would allow and leave the frame alone. Full screen is the one delayed change: a request records
 * its target, and a callback on the desktop's main queue later applies it. Screen rectangles are
 * converted to window coordinates before they are compared with the window's frame or assigned to
 * it.
 */
#include "platform/sim/SimulatedWindow.h"

#include "platform/sim/SimulatedApplication.h"
#include "platform/sim/SimulatedDesktop.h"
#include "platform/sim/SimulatedElement.h"

#include <algorithm>
#include <cmath>

namespace corvane {

namespace platform::sim {

namespace {

// Screens keep their frames with y up from the bottom of the first screen; windows are placed
// with y down from its top.
Rect inWindowCoordinates(const Rect& rect, const std::vector<Screen>& screens) {
    // The flip uses the first screen's height whichever screen the rectangle belongs to. With a
    // height of 900, a rectangle from y 100 up to y 300 gets its top at 900 - 300 = 600.
    double height = screens.empty() ? 0 : screens.front().frame.height();
    return Rect(rect.minX(), height - rect.maxY(), rect.width(), rect.height());
}

// The screen that shows most of the frame; the first wins ties; null when none shows any of it.
const Screen* screenShowing(const Rect& frame, const std::vector<Screen>& screens) {
    // The result points into the given vector, so it must not be used after that vector changes.
    const Screen* best = nullptr;
    double bestArea = 0;
    for (const auto& screen : screens) {
        double area = inWindowCoordinates(screen.frame, screens).intersection(frame).area();
        if (area > bestArea) {
            best = &screen;
            bestArea = area;
        }
    }
    return best;
}

double snappedDown(double value, double base, double step) {
    // Written as a negation so that a NaN step is refused as well as zero and negative ones.
    // Values at or below the base pass unchanged. With base 5 and step 7, 605 becomes 5 + 85 * 7 =
    // 600.
    if (!(step > 0) || value <= base) {
        return value;
    }
    return base + std::floor((value - base) / step) * step;
}

} // namespace

// The desktop, application and element are held by reference and must outlive the window.
SimulatedWindow::SimulatedWindow(SimulatedDesktop& desktop, SimulatedApplication& application, std::uint32_t number,
                                 SimulatedElement& element, Rect frame, std::string title)
    : desktop_(desktop),
      application_(application),
      number_(number),
      element_(element),
      frame_(frame),
      title_(std::move(title)) {}

AXElement SimulatedWindow::elementHandle() const { return element_.handle(); }

// Places the window exactly as told; size limits and screen clamping apply only through
// acceptedSize() and acceptedOrigin().
SimulatedWindow& SimulatedWindow::setFrame(Rect frame) {
    frame_ = frame;
    return *this;
}

SimulatedWindow& SimulatedWindow::setTitle(std::string title) {
    title_ = std::move(title);
    return *this;
}

SimulatedWindow& SimulatedWindow::setLayer(std::int64_t layer) {
    layer_ = layer;
    return *this;
}

SimulatedWindow& SimulatedWindow::setAlpha(double alpha) {
    alpha_ = alpha;
    return *this;
}

SimulatedWindow& SimulatedWindow::setSubrole(std::string subrole) {
    subrole_ = std::move(subrole);
    return *this;
}

SimulatedWindow& SimulatedWindow::setMinimized(bool minimized) {
    minimized_ = minimized;
    return *this;
}

SimulatedWindow& SimulatedWindow::setFullScreen(bool fullScreen) {
    fullScreen_ = fullScreen;
    return *this;
}

// Support is checked when full screen is requested, so a transition already running still
// completes after it is withdrawn.
SimulatedWindow& SimulatedWindow::setFullScreenSupported(bool supported) {
    fullScreenSupported_ = supported;
    return *this;
}

bool SimulatedWindow::requestFullScreen(bool fullScreen) {
    if (!open_ || !fullScreenSupported_ || transitionTarget_ || fullScreen == fullScreen_) {
        return false;
    }
    transitionTarget_ = fullScreen;
    // The window owns the token, so once the window is destroyed the lock fails and the callback
    // leaves without touching it.
    std::weak_ptr<SimulatedWindow*> weak = token_;
    desktop_.mainQueue_->after(fullScreenTransition, [weak] {
        auto window = weak.lock();
        if (!window) {
            return;
        }
        SimulatedWindow& self = **window;
        bool entering = self.transitionTarget_.value_or(false);
        // Cleared before the open check, so a window closed during the transition does not stay
        // marked as in transition.
        self.transitionTarget_.reset();
        if (!self.open_) {
            return;
        }
        if (entering) {
            // The frame is saved when the transition ends, not when it was requested, so a move
            // made in between is what leaving full screen restores.
            self.frameBeforeFullScreen_ = self.frame_;
            const auto& screens = self.desktop_.screens_;
            const Screen* screen = screenShowing(self.frame_, screens);
            // A window that lies outside every screen goes to the first one. With no screens at
            // all it keeps its frame but still becomes full screen.
            if (!screen && !screens.empty()) {
                screen = &screens.front();
            }
            if (screen) {
                self.frame_ = inWindowCoordinates(screen->frame, screens);
            }
        } else if (self.frameBeforeFullScreen_) {
            // setFullScreen() saves no frame, so without an earlier saved one the window leaves
            // full screen with its frame unchanged.
            self.frame_ = *self.frameBeforeFullScreen_;
            self.frameBeforeFullScreen_.reset();
        }
        self.fullScreen_ = entering;
    });
    return true;
}

void SimulatedWindow::zoom() {
    // A saved frame is what marks the window as zoomed, so it is reset here to let the next call
    // zoom again.
    if (frameBeforeZoom_) {
        frame_ = *frameBeforeZoom_;
        frameBeforeZoom_.reset();
        return;
    }
    const auto& screens = desktop_.screens_;
    // A window that no screen shows stays put and saves nothing, so the next call tries to zoom
    // again.
    if (const Screen* screen = screenShowing(frame_, screens)) {
        frameBeforeZoom_ = frame_;
        frame_ = inWindowCoordinates(screen->visibleFrame, screens);
    }
}

// Changes the limit only; the current frame is not resized to fit it.
SimulatedWindow& SimulatedWindow::setMinimumSize(std::optional<Size> size) {
    minimumSize_ = size;
    return *this;
}

SimulatedWindow& SimulatedWindow::setMaximumSize(std::optional<Size> size) {
    maximumSize_ = size;
    return *this;
}

SimulatedWindow& SimulatedWindow::setResizable(bool resizable) {
    resizable_ = resizable;
    return *this;
}

SimulatedWindow& SimulatedWindow::setSizeStep(std::optional<Size> step, Size base) {
    sizeStep_ = step;
    sizeBase_ = base;
    return *this;
}

SimulatedWindow& SimulatedWindow::setClampedToScreen(bool clamped) {
    clampedToScreen_ = clamped;
    return *this;
}

// Limits apply in the order screen, maximum, step, minimum, and the later ones win. The minimum
// comes last, so it may exceed the screen or the maximum and need not fall on a step. For a
// requested width of 500 with maximum 390, base 10, step 30 and minimum 380: 390 snaps to 10 + 12
// * 30 = 370, then rises to 380.
Size SimulatedWindow::acceptedSize(Size requested) const {
    if (!resizable_) {
        return frame_.size;
    }
    Size size = requested;
    if (clampedToScreen_) {
        // The screen is found from the current frame, not the requested size; a window shown on no
        // screen gets no screen limit.
        if (const Screen* screen = screenShowing(frame_, desktop_.screens_)) {
            Rect visible = inWindowCoordinates(screen->visibleFrame, desktop_.screens_);
            size.width = std::min(size.width, visible.width());
            size.height = std::min(size.height, visible.height());
        }
    }
    if (maximumSize_) {
        size.width = std::min(size.width, maximumSize_->width);
        size.height = std::min(size.height, maximumSize_->height);
    }
    if (sizeStep_) {
        size.width = snappedDown(size.width, sizeBase_.width, sizeStep_->width);
        size.height = snappedDown(size.height, sizeBase_.height, sizeStep_->height);
    }
    if (minimumSize_) {
        size.width = std::max(size.width, minimumSize_->width);
        size.height = std::max(size.height, minimumSize_->height);
    }
    return size;
}

Point SimulatedWindow::acceptedOrigin(Point requested) const {
    if (!clampedToScreen_) {
        return requested;
    }
    const auto& screens = desktop_.screens_;
    // The screen is chosen for the requested place, so a move to another screen is held below that
    // screen's visible top.
    const Screen* screen = screenShowing(Rect(requested, frame_.size), screens);
    if (!screen) {
        return requested;
    }
    Rect visible = inWindowCoordinates(screen->visibleFrame, screens);
    // Only the top edge is held; x passes through, and the window may reach past the sides or
    // bottom.
    return Point{requested.x, std::max(requested.y, visible.minY())};
}

SimulatedWindow& SimulatedWindow::setTitleBarButtons(bool shown) {
    titleBarButtons_ = shown;
    return *this;
}

SimulatedElement* SimulatedWindow::button(Button which) {
    if (!titleBarButtons_ || !open_) {
        return nullptr;
    }
    auto index = static_cast<std::size_t>(which);
    // Each button's element is made once and reused, so hiding and showing the buttons again hands
    // out the same element.
    if (!buttons_[index]) {
        SimulatedElement& element = desktop_.createElement(application_.processIdentifier(),
                                                           SimulatedElement::Role::button);
        element.window_ = this;
        element.button_ = which;
        buttons_[index] = &element;
    }
    return buttons_[index];
}

Rect SimulatedWindow::buttonFrame(Button which) const {
    // Offsets count from the window's current top-left corner: at (100, 50) the zoom button starts
    // at (148, 56).
    return Rect(Point{frame_.minX() + buttonLeft[static_cast<std::size_t>(which)], frame_.minY() + buttonTop},
                buttonSize);
}

bool SimulatedWindow::press(Button which) {
    if (!open_) {
        return false;
    }
    switch (which) {
    case Button::close:
        close();
        return true;
    case Button::minimize:
        setMinimized(true);
        return true;
    case Button::zoom:
        if (fullScreenSupported_) {
            // The refusal is passed on, so a press during a running transition returns false.
            return requestFullScreen(!fullScreen_);
        }
        zoom();
        return true;
    }
    return false;
}

SimulatedWindow& SimulatedWindow::setNumberReadable(bool readable) {
    numberReadable_ = readable;
    return *this;
}

SimulatedWindow& SimulatedWindow::setDesktopElement(bool desktopElement) {
    desktopElement_ = desktopElement;
    return *this;
}

void SimulatedWindow::bringToFront() {
    // close() takes the window out of the order, so a closed one must not be put back.
    if (open_) {
        desktop_.orderFront(*this);
    }
}

void SimulatedWindow::close() {
    if (!open_) {
        return;
    }
    open_ = false;
    element_.valid_ = false;
    // Buttons that were never asked for have no element, hence the null check.
    for (SimulatedElement* button : buttons_) {
        if (button) {
            button->valid_ = false;
        }
    }
    desktop_.removeFromOrder(*this);
    // Otherwise the application would go on naming a closed window as its focused one.
    if (application_.focused_ == this) {
        application_.focused_ = nullptr;
    }
}

bool SimulatedWindow::isOnScreen() const {
    return open_ && !minimized_ && application_.isRunning() && !application_.isHidden() && !onOtherDesktop_;
}

SimulatedWindow& SimulatedWindow::setOnOtherDesktop(bool onOther) {
    onOtherDesktop_ = onOther;
    return *this;
}

} // namespace platform::sim

} // namespace corvane
