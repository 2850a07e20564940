#pragma once

// The xcb side of XConnection, for the .cpp files under platform/host/x11 only (no header
// outside them includes this, so X's names stay there).

#include "platform/host/x11/X11PropertyDecoding.h"
#include "platform/host/x11/XConnection.h"

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace corvane {

namespace platform::host {

xcb_connection_t* xcbOf(XConnection& connection);
xcb_ewmh_connection_t& ewmhOf(XConnection& connection);

// An xcb reply or error, freed with free().
struct FreeDeleter {
    void operator()(void* pointer) const { std::free(pointer); }
};
template <typename T>
using XcbPointer = std::unique_ptr<T, FreeDeleter>;

// Requests that check their answer: each gives none when the window (or whatever was asked
// about) is gone or the answer is not of the expected form, never throws or stops the program.
namespace xcb {

// A property's raw reply; none on an error or when the property is missing.
XcbPointer<xcb_get_property_reply_t> property(XConnection& connection, std::uint32_t window, std::uint32_t property,
                                              std::uint32_t type, std::uint32_t longLength = 1024);
// The same in two halves, so that many can be asked for before the first answer is read (one
// round trip for all of them).
xcb_get_property_cookie_t askProperty(XConnection& connection, std::uint32_t window, std::uint32_t property,
                                      std::uint32_t type, std::uint32_t longLength = 1024);
XcbPointer<xcb_get_property_reply_t> propertyReply(XConnection& connection, xcb_get_property_cookie_t cookie);
std::optional<std::uint32_t> cardinal(XConnection& connection, std::uint32_t window, std::uint32_t property);
std::optional<std::uint32_t> windowProperty(XConnection& connection, std::uint32_t window, std::uint32_t property);
std::optional<std::vector<std::uint32_t>> windows(XConnection& connection, std::uint32_t window,
                                                  std::uint32_t property);
std::optional<std::vector<std::uint32_t>> atoms(XConnection& connection, std::uint32_t window, std::uint32_t property);
// The atoms of a property asked for with askProperty(…, XCB_ATOM_ATOM).
std::optional<std::vector<std::uint32_t>> atoms(XConnection& connection, xcb_get_property_cookie_t cookie);
// A UTF8_STRING (or STRING) property, as valid UTF-8 up to its first NUL.
std::optional<std::string> text(XConnection& connection, std::uint32_t window, std::uint32_t property);
// WM_CLASS: its instance and class names; none when it has neither.
std::optional<WindowClass> windowClass(XConnection& connection, std::uint32_t window);
// A property reply's value, for the decoders.
inline PropertyBytes valueOf(const xcb_get_property_reply_t& reply) {
    auto* mutableReply = const_cast<xcb_get_property_reply_t*>(&reply);
    return {static_cast<const std::uint8_t*>(xcb_get_property_value(mutableReply)),
            static_cast<std::size_t>(std::max(0, xcb_get_property_value_length(mutableReply)))};
}
// The window's top-level ancestor, the child of the root that holds it (the window manager's
// frame, or the window itself); none when it is gone, is the root, or nests implausibly deep.
std::optional<std::uint32_t> topLevel(XConnection& connection, std::uint32_t window);
// Sends a client message to the root window as window managers expect (substructure redirect
// and notify), with up to five 32-bit data words.
void rootMessage(XConnection& connection, std::uint32_t window, std::uint32_t type,
                 const std::vector<std::uint32_t>& data);

} // namespace xcb

} // namespace platform::host

} // namespace corvane
