#include "platform/sim/SimulatedWindow.h"

#include "platform/sim/SimulatedApplication.h"
#include "platform/sim/SimulatedDesktop.h"
#include "platform/sim/SimulatedElement.h"

#include <algorithm>

namespace corvane {

namespace platform::sim {

SimulatedWindow::SimulatedWindow(SimulatedDesktop& desktop, SimulatedApplication& application, std::uint32_t number,
                                 SimulatedElement& element, Rect frame, std::string title)
    : desktop_(desktop), application_(application), number_(number), element_(element), frame_(frame),
      title_(std::move(title)) {}

AXElement SimulatedWindow::elementHandle() const {
    return element_.handle();
}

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

SimulatedWindow& SimulatedWindow::setMinimumSize(std::optional<Size> size) {
    minimumSize_ = size;
    return *this;
}

SimulatedWindow& SimulatedWindow::setMaximumSize(std::optional<Size> size) {
    maximumSize_ = size;
    return *this;
}

Size SimulatedWindow::acceptedSize(Size requested) const {
    Size size = requested;
    if (maximumSize_) {
        size.width = std::min(size.width, maximumSize_->width);
        size.height = std::min(size.height, maximumSize_->height);
    }
    if (minimumSize_) {
        size.width = std::max(size.width, minimumSize_->width);
        size.height = std::max(size.height, minimumSize_->height);
    }
    return size;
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
    desktop_.removeFromOrder(*this);
    if (application_.focused_ == this) {
        application_.focused_ = nullptr;
    }
}

bool SimulatedWindow::isOnScreen() const {
    return open_ && !minimized_ && application_.isRunning() && !application_.isHidden();
}

} // namespace platform::sim

} // namespace corvane
