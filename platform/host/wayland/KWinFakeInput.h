#pragma once

#include "platform/host/wayland/InputRoute.h"

#include <memory>

struct org_kde_kwin_fake_input;

namespace corvane {

namespace platform::host {

class WaylandConnection;

// KDE Plasma's route: KWin's fake-input interface (org_kde_kwin_fake_input), on the program's
// Wayland connection. KWin offers that interface only to programs whose desktop entry names it
// (X-KDE-Wayland-Interfaces=org_kde_kwin_fake_input) and starts them by their full path; without
// it the interface is not there and opening says so. Keys need version 4 of the interface (Plasma
// 5.24 and later). Keys go by the kernel's codes, as typed on the user's keyboard layout.
class KWinFakeInput final : public InputRoute {
public:
    // `connection` may be null (no compositor reached): opening then says so.
    explicit KWinFakeInput(std::shared_ptr<WaylandConnection> connection);
    ~KWinFakeInput() override;
    KWinFakeInput(const KWinFakeInput&) = delete;
    KWinFakeInput& operator=(const KWinFakeInput&) = delete;

    // The interface's name, as desktop entries and the compositor's globals name it.
    static constexpr const char* interfaceName = "org_kde_kwin_fake_input";

    std::string name() const override { return "KWin fake input"; }
    Status open(Fail fail) override;
    void key(std::uint16_t code, bool down) override;
    void button(std::uint16_t code, bool down) override;
    void moveTo(Point location) override;
    void scroll(Axis axis, std::int32_t steps) override;
    void flush() override;

private:
    bool usable() const;

    std::shared_ptr<WaylandConnection> connection_;
    org_kde_kwin_fake_input* fakeInput_ = nullptr;
    std::uint32_t version_ = 0;
    // Whether this route still lives, for the connection's lost handler, which may outlive it.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    Fail fail_;
};

} // namespace platform::host

} // namespace corvane
