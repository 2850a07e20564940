/*
 * Sends synthetic keys, buttons, pointer moves and scrolls to KWin as requests on its fake-input
 * interface. Opening comes first: it checks the connection and the offered version, binds the
 * interface, introduces the program and registers for the loss of the connection. Until that
 * succeeds, and after the connection ends, event calls do nothing and return no error. Requests
 * queue on the shared connection, and flush() pushes them out.
 */
#include "platform/host/wayland/KWinFakeInput.h"

#include "platform/host/wayland/WaylandConnection.h"

#include "fake-input-client-protocol.h"

#include <wayland-client.h>

#include <algorithm>

namespace corvane {

namespace platform::host {

namespace {

constexpr std::uint32_t keysSince = 4;
constexpr std::uint32_t absoluteMotionSince = 3;
// What a wheel click scrolls in Wayland's axis units, as libinput reports one.
constexpr double axisPerStep = 15.0;

} // namespace

KWinFakeInput::KWinFakeInput(std::shared_ptr<WaylandConnection> connection) : connection_(std::move(connection)) {}

// The flag drops first, so a loss noticed while the last requests are flushed is not reported
// through a route that is going away.
KWinFakeInput::~KWinFakeInput() {
    *alive_ = false;
    if (fakeInput_) org_kde_kwin_fake_input_destroy(fakeInput_);
    if (connection_) connection_->flush();
}

Status KWinFakeInput::open(Fail fail) {
    fail_ = std::move(fail);
    if (!connection_ || !connection_->isConnected()) return Error{"the Wayland compositor cannot be reached"};
    const auto offered = connection_->offered(interfaceName);
    if (!offered) {
        return Error{std::string("KWin does not offer ") + interfaceName +
                     " to this program (its desktop entry must name it in X-KDE-Wayland-Interfaces and start it by "
                     "its full path)"};
    }
    // Binding above the offered version is a protocol error that ends the connection, so an offer
    // of 3 has to stop here.
    if (*offered < keysSince) {
        return Error{std::string("KWin's ") + interfaceName + " is version " + std::to_string(*offered) +
                     ", which cannot post keys (version 4 can)"};
    }
    fakeInput_ = static_cast<org_kde_kwin_fake_input*>(
        connection_->bind(&org_kde_kwin_fake_input_interface, keysSince));
    if (!fakeInput_) return Error{std::string("KWin's ") + interfaceName + " cannot be bound"};
    version_ = std::min(*offered, keysSince);
    org_kde_kwin_fake_input_authenticate(fakeInput_, "Corvane",
                                         "Trackpad gestures post the keys, clicks and scrolls assigned to them");
    // The handler reads fail_ only after the flag shows the route alive, because `this` dangles
    // once the route is gone.
    connection_->onLost([alive = std::weak_ptr<bool>(alive_), this] {
        if (auto living = alive.lock(); living && *living && fail_)
            fail_("the Wayland compositor closed the connection");
    });
    connection_->flush();
    return Ok{};
}

// fakeInput_ is set only after open() found a connection, so the left test also guards against a
// null connection.
bool KWinFakeInput::usable() const { return fakeInput_ && connection_->isConnected(); }

void KWinFakeInput::key(std::uint16_t code, bool down) {
    if (usable()) org_kde_kwin_fake_input_keyboard_key(fakeInput_, code, down ? 1 : 0);
}

void KWinFakeInput::button(std::uint16_t code, bool down) {
    if (usable()) org_kde_kwin_fake_input_button(fakeInput_, code, down ? 1 : 0);
}

void KWinFakeInput::moveTo(Point location) {
    if (!usable() || version_ < absoluteMotionSince) return;
    org_kde_kwin_fake_input_pointer_motion_absolute(fakeInput_, wl_fixed_from_double(location.x),
                                                    wl_fixed_from_double(location.y));
}

void KWinFakeInput::scroll(Axis axis, std::int32_t steps) {
    if (!usable()) return;
    const std::uint32_t which = axis == Axis::vertical ? WL_POINTER_AXIS_VERTICAL_SCROLL
                                                       : WL_POINTER_AXIS_HORIZONTAL_SCROLL;
    // Three steps give 45.0 axis units, which Wayland's 24.8 fixed point carries as 11520; the
    // sign passes unchanged.
    org_kde_kwin_fake_input_axis(fakeInput_, which, wl_fixed_from_double(steps * axisPerStep));
}

void KWinFakeInput::flush() {
    if (connection_) connection_->flush();
}

} // namespace platform::host

} // namespace corvane
