#pragma once

#include "platform/DesktopWindows.h"
#include "platform/Scheduler.h"
#include "platform/host/dbus/AsyncBus.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

namespace platform::host {

// Other programs' windows on KDE Plasma (KWin, 5 or 6), where Wayland gives a program no view of
// them: a KWin script of ours (resources/kwin/corvane-windows.js), which KWin loads on our request,
// reports the windows, the focus and the outputs' usable areas to an object we serve on the
// session bus, and takes our requests as the answer to the one call it keeps waiting on us
// (Next), which we answer as soon as there is a request, else after a while with none. Only KWin's
// connection (the owner of org.kde.KWin) is heard; anyone else's call is refused. What the script
// says is its word, bounded and checked like any client's: sizes, numbers and texts. Main thread.
class KWinWindows final : public DesktopWindows {
public:
    static constexpr const char* busName = "local.quillmont.Corvane.KWin";
    static constexpr const char* objectPath = "/local/quillmont/Corvane/KWin";
    static constexpr const char* interfaceName = "local.quillmont.Corvane.KWin";
    static constexpr const char* pluginName = "corvane-windows";

    struct Options {
        // The script file KWin loads (it reads it itself).
        std::filesystem::path script;
        // How long the script's waiting call is kept before it is answered with no requests (KWin
        // gives up on a call after 25 s).
        double idleAnswerSeconds = 20;
        // How long each of our calls to KWin may take.
        double callTimeoutSeconds = 5;
    };
    // Loads the script on the session bus `bus` at once; `log` gets one line when it cannot.
    KWinWindows(std::shared_ptr<AsyncBus> bus, Scheduler& scheduler, Options options,
                std::function<void(std::string_view)> log = nullptr);
    // Unloads the script.
    ~KWinWindows() override;
    KWinWindows(const KWinWindows&) = delete;
    KWinWindows& operator=(const KWinWindows&) = delete;

    std::string name() const override { return "KWin"; }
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

    // Asks the script for the whole list again (it answers with a report).
    void refresh();
    // How many of the script's waiting calls were answered so far.
    std::size_t answeredCalls() const { return answeredCalls_; }

    // Limits on what the script may tell.
    static constexpr std::size_t maximumReportBytes = 1u << 20;
    static constexpr std::size_t maximumWindows = 1024;
    static constexpr std::size_t maximumOutputs = 64;
    static constexpr std::size_t maximumTextBytes = 1024;
    // Requests waiting for the script's next call; more are refused.
    static constexpr std::size_t maximumQueuedRequests = 256;

    // Takes one report of the script's (its JSON text); whether it was well-formed. Public for
    // the tests of what a report may hold.
    bool takeReport(std::string_view text);

private:
    struct Known {
        DesktopWindow window;
        std::string handle;
        double stackingOrder = 0;
    };

    void start();
    void loadScript();
    void runScript(std::int32_t scriptId, bool kwin6Path);
    void served(const AsyncBus::IncomingCall& call);
    void answerWaiting();
    bool request(std::uint32_t id, std::string op, std::string extra);
    void changed();
    void fail(std::string why);

    std::shared_ptr<AsyncBus> bus_;
    Scheduler& scheduler_;
    Options options_;
    std::function<void(std::string_view)> log_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

    std::optional<std::uint64_t> served_;
    std::string kwinOwner_;
    bool nameOwned_ = false;
    bool scriptLoaded_ = false;
    bool reported_ = false;
    std::string problem_ = "The KWin script is starting.";

    std::map<std::string, std::uint32_t> ids_;
    std::map<std::uint32_t, Known> windows_;
    std::string activeHandle_;
    std::vector<DesktopOutput> outputs_;
    std::uint32_t nextId_ = 1;

    std::vector<std::string> queued_;
    std::optional<AsyncBus::IncomingCall> waiting_;
    WorkItem idleAnswer_;
    std::size_t answeredCalls_ = 0;

    std::map<std::uint64_t, std::function<void()>> observers_;
    std::uint64_t nextObserver_ = 1;
};

} // namespace platform::host

} // namespace corvane
