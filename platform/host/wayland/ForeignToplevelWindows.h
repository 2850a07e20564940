#pragma once

#include "platform/DesktopWindows.h"
#include "platform/host/wayland/WaylandConnection.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct zwlr_foreign_toplevel_manager_v1;
struct zwlr_foreign_toplevel_handle_v1;

namespace corvane {

namespace platform::host {

// Other programs' windows on a wlroots compositor that lists them to programs through its
// foreign-toplevel protocol (zwlr_foreign_toplevel_manager_v1: Hyprland, labwc, river, wayfire),
// on the program's Wayland connection. The protocol tells each window's app_id, title, outputs
// and whether it is activated, minimised, maximised or full screen, and takes requests to
// activate, minimise, full-screen and close it; it tells no positions, no stacking and no
// processes, so windows have no frame and the list is in focus order. Each application (app_id)
// gets a stand-in process number (DesktopWindow::standInProcesses and up, never confirmed), so
// that the program knows its windows as one application's; a window without app_id is one alone.
//
// A window's news apply together when the compositor says it is done; a window appears once its
// first news are complete and goes when the compositor says it closed. Each gets a number of our
// own, never given to another. Its texts are the client's word: valid UTF-8 of bounded length.
// Main thread; the host's loop reads the connection.
class ForeignToplevelWindows final : public DesktopWindows {
public:
    // The protocol's global.
    static constexpr std::string_view interfaceName = "zwlr_foreign_toplevel_manager_v1";

    // Binds the compositor's window list when the connection offers it, and waits (two seconds at
    // most) for the windows already there. `connection` may be null (no compositor reached): the
    // route then says so.
    explicit ForeignToplevelWindows(std::shared_ptr<WaylandConnection> connection);
    ~ForeignToplevelWindows() override;
    ForeignToplevelWindows(const ForeignToplevelWindows&) = delete;
    ForeignToplevelWindows& operator=(const ForeignToplevelWindows&) = delete;

    std::string name() const override { return "wlroots foreign-toplevel"; }
    std::uint32_t abilities() const override;
    bool available() override;
    std::string unavailableReason() override;

    std::vector<DesktopWindow> windows() override;
    std::vector<DesktopOutput> outputs() override { return {}; }
    Subscription observeChanges(std::function<void()> observer) override;

    bool setFrame(std::uint32_t, Rect) override { return false; }
    bool setMinimized(std::uint32_t id, bool minimized) override;
    bool setFullScreen(std::uint32_t id, bool fullScreen) override;
    bool activate(std::uint32_t id) override;
    // The protocol has no raise of its own.
    bool raise(std::uint32_t id) override { return activate(id); }
    bool close(std::uint32_t id) override;

    // One window's handle and what the compositor said of it, for the protocol's callbacks.
    struct Toplevel;

private:
    Toplevel* find(std::uint32_t id);
    std::int32_t standInProcess(Toplevel& toplevel);
    void changed();
    void closed(Toplevel* toplevel);
    void finished();
    void lost();

    std::shared_ptr<WaylandConnection> connection_;
    zwlr_foreign_toplevel_manager_v1* manager_ = nullptr;
    std::uint32_t version_ = 0;
    // Why the list is not there, once it is known not to be; empty while it is.
    std::string missing_;
    std::vector<std::unique_ptr<Toplevel>> toplevels_;
    std::uint32_t lastId_ = 0;
    // The stand-in process of each app_id, and the last given.
    std::map<std::string, std::int32_t> standIns_;
    std::int32_t lastStandIn_ = DesktopWindow::standInProcesses - 1;
    // Counts activations, so that the windows go in the order they were last activated.
    std::uint64_t activations_ = 0;
    std::map<std::uint64_t, std::function<void()>> observers_;
    std::uint64_t lastObserver_ = 0;
    // Whether this still lives, for the connection's lost handler, which may outlive it.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

    friend struct ForeignToplevelListeners;
};

} // namespace platform::host

} // namespace corvane
