#pragma once

#include "platform/host/wayland/InputRoute.h"

#include <memory>
#include <optional>
#include <string>

namespace corvane {

namespace platform::host {

// KDE Plasma's route: KWin's fake-input interface (org_kde_kwin_fake_input) on a Wayland
// connection of its own. KWin offers that interface only to programs whose desktop entry names it
// (X-KDE-Wayland-Interfaces=org_kde_kwin_fake_input); without it the interface is not there and
// opening says so. Keys need version 4 of the interface (Plasma 5.24 and later).
class KWinFakeInput final : public InputRoute {
public:
    // The display's socket name; by default $WAYLAND_DISPLAY.
    explicit KWinFakeInput(std::optional<std::string> display = std::nullopt);
    ~KWinFakeInput() override;
    KWinFakeInput(const KWinFakeInput&) = delete;
    KWinFakeInput& operator=(const KWinFakeInput&) = delete;

    // The interface's name, as desktop entries and compositors' lists of globals name it.
    static constexpr const char* interfaceName = "org_kde_kwin_fake_input";

    std::string name() const override { return "KWin fake input"; }
    Status open(Fail fail) override;
    void key(std::uint16_t code, bool down) override;
    void button(std::uint16_t code, bool down) override;
    void moveTo(Point location) override;
    void scroll(Axis axis, std::int32_t steps) override;
    void flush() override;

private:
    struct Connection;

    std::optional<std::string> displayName_;
    std::unique_ptr<Connection> connection_;
    Fail fail_;
};

} // namespace platform::host

} // namespace corvane
