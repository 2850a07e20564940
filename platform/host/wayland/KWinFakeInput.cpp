#include "platform/host/wayland/KWinFakeInput.h"

#include "fake-input-client-protocol.h"

#include <wayland-client.h>

#include <poll.h>
#include <algorithm>
#include <cerrno>
#include <cstring>

namespace corvane {

namespace platform::host {

namespace {

constexpr std::uint32_t keysSince = 4;
constexpr std::uint32_t absoluteMotionSince = 3;
// What a wheel click scrolls in Wayland's axis units, as libinput reports one.
constexpr double axisPerStep = 15.0;

} // namespace

struct KWinFakeInput::Connection {
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    org_kde_kwin_fake_input* fakeInput = nullptr;
    std::uint32_t name = 0;
    std::uint32_t version = 0;
    bool broken = false;

    ~Connection() {
        if (fakeInput) org_kde_kwin_fake_input_destroy(fakeInput);
        if (registry) wl_registry_destroy(registry);
        if (display) {
            wl_display_flush(display);
            wl_display_disconnect(display);
        }
    }

    static void global(void* data, wl_registry*, std::uint32_t name, const char* interface, std::uint32_t version) {
        auto* connection = static_cast<Connection*>(data);
        if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) != 0) return;
        connection->name = name;
        connection->version = version;
    }
    static void globalRemove(void* data, wl_registry*, std::uint32_t name) {
        auto* connection = static_cast<Connection*>(data);
        if (name == connection->name) connection->name = 0;
    }
    static constexpr wl_registry_listener registryListener{.global = global, .global_remove = globalRemove};

    // Reads what the compositor sent without waiting, so that its queue to us never fills up.
    void readWithoutWaiting() {
        while (wl_display_prepare_read(display) != 0) wl_display_dispatch_pending(display);
        pollfd descriptor{.fd = wl_display_get_fd(display), .events = POLLIN, .revents = 0};
        if (::poll(&descriptor, 1, 0) > 0) {
            wl_display_read_events(display);
        } else {
            wl_display_cancel_read(display);
        }
        wl_display_dispatch_pending(display);
    }
};

KWinFakeInput::KWinFakeInput(std::optional<std::string> display) : displayName_(std::move(display)) {}

KWinFakeInput::~KWinFakeInput() = default;

Status KWinFakeInput::open(Fail fail) {
    fail_ = std::move(fail);
    auto connection = std::make_unique<Connection>();
    connection->display = wl_display_connect(displayName_ ? displayName_->c_str() : nullptr);
    if (!connection->display) return Error{"the Wayland display cannot be reached"};
    connection->registry = wl_display_get_registry(connection->display);
    wl_registry_add_listener(connection->registry, &Connection::registryListener, connection.get());
    if (wl_display_roundtrip(connection->display) < 0) return Error{"the Wayland display closed the connection"};
    if (connection->name == 0) {
        return Error{std::string("KWin does not offer ") + interfaceName +
                     " to this program (its desktop entry must name it in X-KDE-Wayland-Interfaces)"};
    }
    if (connection->version < keysSince) {
        return Error{std::string("KWin's ") + interfaceName + " is version " + std::to_string(connection->version) +
                     ", which cannot post keys (version 4 can)"};
    }
    connection->fakeInput = static_cast<org_kde_kwin_fake_input*>(
        wl_registry_bind(connection->registry, connection->name, &org_kde_kwin_fake_input_interface,
                         std::min(connection->version, keysSince)));
    org_kde_kwin_fake_input_authenticate(connection->fakeInput, "Corvane",
                                         "Trackpad gestures post the keys, clicks and scrolls assigned to them");
    if (wl_display_roundtrip(connection->display) < 0) return Error{"the Wayland display closed the connection"};
    connection_ = std::move(connection);
    return Ok{};
}

void KWinFakeInput::key(std::uint16_t code, bool down) {
    if (!connection_ || connection_->broken) return;
    org_kde_kwin_fake_input_keyboard_key(connection_->fakeInput, code, down ? 1 : 0);
}

void KWinFakeInput::button(std::uint16_t code, bool down) {
    if (!connection_ || connection_->broken) return;
    org_kde_kwin_fake_input_button(connection_->fakeInput, code, down ? 1 : 0);
}

void KWinFakeInput::moveTo(Point location) {
    if (!connection_ || connection_->broken) return;
    if (connection_->version < absoluteMotionSince) return;
    org_kde_kwin_fake_input_pointer_motion_absolute(connection_->fakeInput, wl_fixed_from_double(location.x),
                                                    wl_fixed_from_double(location.y));
}

void KWinFakeInput::scroll(Axis axis, std::int32_t steps) {
    if (!connection_ || connection_->broken) return;
    const std::uint32_t which = axis == Axis::vertical ? WL_POINTER_AXIS_VERTICAL_SCROLL
                                                       : WL_POINTER_AXIS_HORIZONTAL_SCROLL;
    org_kde_kwin_fake_input_axis(connection_->fakeInput, which, wl_fixed_from_double(steps * axisPerStep));
}

void KWinFakeInput::flush() {
    if (!connection_ || connection_->broken) return;
    connection_->readWithoutWaiting();
    const bool sent = wl_display_flush(connection_->display) >= 0 || errno == EAGAIN;
    if (sent && wl_display_get_error(connection_->display) == 0) return;
    connection_->broken = true;
    if (fail_) fail_("the Wayland display closed the connection");
}

} // namespace platform::host

} // namespace corvane
