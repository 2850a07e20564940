/*
 * Asks the server for the pointer's position and buttons afresh at each call, keeping nothing
 * between calls. The X11Screens object is held by reference, so it must outlive this one.
 */
#include "platform/host/x11/X11Pointer.h"

#include "platform/host/x11/XcbAccess.h"

namespace corvane {

namespace platform::host {

X11Pointer::X11Pointer(std::shared_ptr<XConnection> connection, X11Screens& screens)
    : connection_(std::move(connection)), screens_(screens) {}

namespace {

XcbPointer<xcb_query_pointer_reply_t> query(XConnection& connection) {
    xcb_connection_t* c = xcbOf(connection);
    return XcbPointer<xcb_query_pointer_reply_t>(
        xcb_query_pointer_reply(c, xcb_query_pointer(c, connection.root()), nullptr));
}

} // namespace

Point X11Pointer::location() {
    auto reply = query(*connection_);
    if (!reply) return Point{};
    // The server answers in root pixels, so the position becomes points before toScreen.
    Point points = screens_.toPoints(Point{static_cast<double>(reply->root_x), static_cast<double>(reply->root_y)});
    return screens_.toScreen(points);
}

std::uint32_t X11Pointer::pressedButtons() {
    auto reply = query(*connection_);
    if (!reply) return 0;
    std::uint32_t buttons = 0;
    if (reply->mask & XCB_BUTTON_MASK_1) buttons |= leftButton;
    // X numbers the right button 3, after the middle one at 2; the wheel's 4 and 5 count as other
    // buttons below.
    if (reply->mask & XCB_BUTTON_MASK_3) buttons |= rightButton;
    if (reply->mask & (XCB_BUTTON_MASK_2 | XCB_BUTTON_MASK_4 | XCB_BUTTON_MASK_5)) buttons |= otherButton;
    return buttons;
}

} // namespace platform::host

} // namespace corvane
