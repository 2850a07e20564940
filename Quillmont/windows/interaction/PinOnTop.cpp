#include "Quillmont/windows/interaction/PinOnTop.h"

#include "Quillmont/windows/AXReader.h"
#include "Quillmont/windows/WindowManager.h"
#include "platform/Accessibility.h"
#include "platform/Services.h"

namespace corvane {

PinOnTop& PinOnTop::shared() {
    static PinOnTop controller(platform::Services::installed().requireAccessibility(), WindowManager::shared());
    return controller;
}

PinOnTop::PinOnTop(platform::Accessibility& accessibility, WindowManager& windowManager)
    : accessibility_(accessibility), windowManager_(windowManager) {}

PinOnTop::~PinOnTop() = default;

std::optional<bool> PinOnTop::toggleFocused() {
    auto window = windowManager_.focusedWindow();
    if (!window) return std::nullopt;
    toggle(window->el);
    auto number = windowNumber(window->el);
    if (!number) return std::nullopt;
    return pinned_.contains(*number);
}

bool PinOnTop::isFocusedPinned() {
    auto number = focusedWindowNumber();
    return number && pinned_.contains(*number);
}

void PinOnTop::startButton() {
    // The pin button arrives with the mirrors.
}

void PinOnTop::toggle(platform::AXElement element) {
    auto number = windowNumber(element);
    if (!number) return;
    auto pid = accessibility_.processIdentifier(element);
    if (!pid.ok() || !pid.value) return;
    if (pinned_.erase(*number) == 0) pinned_[*number] = Pinned{element, *pid.value};
}

std::optional<std::uint32_t> PinOnTop::windowNumber(platform::AXElement element) const {
    return AXReader(accessibility_).windowNumber(element);
}

std::optional<std::uint32_t> PinOnTop::focusedWindowNumber() {
    auto window = windowManager_.focusedWindow();
    return window ? windowNumber(window->el) : std::nullopt;
}

} // namespace corvane
