#pragma once

#include "platform/DesktopWindows.h"
#include "platform/host/gnome/GnomeShellBus.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace corvane {

namespace platform::host {

// Other programs' windows on GNOME, through Corvane's GNOME Shell extension (GNOME gives programs
// no view of other windows). The window list and the monitors are asked for when the shell says
// they changed, and kept; the focus is taken at once from the shell's focus signal. The shell's
// word is checked like any other input: a bounded number of windows, texts made valid UTF-8 and
// cut to a bounded length, frames within bounds (else none), a window's number mapped to one of
// this route's own. Main thread.
class GnomeShellWindows final : public DesktopWindows {
public:
    // At most this many windows and monitors are taken from one answer.
    static constexpr std::size_t maximumWindows = 1024;
    static constexpr std::size_t maximumOutputs = 64;
    // Texts are cut after this many bytes (at a character's start).
    static constexpr std::size_t maximumText = 1024;

    explicit GnomeShellWindows(std::shared_ptr<GnomeShellBus> bus);
    ~GnomeShellWindows() override;
    GnomeShellWindows(const GnomeShellWindows&) = delete;
    GnomeShellWindows& operator=(const GnomeShellWindows&) = delete;

    std::string name() const override { return "GNOME Shell"; }
    std::uint32_t abilities() const override;
    // Until the shell has answered once (or the bus has said there is none), the route counts as
    // answering: the program asks the user to turn the extension on only once it knows.
    bool available() override { return available_ || !settled(); }
    std::string unavailableReason() override;

    std::vector<DesktopWindow> windows() override { return windows_; }
    std::vector<DesktopOutput> outputs() override { return outputs_; }
    Subscription observeChanges(std::function<void()> observer) override;

    bool setFrame(std::uint32_t id, Rect frame) override;
    bool setMinimized(std::uint32_t id, bool minimized) override;
    bool setFullScreen(std::uint32_t id, bool fullScreen) override;
    bool activate(std::uint32_t id) override;
    bool raise(std::uint32_t id) override;
    bool close(std::uint32_t id) override;

private:
    struct Observers;

    void refreshWindows();
    void refreshOutputs();
    void takeWindows(sd_bus_message* reply);
    void takeOutputs(sd_bus_message* reply);
    // Names the monitors by their connectors ("eDP-1"), as the screens port names them, from
    // mutter's display configuration.
    void nameOutputs();
    void takeOutputNames(sd_bus_message* reply);
    // Each window's output by its monitor's name.
    void nameWindowsOutputs(std::vector<DesktopWindow>& windows) const;
    void focusIs(std::uint64_t shellId);
    void answered(const Result<sd_bus_message*>& reply);
    void ownerChanged();
    void changed();
    // Whether the bus cannot be reached, or said who owns the shell's name and, when a shell does,
    // the shell answered.
    bool settled() const;
    // The shell's number of one of this route's windows.
    std::optional<std::uint64_t> shellId(std::uint32_t id) const;
    bool request(std::uint32_t id, const char* member, const std::function<int(sd_bus_message*)>& more);

    std::shared_ptr<GnomeShellBus> bus_;
    Subscription signals_;
    Subscription owner_;
    bool available_ = false;
    // Whether this shell answered a question yet (or failed to).
    bool heard_ = false;
    // Why the session bus cannot be reached at all.
    std::string problem_;
    std::vector<DesktopWindow> windows_;
    std::vector<DesktopOutput> outputs_;
    // The monitor of each window of windows_, by the shell's index.
    std::vector<std::int32_t> monitors_;
    // The connectors by their monitors' positions.
    std::map<std::pair<std::int32_t, std::int32_t>, std::string> connectors_;
    // The shell's window numbers and this route's, both ways.
    std::map<std::uint64_t, std::uint32_t> ids_;
    std::uint32_t nextId_ = 1;
    // One of the shell's lists: asked once at a time, and again once answered when news came
    // meanwhile.
    struct Question {
        const char* member;
        void (GnomeShellWindows::*take)(sd_bus_message* reply);
        bool asked = false;
        bool again = false;
    };
    void ask(Question& question);
    Question windowsQuestion_{"GetWindows", &GnomeShellWindows::takeWindows};
    Question outputsQuestion_{"GetMonitors", &GnomeShellWindows::takeOutputs};
    std::shared_ptr<Observers> observers_;
    // Ends with this route: answers still on their way find nothing to update.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace platform::host

} // namespace corvane
