/*
 * Keeps a cached picture of the desktop's windows and outputs and turns requests about a window
 * into IPC commands on its container. Each event, and each answered command, leads to refresh(),
 * which asks for the tree and the workspaces; apply() then replaces the cache and tells the
 * observers if something differs. Queries answer from that cache without asking the desktop, so
 * they show the last completed read. Requests return once the command is sent, and their effect
 * shows only after a later read. Replies arrive later through callbacks, which test a weak copy of
 * alive_ before touching the object.
 */
#include "platform/host/i3/I3Windows.h"

#include "ZadizezIved/Utf8.h"

#include <nlohmann/json.hpp>

#include <unistd.h>

#include <cmath>

namespace corvane {

namespace platform::host {

namespace {

// Whole pixels, as the desktop's commands take them.
std::string pixels(double value) { return std::to_string(static_cast<long long>(std::lround(value))); }

// The commands that give a floating window this frame (title bar and borders included): the size
// first, then the place, so that the place holds whatever the size did.
std::string frameCommands(Rect frame) {
    // Commas, not semicolons, join the parts: i3 and sway keep the [con_id=N] criteria in force
    // across a comma, while a semicolon would drop it and the move would hit the focused window. A
    // frame at (10.4, 20.5) of 800 by 600 gives "resize set 800 600, move absolute position 10
    // 21".
    return "resize set " + pixels(frame.size.width) + " " + pixels(frame.size.height) + ", move absolute position " +
           pixels(frame.origin.x) + " " + pixels(frame.origin.y);
}

} // namespace

// The events are subscribed to before the first read, so a change that falls between the two still
// causes another read.
I3Windows::I3Windows(std::shared_ptr<I3Connection> connection, Say say, X11Process x11Process)
    : connection_(std::move(connection)), say_(std::move(say)), x11Process_(std::move(x11Process)) {
    // sway names itself in its version; i3 does not.
    name_ = "i3";
    std::weak_ptr<bool> alive = alive_;
    connection_->request(i3ipc::getVersion, "", [this, alive](const nlohmann::json* reply) {
        if (alive.expired() || !reply || !reply->is_object()) return;
        const auto variant = reply->find("variant");
        // Until this answer comes, name_ is "i3", and it stays so when the reply has no text under
        // "variant".
        if (variant != reply->end() && variant->is_string()) name_ = printableText(variant->get<std::string>(), 40);
        // The program's own windows (overlays, the settings window) float and take no focus when
        // they appear: sway would tile them and push the user's windows aside for each overlay,
        // and an overlay that took the focus would change the frontmost application it shows
        // (over and over). (i3 on X11 leaves the overlays alone.)
        if (name_ == "sway") {
            // The pid criteria is written into both rules because the semicolon below makes them
            // two separate commands.
            const std::string ours = "[pid=" + std::to_string(::getpid()) + "]";
            connection_->request(i3ipc::runCommand, "for_window " + ours + " floating enable; no_focus " + ours,
                                 [this, alive](const nlohmann::json* answer) {
                                     if (alive.expired()) return;
                                     if (auto refused = I3Connection::commandRefusal(answer)) {
                                         sayOnce("own windows", name_ + ": the program's own windows may be tiled: " +
                                                                    printableText(*refused, 200));
                                     }
                                 });
        }
    });
    events_ = connection_->listen({i3ipc::windowEvent, i3ipc::workspaceEvent, i3ipc::outputEvent},
                                  [this](const nlohmann::json&) { refresh(); });
    refresh();
}

// alive_ is the last member declared and so the first destroyed: every weak copy has expired
// before the other members go, and a late reply returns early.
I3Windows::~I3Windows() = default;

std::string I3Windows::name() const { return name_; }

std::uint32_t I3Windows::abilities() const {
    return Ability::frames | Ability::minimize | Ability::fullScreen | Ability::activate | Ability::raise |
           Ability::close | Ability::workArea;
}

bool I3Windows::available() { return connection_->isConnected(); }

std::string I3Windows::unavailableReason() {
    if (connection_->isConnected()) return "";
    return name_ + ": the IPC connection ended (" + printableText(connection_->problem()) +
           "); windows are out of reach until Corvane starts again in a session of " + name_;
}

std::vector<DesktopWindow> I3Windows::windows() {
    std::vector<DesktopWindow> windows;
    windows.reserve(windows_.size());
    for (const auto& known : windows_) windows.push_back(known.window);
    return windows;
}

std::vector<DesktopOutput> I3Windows::outputs() { return outputs_; }

// The subscription holds a weak copy of alive_, so it may outlive this object; ending it then does
// nothing.
Subscription I3Windows::observeChanges(std::function<void()> observer) {
    const auto token = nextObserver_++;
    observers_.emplace(token, std::move(observer));
    return Subscription([this, token, alive = std::weak_ptr<bool>(alive_)] {
        if (!alive.expired()) observers_.erase(token);
    });
}

// At most one read is under way. Three events during a read all set the same stale_ flag, and a
// single further read follows, begun after the last of them.
void I3Windows::refresh() {
    if (reading_) {
        stale_ = true;
        return;
    }
    reading_ = true;
    stale_ = false;
    // Shared by both callbacks, since the tree has to wait for the workspaces' answer. It stays
    // null when the tree request fails; apply() is then skipped and the earlier windows are kept.
    auto tree = std::make_shared<nlohmann::json>();
    std::weak_ptr<bool> alive = alive_;
    connection_->request(i3ipc::getTree, "", [tree, alive](const nlohmann::json* reply) {
        if (!alive.expired() && reply) *tree = *reply;
    });
    // Replies come in order: the workspaces' answer follows the tree's.
    connection_->request(i3ipc::getWorkspaces, "", [this, tree, alive](const nlohmann::json* reply) {
        if (alive.expired()) return;
        // Cleared before apply() and the check of stale_, or the refresh() below would only mark
        // the read stale again and never start one.
        reading_ = false;
        if (!tree->is_null()) apply(*tree, reply);
        if (stale_) refresh();
    });
}

void I3Windows::apply(const nlohmann::json& tree, const nlohmann::json* workspaces) {
    auto layout = decodeLayout(tree, workspaces);
    const std::int32_t ownProcess = ::getpid();
    std::vector<Known> windows;
    std::map<std::uint64_t, std::uint32_t> ids;
    std::map<std::uint32_t, Process> x11Processes;
    for (auto& found : layout.windows) {
        // A container id of 0 cannot be addressed by a command, and a repeated one would give two
        // entries the same route id; the first, nearer the front, is kept.
        if (found.conId == 0 || ids.contains(found.conId)) continue;
        // Other programs' windows: the program's own (its overlays) are not among them.
        if (found.window.pid == ownProcess && found.window.processConfirmed) continue;
        // A container keeps its route id from read to read. If containers 94 and 97 have ids 1 and
        // 2, and 94 closes while 101 opens, 97 keeps 2 and 101 gets 3; a caller still holding 1
        // does not reach the new window.
        auto id = ids_.find(found.conId);
        found.window.id = id != ids_.end() ? id->second : nextId_++;
        ids.emplace(found.conId, found.window.id);
        if (found.window.pid == 0 && found.x11Window != 0 && x11Process_) {
            // The process of an X11 window is read once and carried over while the window stays in
            // the tree, even if the answer was pid 0. Windows that are gone drop out with the old
            // map.
            auto process = x11Processes_.find(found.x11Window);
            const Process read = process != x11Processes_.end() ? process->second : x11Process_(found.x11Window);
            x11Processes.emplace(found.x11Window, read);
            found.window.pid = read.pid;
            found.window.processConfirmed = read.confirmed && read.pid > 0;
        }
        windows.push_back({found.conId, std::move(found.window)});
    }
    ids_ = std::move(ids);
    x11Processes_ = std::move(x11Processes);
    // Needs the new ids_ from above: a window closed while minimised takes its remembered
    // placement with it.
    std::erase_if(placements_, [this](const auto& entry) { return !ids_.contains(entry.first); });
    // The first read always counts as a change, even an empty one. Windows are compared in order,
    // so a new focus order alone is news too.
    const bool changed = !loaded_ || layout.outputs != outputs_ ||
                         !std::equal(windows.begin(), windows.end(), windows_.begin(), windows_.end(),
                                     [](const Known& a, const Known& b) { return a.window == b.window; });
    loaded_ = true;
    windows_ = std::move(windows);
    outputs_ = std::move(layout.outputs);
    if (!changed) return;
    // A copy: an observer may end its subscription.
    std::vector<std::function<void()>> observers;
    // The new state is already stored here, so an observer that calls windows() or outputs() sees
    // what it is being told about.
    for (const auto& [token, observer] : observers_) observers.push_back(observer);
    for (const auto& observer : observers) observer();
}

// The pointer leads into windows_ and holds only until the next apply().
const I3Windows::Known* I3Windows::find(std::uint32_t id) const {
    for (const auto& known : windows_) {
        if (known.window.id == id) return &known;
    }
    return nullptr;
}

// True means the command was sent, not that the desktop obeyed; a refusal comes later and goes to
// sayOnce(). False means an unknown id or an ended connection.
bool I3Windows::command(std::uint32_t id, const std::string& commands, const std::string& kind) {
    const Known* known = find(id);
    if (!known || !connection_->isConnected()) return false;
    const std::string text = "[con_id=" + std::to_string(known->conId) + "] " + commands;
    connection_->request(i3ipc::runCommand, text,
                         [this, kind, alive = std::weak_ptr<bool>(alive_)](const nlohmann::json* reply) {
                             if (alive.expired()) return;
                             if (auto refused = I3Connection::commandRefusal(reply)) {
                                 sayOnce(kind, name_ + ": a window's " + kind +
                                                   " was refused: " + printableText(*refused, 200));
                             }
                             // Not every change sends news (a floating window's new size does not).
                             refresh();
                         });
    return true;
}

void I3Windows::sayOnce(const std::string& kind, const std::string& line) {
    if (!said_.insert(kind).second) return;
    if (say_) say_(line);
}

// Uses up the remembered placement, so call it only when the commands will be sent. A window put
// in the scratchpad by other means has no placement and is just shown, floating.
std::string I3Windows::restoreCommands(const Known& known) {
    std::string commands = "scratchpad show";
    auto placement = placements_.find(known.conId);
    if (placement == placements_.end()) return commands;
    if (placement->second.tiled) {
        commands += ", floating disable";
    } else if (placement->second.frame) {
        commands += ", " + frameCommands(*placement->second.frame);
    }
    placements_.erase(placement);
    return commands;
}

bool I3Windows::setFrame(std::uint32_t id, Rect frame) {
    // The sizes are tested as !(x >= 1) so that NaN fails as well; rounding a value that is not
    // finite would give no meaningful pixel count.
    if (!std::isfinite(frame.origin.x) || !std::isfinite(frame.origin.y) || !(frame.size.width >= 1) ||
        !(frame.size.height >= 1) || !std::isfinite(frame.size.width) || !std::isfinite(frame.size.height)) {
        return false;
    }
    return command(id, "floating enable, " + frameCommands(frame), "frame");
}

bool I3Windows::setMinimized(std::uint32_t id, bool minimized) {
    const Known* known = find(id);
    if (!known) return false;
    if (!minimized) return known->window.minimized ? command(id, restoreCommands(*known), "restore") : true;
    if (known->window.minimized) return true;
    // Taken before the move, while the last read still tells how the window stood; once in the
    // scratchpad it floats, and whether it was tiled could no longer be read from the tree.
    placements_[known->conId] = Placement{.tiled = known->window.tiled, .frame = known->window.frame};
    return command(id, "move scratchpad", "minimise");
}

bool I3Windows::setFullScreen(std::uint32_t id, bool wanted) {
    return command(id, wanted ? "fullscreen enable" : "fullscreen disable", "full screen");
}

bool I3Windows::activate(std::uint32_t id) {
    const Known* known = find(id);
    if (!known) return false;
    // For a minimised window that was tiled this sends "scratchpad show, floating disable, focus",
    // all on the same container.
    return command(id, known->window.minimized ? restoreCommands(*known) + ", focus" : "focus", "focus");
}

bool I3Windows::raise(std::uint32_t id) { return activate(id); }

// "kill" asks the client to close its window, so the window may stay, for instance behind a
// question about unsaved work.
bool I3Windows::close(std::uint32_t id) { return command(id, "kill", "closing"); }

} // namespace platform::host

} // namespace corvane
