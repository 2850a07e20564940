/*
 * Flattens the desktop's layout tree into a list of windows and a list of outputs. Walker goes
 * down the tree, most recently focused children first, while a Context carries what the nodes
 * above have settled: output, workspace, dock, floating. decodeLayout() then finds the workspace
 * each output shows, takes its rectangle as the usable area, and moves the focused window to the
 * front. The small readers at the top turn a missing or wrongly typed field into an empty text or
 * no value, so the code that uses them needs no tests of its own.
 */
#include "platform/host/i3/I3Tree.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <optional>

namespace corvane {

namespace platform::host {

namespace {

using nlohmann::json;

// Layout coordinates are pixels of a few screens; anything past this is no real geometry.
constexpr double coordinateLimit = 1 << 24;

// A number written as text, a boolean and null all give none, as does a value that is not finite.
std::optional<double> number(const json& object, const char* key) {
    if (!object.is_object()) return std::nullopt;
    const auto found = object.find(key);
    if (found == object.end() || !found->is_number()) return std::nullopt;
    const double value = found->get<double>();
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

// Missing, null and empty all read as "", which window() relies on when it falls back from app_id
// to the X11 class.
std::string text(const json& object, const char* key) {
    if (!object.is_object()) return "";
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? found->get<std::string>() : "";
}

// A whole number that is not negative (ids, X window numbers).
std::optional<std::uint64_t> whole(const json& value) {
    // The parser stores whole numbers from zero up as unsigned; the signed case is for values that
    // were built in code. A fraction such as 1.0 gives none.
    if (value.is_number_unsigned()) return value.get<std::uint64_t>();
    if (value.is_number_integer() && value.get<std::int64_t>() >= 0) return value.get<std::uint64_t>();
    return std::nullopt;
}

std::optional<std::uint64_t> identifier(const json& object, const char* key) {
    if (!object.is_object()) return std::nullopt;
    const auto found = object.find(key);
    return found == object.end() ? std::nullopt : whole(*found);
}

// All four numbers or nothing. The origin may be negative, as for a screen left of or above the
// first, and a size may be zero, but not negative. The limit of 16777216 applies to each number,
// its sign aside.
std::optional<Rect> rectangle(const json& object, const char* key) {
    if (!object.is_object()) return std::nullopt;
    const auto found = object.find(key);
    if (found == object.end()) return std::nullopt;
    const auto x = number(*found, "x");
    const auto y = number(*found, "y");
    const auto width = number(*found, "width");
    const auto height = number(*found, "height");
    if (!x || !y || !width || !height) return std::nullopt;
    for (double value : {*x, *y, *width, *height}) {
        if (std::abs(value) > coordinateLimit) return std::nullopt;
    }
    if (*width < 0 || *height < 0) return std::nullopt;
    return Rect(*x, *y, *width, *height);
}

// The empty array is static so that a reference can be returned in every case and callers can loop
// without a test. inFocusOrder() keeps pointers to the elements, so this must not return a copy.
const json& children(const json& node, const char* key) {
    static const json none = json::array();
    if (!node.is_object()) return none;
    const auto found = node.find(key);
    return found != node.end() && found->is_array() ? *found : none;
}

// Window types that are no application's own window.
bool normalType(const std::string& type) {
    // A node that has no window_type gives the empty text and counts as normal.
    return type.empty() || type == "normal" || type == "dialog" || type == "unknown" || type == "utility";
}

// The two flags are set on the way down and not cleared again, so a window nested inside a
// floating container counts as floating as well.
struct Context {
    std::string output;
    std::string workspace;
    bool dock = false;
    bool floating = false;
};

// Gathers its results in the public members, which decodeLayout() reads and moves out after the
// walk. A node that is a window itself is listed before the windows below it.
class Walker {
public:
    void walk(const json& node, Context context, int depth) {
        // The tree is a few levels deep; a deeper one is not the desktop's.
        if (depth > 64 || !node.is_object()) return;
        const std::string type = text(node, "type");
        if (type == "output") {
            // i3's own "__i3" output holds the scratchpad, which no screen shows.
            context.output = text(node, "name");
            // The emptied name keeps this output out of the list; windows below it are still
            // walked and are reported with no output.
            if (context.output.starts_with("__")) context.output.clear();
            if (auto rect = rectangle(node, "rect"); rect && !context.output.empty()) {
                // The whole frame is only the starting value of `usable`; decodeLayout() replaces
                // it once the shown workspace is known.
                outputs.push_back({.name = context.output, .frame = *rect, .usable = *rect});
            }
        } else if (type == "workspace") {
            context.workspace = text(node, "name");
            if (auto rect = rectangle(node, "rect")) workspaceRects[context.workspace] = *rect;
            // The walk goes by focus: the first workspace met on an output is the one it shows.
            firstWorkspaces.emplace(context.output, context.workspace);
        } else if (type == "dockarea") {
            context.dock = true;
        } else if (type == "floating_con") {
            context.floating = true;
        }
        if (isWindow(node, type)) windows.push_back(window(node, type, context));
        // The context is passed by value, so what one child sets in it does not reach the next.
        for (const json* child : inFocusOrder(node)) walk(*child, context, depth + 1);
    }

    std::vector<I3TreeWindow> windows;
    std::vector<DesktopOutput> outputs;
    std::map<std::string, Rect> workspaceRects;
    std::map<std::string, std::string> firstWorkspaces;

private:
    // Containers that only split the space are of type "con" too, so the type is not enough: a
    // window also has a process, an app_id or an X window number.
    static bool isWindow(const json& node, const std::string& type) {
        if (type != "con" && type != "floating_con") return false;
        if (number(node, "pid").value_or(0) > 0) return true;
        if (!text(node, "app_id").empty()) return true;
        return identifier(node, "window").value_or(0) != 0;
    }

    // A node's children, the most recently focused first (as its focus list names them), then
    // any it does not name.
    static std::vector<const json*> inFocusOrder(const json& node) {
        std::vector<const json*> all;
        for (const char* key : {"nodes", "floating_nodes"}) {
            for (const auto& child : children(node, key)) all.push_back(&child);
        }
        // A child's rank is its place in the focus list; emplace keeps the first place when an id
        // comes twice.
        std::map<std::uint64_t, std::size_t> rank;
        const auto& focus = children(node, "focus");
        for (std::size_t index = 0; index < focus.size(); ++index) {
            if (auto id = whole(focus[index])) rank.emplace(*id, index);
        }
        auto rankOf = [&rank](const json* child) {
            const auto id = identifier(*child, "id");
            const auto found = id ? rank.find(*id) : rank.end();
            return found == rank.end() ? std::numeric_limits<std::size_t>::max() : found->second;
        };
        // Children 10, 11 and 12 with the focus list [12, 10] get the ranks 1, the maximum and 0,
        // and come out as 12, 10, 11. The stable sort leaves unnamed children in layout order,
        // tiled before floating.
        std::stable_sort(all.begin(), all.end(),
                         [&](const json* left, const json* right) { return rankOf(left) < rankOf(right); });
        return all;
    }

    static I3TreeWindow window(const json& node, const std::string& type, const Context& context) {
        I3TreeWindow found;
        found.conId = identifier(node, "id").value_or(0);
        // A number too large for 32 bits becomes 4294967295 instead of being cut down to what
        // could be another window's number.
        found.x11Window = static_cast<std::uint32_t>(
            std::min<std::uint64_t>(identifier(node, "window").value_or(0), std::numeric_limits<std::uint32_t>::max()));
        found.workspace = context.workspace;
        auto& window = found.window;
        // The conditional makes a temporary, a copy or null, which the reference keeps alive to
        // the end of the function; text() reads null as empty.
        const auto& properties = node.contains("window_properties") ? node["window_properties"] : json();
        window.appId = text(node, "app_id");
        if (window.appId.empty()) window.appId = text(properties, "class");
        window.instance = text(properties, "instance");
        window.title = text(node, "name");
        // The range is tested before the cast, because converting a double that does not fit the
        // integer is undefined. Outside it, pid and processConfirmed keep their defaults.
        if (const auto pid = number(node, "pid"); pid && *pid > 0 && *pid <= std::numeric_limits<std::int32_t>::max()) {
            window.pid = static_cast<std::int32_t>(*pid);
            // sway reads a Wayland client's process from its connection; an X11 client's is its
            // _NET_WM_PID.
            window.processConfirmed = text(node, "shell") == "xdg_shell";
        }
        window.output = context.output;
        window.focused = node.value("focused", false) == true;
        // A window put away in the scratchpad is on no screen, which is reported as minimized.
        window.minimized = context.workspace == scratchpadWorkspace;
        window.fullScreen = number(node, "fullscreen_mode").value_or(0) != 0;
        const std::string floating = text(node, "floating");
        // Three signs of floating: a floating container above, the node's own type, or a state
        // such as "user_on" or "auto_on". "user_off" does not end in "_on" and leaves the window
        // tiled.
        window.tiled = !(context.floating || type == "floating_con" || floating.ends_with("_on"));
        window.normal = !context.dock && normalType(text(node, "window_type"));
        window.frame = frame(node, window.fullScreen);
        return found;
    }

    // Adds the title bar to the window's rectangle where it lies outside. With y 100, height 500,
    // a title of 20 and content starting at 0, the frame becomes y 80, height 520; with content
    // starting at 20 the bar is already inside and nothing changes. A full-screen window keeps its
    // rectangle.
    static std::optional<Rect> frame(const json& node, bool fullScreen) {
        auto rect = rectangle(node, "rect");
        if (!rect || fullScreen) return rect;
        const auto deco = rectangle(node, "deco_rect");
        const auto content = rectangle(node, "window_rect");
        const double title = deco ? deco->size.height : 0;
        // The title bar lies above the rectangle when the window's content starts at its top.
        if (title > 0 && content && content->origin.y < title) {
            rect->origin.y -= title;
            rect->size.height += title;
        }
        return rect;
    }
};

} // namespace

// `workspaces` may be null or no list; the shown workspaces then come from the walk alone.
I3Layout decodeLayout(const nlohmann::json& tree, const nlohmann::json* workspaces) {
    Walker walker;
    walker.walk(tree, Context{}, 0);
    // The workspace each output shows: as GET_WORKSPACES says; else the one focused last there.
    std::map<std::string, std::string> shown;
    if (workspaces && workspaces->is_array()) {
        for (const auto& workspace : *workspaces) {
            if (workspace.is_object() && workspace.value("visible", false) == true) {
                // emplace keeps the first visible workspace named for an output. The rectangle
                // given here replaces the one from the tree.
                shown.emplace(text(workspace, "output"), text(workspace, "name"));
                if (auto rect = rectangle(workspace, "rect")) walker.workspaceRects[text(workspace, "name")] = *rect;
            }
        }
    }
    for (auto& output : walker.outputs) {
        auto name = shown.find(output.name);
        std::string workspace;
        if (name != shown.end()) {
            workspace = name->second;
        } else if (auto first = walker.firstWorkspaces.find(output.name); first != walker.firstWorkspaces.end()) {
            workspace = first->second;
        }
        // An output of 1920 by 1080 whose workspace starts at y 30 with height 1050 gets that
        // smaller area. Without a known rectangle the full frame stays.
        if (auto rect = walker.workspaceRects.find(workspace); rect != walker.workspaceRects.end()) {
            output.usable = rect->second;
        }
    }
    I3Layout layout{.windows = std::move(walker.windows), .outputs = std::move(walker.outputs)};
    // Stable, so the others keep the order of the walk: A, B, C with B focused becomes B, A, C.
    std::stable_partition(layout.windows.begin(), layout.windows.end(),
                          [](const I3TreeWindow& window) { return window.window.focused; });
    return layout;
}

} // namespace platform::host

} // namespace corvane
