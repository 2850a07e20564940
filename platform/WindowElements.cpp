/*
 * Packs what an accessibility element stands for into one 64-bit identity and unpacks it again. A
 * tag sits from bit 40 up and a process or window number in the low 32 bits; decode gives
 * Kind::none for an identity that none of the makers can produce. MessagingTimeouts refuses such
 * elements and keys its map by identity, so the system-wide entry doubles as the fallback for the
 * others.
 */
#include "platform/WindowElements.h"

namespace corvane {

namespace platform {

namespace {

constexpr std::uint64_t systemWideIdentity = 1;
constexpr int tagShift = 40;
constexpr std::uint64_t applicationTag = 1;
constexpr std::uint64_t windowTag = 2;
constexpr std::uint64_t closeButtonTag = 3;

// Window 5 becomes (2 << 40) | 5, which is 0x20000000005.
AXElement tagged(std::uint64_t tag, std::uint32_t value) { return AXElement((tag << tagShift) | value); }

} // namespace

AXElement WindowElement::systemWide() { return AXElement(systemWideIdentity); }

AXElement WindowElement::application(std::int32_t processIdentifier) {
    // The unsigned cast keeps a negative process identifier from sign-extending over the tag.
    return tagged(applicationTag, static_cast<std::uint32_t>(processIdentifier));
}

AXElement WindowElement::window(std::uint32_t window) { return tagged(windowTag, window); }

AXElement WindowElement::closeButton(std::uint32_t window) { return tagged(closeButtonTag, window); }

WindowElement WindowElement::decode(AXElement element) {
    if (element.identity() == systemWideIdentity) return {Kind::systemWide, 0};
    auto value = static_cast<std::uint32_t>(element.identity() & 0xFFFFFFFFu);
    // Bits 32 to 39 lie between value and tag, and are zero in every identity made here.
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
    // The negated comparison also refuses NaN, which compares false with everything.
    if (WindowElement::decode(element).kind == WindowElement::Kind::none || !(seconds >= 0)) {
        return AXError::illegalArgument;
    }
    timeouts_[element.identity()] = seconds;
    return AXError::success;
}

double MessagingTimeouts::of(AXElement element) const {
    // A stored 0 counts as unset, so the system-wide timeout is tried before the default.
    if (auto own = timeouts_.find(element.identity()); own != timeouts_.end() && own->second > 0) return own->second;
    if (auto global = timeouts_.find(systemWideIdentity); global != timeouts_.end() && global->second > 0) {
        return global->second;
    }
    return defaultTimeout;
}

} // namespace platform

} // namespace corvane
