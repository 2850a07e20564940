#pragma once

#include "ZadizezIved/Geometry.h"
#include "platform/host/x11/X11Geometry.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace corvane {

namespace platform::host {

// Other clients' window properties, decoded from the bytes of a GetProperty reply's value. Any
// client may write any bytes there, so every decoder takes whatever it is given: text comes out
// as valid UTF-8, numbers only where there are enough of them, and nothing ever reads past the
// end. 32-bit properties are in the connection's byte order (xcb hands them over so).
using PropertyBytes = std::span<const std::uint8_t>;

// The 32-bit values of a property (a trailing partial value is left out).
std::vector<std::uint32_t> propertyValues32(PropertyBytes value);

// A text property (_NET_WM_NAME, WM_NAME): up to the first NUL, which some clients end it with;
// ill-formed UTF-8 becomes U+FFFD.
std::string decodeText(PropertyBytes value);

// WM_CLASS: the instance and class names, two NUL-terminated strings (a missing class name is
// empty), each valid UTF-8.
struct WindowClass {
    std::string instance;
    std::string className;
    friend bool operator==(const WindowClass&, const WindowClass&) = default;
};
WindowClass decodeWindowClass(PropertyBytes value);

// WM_NORMAL_HINTS (WM_SIZE_HINTS, 18 values): the sizes whose flags are set. Too short a
// property gives no hints.
SizeHints decodeSizeHints(PropertyBytes value);

// _NET_WM_PID: a process number other than 0 that fits a pid; none otherwise.
std::optional<std::int32_t> decodePid(PropertyBytes value);

// _NET_WORKAREA: the area of that desktop (four values per desktop); the first desktop's when
// the list does not reach that far, none when it holds no whole area.
std::optional<Rect> decodeWorkArea(PropertyBytes value, std::size_t desktop);

// A panel's reservation: _NET_WM_STRUT_PARTIAL (12 values) when it has them all, else the
// plain _NET_WM_STRUT (4 values) along the whole edges of a root window of that size; none
// when neither is whole.
std::optional<Strut> decodeStrut(PropertyBytes partial, PropertyBytes plain, Size root);

} // namespace platform::host

} // namespace corvane
