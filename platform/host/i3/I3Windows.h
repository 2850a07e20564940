#pragma once

#include "platform/DesktopWindows.h"
#include "platform/host/i3/I3Connection.h"
#include "platform/host/i3/I3Tree.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

namespace platform::host {

// Other programs' windows on sway, and on i3 under X11, through their IPC (the program's own, which
// sway vouches for, left out): the windows and the
// outputs' usable areas come from the layout tree (GET_TREE, and GET_WORKSPACES for the
// workspace each output shows), read again whenever a window, workspace or output event says
// something changed (one read at a time: news during a read asks for one more after it, however
// much came). Requests are commands on the window's container ([con_id=N] …):
//  - a frame: the window floats (a tiled one leaves the tiling), takes the size, then the place,
//    both with its title bar and borders, as the frame is given;
//  - minimise: to the scratchpad; restoring shows it from there and puts it back as it was
//    (tiled again, or at its floating frame);
//  - full screen, focus, close (kill).
// A command the desktop refuses (its reply says so) is said once per kind of request through
// `say`. On sway the program's own windows float and take no focus when they appear (a tiled
// overlay would push the others aside, a focused one would take the frontmost application's place). The process of an
// X11 window (i3) is what `x11Process` reads of it, when given. Main thread.
class I3Windows final : public DesktopWindows {
public:
    using Say = std::function<void(std::string_view line)>;
    struct Process {
        std::int32_t pid = 0;
        bool confirmed = false;
    };
    using X11Process = std::function<Process(std::uint32_t x11Window)>;

    I3Windows(std::shared_ptr<I3Connection> connection, Say say, X11Process x11Process = {});
    ~I3Windows() override;
    I3Windows(const I3Windows&) = delete;
    I3Windows& operator=(const I3Windows&) = delete;

    std::string name() const override;
    std::uint32_t abilities() const override;
    bool available() override;
    std::string unavailableReason() override;
    std::vector<DesktopWindow> windows() override;
    std::vector<DesktopOutput> outputs() override;
    Subscription observeChanges(std::function<void()> observer) override;
    bool setFrame(std::uint32_t id, Rect frame) override;
    bool setMinimized(std::uint32_t id, bool minimized) override;
    bool setFullScreen(std::uint32_t id, bool fullScreen) override;
    bool activate(std::uint32_t id) override;
    bool raise(std::uint32_t id) override;
    bool close(std::uint32_t id) override;

    // Whether the layout has been read at least once.
    bool loaded() const { return loaded_; }

private:
    struct Known {
        std::uint64_t conId = 0;
        DesktopWindow window;
    };
    // Where a window minimised through this route goes back to.
    struct Placement {
        bool tiled = true;
        std::optional<Rect> frame;
    };

    void refresh();
    void apply(const nlohmann::json& tree, const nlohmann::json* workspaces);
    const Known* find(std::uint32_t id) const;
    bool command(std::uint32_t id, const std::string& commands, const std::string& kind);
    std::string restoreCommands(const Known& known);
    void sayOnce(const std::string& kind, const std::string& line);

    std::shared_ptr<I3Connection> connection_;
    Say say_;
    X11Process x11Process_;
    std::string name_;
    bool loaded_ = false;
    bool reading_ = false;
    bool stale_ = false;
    std::vector<Known> windows_;
    std::vector<DesktopOutput> outputs_;
    std::map<std::uint64_t, std::uint32_t> ids_;
    std::uint32_t nextId_ = 1;
    std::map<std::uint32_t, Process> x11Processes_;
    std::map<std::uint64_t, Placement> placements_;
    std::set<std::string> said_;
    std::map<std::uint64_t, std::function<void()>> observers_;
    std::uint64_t nextObserver_ = 1;
    Subscription events_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace platform::host

} // namespace corvane
