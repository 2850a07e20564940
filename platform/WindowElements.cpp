#include "platform/WindowElements.h"

#include <signal.h>
#include <cerrno>

namespace corvane {

namespace platform {

namespace {

constexpr std::uint64_t systemWideIdentity = 1;
constexpr int tagShift = 40;
constexpr std::uint64_t applicationTag = 1;
constexpr std::uint64_t windowTag = 2;
constexpr std::uint64_t closeButtonTag = 3;

AXElement tagged(std::uint64_t tag, std::uint32_t value) { return AXElement((tag << tagShift) | value); }

} // namespace

AXElement WindowElement::systemWide() { return AXElement(systemWideIdentity); }

AXElement WindowElement::application(std::int32_t processIdentifier) {
    return tagged(applicationTag, static_cast<std::uint32_t>(processIdentifier));
}

AXElement WindowElement::window(std::uint32_t window) { return tagged(windowTag, window); }

AXElement WindowElement::closeButton(std::uint32_t window) { return tagged(closeButtonTag, window); }

WindowElement WindowElement::decode(AXElement element) {
    if (element.identity() == systemWideIdentity) return {Kind::systemWide, 0};
    auto value = static_cast<std::uint32_t>(element.identity() & 0xFFFFFFFFu);
    if ((element.identity() >> 32) & 0xFFu) return {};
    switch (element.identity() >> tagShift) {
    case applicationTag:
        return {Kind::application, value};
    case windowTag:
        return {Kind::window, value};
    case closeButtonTag:
        return {Kind::closeButton, value};
    default:
        return {};
    }
}

bool isReadOnlyWindowAttribute(std::string_view attribute) {
    for (std::string_view name : {"AXRole", "AXSubrole", "AXTitle", "AXFrame", "AXCloseButton", "AXChildren",
                                  "AXParent", "AXFullScreenButton", "AXZoomButton", "AXMinimizeButton"}) {
        if (attribute == name) return true;
    }
    return false;
}

AXError MessagingTimeouts::set(AXElement element, double seconds) {
    if (WindowElement::decode(element).kind == WindowElement::Kind::none || !(seconds >= 0)) {
        return AXError::illegalArgument;
    }
    timeouts_[element.identity()] = seconds;
    return AXError::success;
}

double MessagingTimeouts::of(AXElement element) const {
    if (auto own = timeouts_.find(element.identity()); own != timeouts_.end() && own->second > 0) return own->second;
    if (auto global = timeouts_.find(systemWideIdentity); global != timeouts_.end() && global->second > 0) {
        return global->second;
    }
    return defaultTimeout;
}

AXResult<std::int32_t> WindowProcesses::of(
    AXElement element, const std::function<std::optional<std::int32_t>(std::uint32_t window)>& live) {
    WindowElement target = WindowElement::decode(element);
    switch (target.kind) {
    case WindowElement::Kind::application:
        return {AXError::success, static_cast<std::int32_t>(target.value)};
    case WindowElement::Kind::window:
    case WindowElement::Kind::closeButton: {
        if (auto pid = live(target.value)) {
            note(target.value, *pid);
            return {AXError::success, *pid};
        }
        // The process stays part of an element that went away.
        if (auto known = processes_.find(target.value); known != processes_.end()) {
            return {AXError::success, known->second};
        }
        return {AXError::invalidUIElement, std::nullopt};
    }
    case WindowElement::Kind::systemWide:
    case WindowElement::Kind::none:
        break;
    }
    return {AXError::illegalArgument, std::nullopt};
}

bool processRuns(std::int32_t pid) { return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM); }

Subscription FrameOutcomeObservers::add(Observer observer) {
    const std::uint64_t key = next_++;
    observers_->emplace(key, std::move(observer));
    return Subscription([weak = std::weak_ptr<std::map<std::uint64_t, Observer>>(observers_), key] {
        if (auto observers = weak.lock()) observers->erase(key);
    });
}

void FrameOutcomeObservers::tell(const Accessibility::FrameOutcome& outcome) const {
    auto observers = *observers_;
    for (const auto& [key, observer] : observers) observer(outcome);
}

} // namespace platform

} // namespace corvane
