/*
 * Feeds hand-built layout trees, message bytes and configuration text to the i3 and sway support
 * and checks what is decoded, with no desktop running. Small builders make the JSON nodes, and two
 * full trees made from them differ mainly in where the title bar lies and in how floating windows
 * and processes are told. The layout tests decode a tree with or without a workspaces answer;
 * windows are expected in the order of the containers' focus lists, not in tree order. The message
 * tests cover framing across split and bad input, and the binding tests bring written combinations
 * to one comparable form.
 */
#include "platform/host/i3/I3Bindings.h"
#include "platform/host/i3/I3Messages.h"
#include "platform/host/i3/I3Tree.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <set>
#include <string>
#include <vector>

namespace corvane {

namespace {

using nlohmann::json;
using platform::DesktopOutput;
using platform::DesktopWindow;
using platform::host::decodeLayout;
namespace i3ipc = platform::host::i3ipc;

json box(int x, int y, int width, int height) { return {{"x", x}, {"y", y}, {"width", width}, {"height", height}}; }

// A window's container as both desktops write it (the members that matter here).
json layoutCon(std::uint64_t id, const std::string& type, json rect, json deco, json content) {
    return {{"id", id},
            {"type", type},
            {"rect", std::move(rect)},
            {"deco_rect", std::move(deco)},
            {"window_rect", std::move(content)},
            {"focused", false},
            {"fullscreen_mode", 0},
            {"nodes", json::array()},
            {"floating_nodes", json::array()},
            {"focus", json::array()}};
}

// Adds what i3 knows of an X client: its window number, class and instance, but no pid. The window
// starts as a normal, tiled one, and callers change window_type or floating for the others.
json x11Con(std::uint64_t id, std::uint32_t window, const std::string& className, json rect, json deco, json content) {
    auto con = layoutCon(id, "con", std::move(rect), std::move(deco), std::move(content));
    con["window"] = window;
    con["name"] = className + " title";
    con["window_properties"] = {{"class", className}, {"instance", className + "-instance"}};
    con["window_type"] = "normal";
    con["floating"] = "auto_off";
    return con;
}

// The focus list holds the ids of the direct children, most recently focused first. Tiled children
// go in nodes and floating ones in floating, and both kinds are ordered together by that one list.
json container(std::uint64_t id, const std::string& type, const std::string& name, json rect, json nodes,
               json floating = json::array(), json focus = json::array()) {
    return {{"id", id},
            {"type", type},
            {"name", name},
            {"rect", std::move(rect)},
            {"nodes", std::move(nodes)},
            {"floating_nodes", std::move(floating)},
            {"focus", std::move(focus)}};
}

// What i3 4.22 answers for one screen with a bar at the bottom: two tiled windows (the title bar
// inside the container's rectangle), a floating one in its floating container, and one in the
// scratchpad.
json i3Tree() {
    // The decoration is 18 high and the content starts at y 18, both inside the container's 780,
    // so the rectangle is already the whole frame and nothing may be added for the title bar.
    auto tiledLeft = x11Con(11, 0x400001, "Left", box(0, 0, 640, 780), box(0, 0, 640, 18), box(2, 18, 636, 758));
    auto tiledRight = x11Con(12, 0x400002, "Right", box(640, 0, 640, 780), box(0, 0, 640, 18), box(2, 18, 636, 758));
    tiledRight["focused"] = true;
    auto floating = x11Con(13, 0x400003, "Floating", box(100, 50, 400, 300), box(0, 0, 400, 18), box(2, 18, 396, 280));
    floating["floating"] = "user_on";
    // Its floating value is the same as the visible floating window's. What makes it minimised is
    // the place it gets below, on the scratchpad workspace.
    auto hidden = x11Con(14, 0x400004, "Hidden", box(0, 0, 300, 200), box(0, 0, 300, 18), box(2, 18, 296, 180));
    hidden["floating"] = "user_on";
    auto bar = x11Con(15, 0x400005, "i3bar", box(0, 780, 1280, 20), box(0, 0, 0, 0), box(0, 0, 1280, 20));
    // The dock type is what makes the bar expected as a window that is not normal, although it has
    // a class and a frame like the rest.
    bar["window_type"] = "dock";
    // The focus list names 21, the floating container, and not 13, the window inside it. Reading
    // 12, 21, 11 therefore gives Right, Floating, Left, though Left comes first among the nodes.
    auto workspace = container(20, "workspace", "1", box(0, 0, 1280, 780), json::array({tiledLeft, tiledRight}),
                               json::array({container(21, "floating_con", "", box(100, 50, 400, 300),
                                                      json::array({floating}))}),
                               json::array({12, 21, 11}));
    // Content has focus before the bottom dock, so the bar is listed after the workspace's
    // windows. The content area ends at 780 and the bar takes the last 20 of the screen's 800.
    auto screen = container(30, "output", "screen", box(0, 0, 1280, 800),
                            json::array(
                                {container(31, "dockarea", "topdock", box(0, 0, 1280, 0), json::array()),
                                 container(32, "con", "content", box(0, 0, 1280, 780), json::array({workspace})),
                                 container(33, "dockarea", "bottomdock", box(0, 780, 1280, 20), json::array({bar}))}),
                            json::array(), json::array({32, 33, 31}));
    // i3 keeps hidden windows on a pseudo output. The decoder has to recognise it, as it is
    // neither a screen to report nor the output its windows are on.
    auto scratch = container(
        40, "output", "__i3", box(0, 0, 1280, 800),
        json::array(
            {container(41, "con", "content", box(0, 0, 0, 0),
                       json::array({container(42, "workspace", "__i3_scratch", box(0, 0, 0, 0), json::array(),
                                              json::array({container(43, "floating_con", "", box(0, 0, 300, 200),
                                                                     json::array({hidden}))}))}))}));
    // The pseudo output stands first in nodes but last in the focus list, so a decoder that walked
    // the nodes in order would put Hidden at the front.
    return container(1, "root", "root", box(0, 0, 1280, 800), json::array({scratch, screen}), json::array(),
                     json::array({30, 40}));
}

// What sway 1.7 answers: the container's rectangle starts below the title bar (its window starts
// at its top), a floating window is itself the floating container, and a Wayland client's
// process is the compositor's word.
json swayTree() {
    // The rectangle starts at y 23, just below a title bar 23 high, and window_rect starts at 0
    // inside it. The full frame is found by going up by the decoration's height: y 23 - 23 = 0 and
    // height 777 + 23 = 800.
    auto wayland = layoutCon(11, "con", box(0, 23, 640, 777), box(0, 0, 640, 23), box(2, 0, 636, 775));
    wayland["pid"] = 4242;
    wayland["app_id"] = "org.example.Editor";
    wayland["shell"] = "xdg_shell";
    wayland["name"] = "Editor";
    // Here the floating container is the window itself, with no inner node to go down to, unlike
    // in i3's tree.
    auto xwayland = layoutCon(12, "floating_con", box(300, 223, 400, 277), box(0, 0, 400, 23), box(2, 0, 396, 275));
    xwayland["pid"] = 4343;
    xwayland["window"] = 0x200001;
    // An X client under sway has a null app_id, so its name has to come from the class in
    // window_properties.
    xwayland["app_id"] = nullptr;
    xwayland["shell"] = "xwayland";
    xwayland["window_properties"] = {{"class", "XTerm"}, {"instance", "xterm"}};
    xwayland["focused"] = true;
    // The decoration still says 23, but a full-screen window shows no title bar. Its frame must
    // stay the bare rectangle; adding the 23 would start it above the screen.
    auto fullScreen = layoutCon(13, "con", box(0, 0, 1280, 800), box(0, 0, 640, 23), box(0, 0, 1280, 800));
    fullScreen["pid"] = 4444;
    fullScreen["app_id"] = "video";
    fullScreen["shell"] = "xdg_shell";
    fullScreen["fullscreen_mode"] = 1;
    auto workspace = container(20, "workspace", "1", box(0, 30, 1280, 770), json::array({wayland}),
                               json::array({xwayland}), json::array({12, 11}));
    // This workspace has an empty focus list, and its window must still be found through the
    // nodes.
    auto other = container(25, "workspace", "2", box(0, 0, 1280, 800), json::array({fullScreen}));
    // Workspace 20 comes first in the focus order, which is how the visible workspace is worked
    // out when no workspaces answer is given.
    auto output = container(30, "output", "HEADLESS-1", box(0, 0, 1280, 800), json::array({workspace, other}),
                            json::array(), json::array({20, 25}));
    return container(1, "root", "root", box(0, 0, 1280, 800), json::array({output}), json::array(), json::array({30}));
}

// What one decoded window should be. An empty output stands for a window that is on no screen, as
// those in the scratchpad are.
struct Expected {
    std::string appId;
    Rect frame;
    bool focused;
    bool tiled;
    bool minimized;
    bool normal;
    std::string output;
};

void expectWindows(const std::vector<platform::host::I3TreeWindow>& windows, const std::vector<Expected>& expected) {
    // The counts are compared first and a mismatch leaves the helper, so the loop does not index
    // past the decoded windows.
    ASSERT_EQ(windows.size(), expected.size());
    for (std::size_t index = 0; index < expected.size(); ++index) {
        const auto& window = windows[index].window;
        const auto& wanted = expected[index];
        EXPECT_EQ(window.appId, wanted.appId) << index;
        // The decoded frame is optional. Wrapping the wanted one makes an absent frame a plain
        // mismatch and avoids reading an empty optional.
        EXPECT_EQ(window.frame, std::optional<Rect>(wanted.frame)) << wanted.appId;
        EXPECT_EQ(window.focused, wanted.focused) << wanted.appId;
        EXPECT_EQ(window.tiled, wanted.tiled) << wanted.appId;
        EXPECT_EQ(window.minimized, wanted.minimized) << wanted.appId;
        EXPECT_EQ(window.normal, wanted.normal) << wanted.appId;
        EXPECT_EQ(window.output, wanted.output) << wanted.appId;
    }
}

} // namespace

TEST(I3Layout, I3WindowsKeepTheTitleBarInTheirRectangleAndTheScratchpadHoldsMinimisedOnes) {
    const json workspaces = json::array(
        {{{"name", "1"}, {"visible", true}, {"output", "screen"}, {"rect", box(0, 0, 1280, 780)}}});
    const auto layout = decodeLayout(i3Tree(), &workspaces);
    // The order follows the focus lists from the root down: output 30 before 40, then content
    // before dock, then 12, 21, 11 within the workspace.
    expectWindows(layout.windows, {
                                      {"Right", {640, 0, 640, 780}, true, true, false, true, "screen"},
                                      {"Floating", {100, 50, 400, 300}, false, false, false, true, "screen"},
                                      {"Left", {0, 0, 640, 780}, false, true, false, true, "screen"},
                                      {"i3bar", {0, 780, 1280, 20}, false, true, false, false, "screen"},
                                      {"Hidden", {0, 0, 300, 200}, false, false, true, true, ""},
                                  });
    // Both numbers are kept because they serve different ends: the X window number for asking the
    // X server, the container id for commands to i3.
    EXPECT_EQ(layout.windows[0].x11Window, 0x400002u);
    EXPECT_EQ(layout.windows[0].conId, 12u);
    EXPECT_EQ(layout.windows[0].window.instance, "Right-instance");
    EXPECT_EQ(layout.windows[0].window.title, "Right title");
    // i3 tells no process: the X server is asked.
    EXPECT_EQ(layout.windows[0].window.pid, 0);
    // The bar's strip is not the workspace's.
    EXPECT_EQ(layout.outputs, (std::vector<DesktopOutput>{
                                  {.name = "screen", .frame = {0, 0, 1280, 800}, .usable = {0, 0, 1280, 780}}}));
}

TEST(I3Layout, SwayWindowsHaveTheirTitleBarAboveTheRectangleAndWaylandProcessesAreConfirmed) {
    const json workspaces = json::array(
        {{{"name", "1"}, {"visible", true}, {"output", "HEADLESS-1"}, {"rect", box(0, 30, 1280, 770)}},
         {{"name", "2"}, {"visible", false}, {"output", "HEADLESS-1"}, {"rect", box(0, 0, 1280, 800)}}});
    const auto layout = decodeLayout(swayTree(), &workspaces);
    // XTerm goes from y 223 to 200 and from height 277 to 300 by its 23 of title bar. The video's
    // workspace is not visible, yet the window is still listed and does not count as minimised.
    expectWindows(layout.windows, {
                                      {"XTerm", {300, 200, 400, 300}, true, false, false, true, "HEADLESS-1"},
                                      {"org.example.Editor", {0, 0, 640, 800}, false, true, false, true, "HEADLESS-1"},
                                      {"video", {0, 0, 1280, 800}, false, true, false, true, "HEADLESS-1"},
                                  });
    EXPECT_EQ(layout.windows[0].window.pid, 4343);
    // The pid is passed on for an X client too, but not as confirmed. Only the windows with the
    // xdg_shell shell are expected to have the compositor vouch for it.
    EXPECT_FALSE(layout.windows[0].window.processConfirmed);
    EXPECT_EQ(layout.windows[0].window.instance, "xterm");
    EXPECT_EQ(layout.windows[1].window.pid, 4242);
    EXPECT_TRUE(layout.windows[1].window.processConfirmed);
    EXPECT_TRUE(layout.windows[2].window.fullScreen);
    // The usable area comes from workspace 1, the visible one: it starts at 30 and is 770 high.
    // Workspace 2 would have given the whole screen.
    EXPECT_EQ(layout.outputs, (std::vector<DesktopOutput>{
                                  {.name = "HEADLESS-1", .frame = {0, 0, 1280, 800}, .usable = {0, 30, 1280, 770}}}));
}

TEST(I3Layout, WhatIsMissingOrOfTheWrongTypeIsLeftOut) {
    auto tree = swayTree();
    // The path goes from the root to the output, to workspace 1 and to its first tiled node, the
    // editor. It is a reference, so the lines below change the tree itself.
    auto& con = tree["nodes"][0]["nodes"][0]["nodes"][0];
    con["rect"]["width"] = "wide";
    con["pid"] = -5;
    con["app_id"] = 17;
    con["name"] = json::array();
    // 1e300 is a number but fits no int, and converting such a double is undefined in C++, so the
    // range has to be checked first. One bad member drops the whole frame while the window stays.
    tree["nodes"][0]["nodes"][0]["floating_nodes"][0]["rect"]["x"] = 1e300;
    const auto layout = decodeLayout(tree, nullptr);
    ASSERT_EQ(layout.windows.size(), 2u);
    // The container with a wrong app_id and pid names no window.
    EXPECT_EQ(layout.windows[0].window.appId, "XTerm");
    EXPECT_EQ(layout.windows[0].window.frame, std::nullopt);
    EXPECT_EQ(layout.windows[1].window.appId, "video");
    // Without the workspaces' answer, the output shows the workspace focused last there.
    EXPECT_EQ(layout.outputs.at(0).usable, Rect(0, 30, 1280, 770));
    // A top level that is no object gives an empty layout and must not throw, since the answer
    // comes from another process.
    EXPECT_TRUE(decodeLayout(json("not a tree"), nullptr).windows.empty());
}

TEST(I3Messages, MessagesAreCutWhereTheirLengthSaysEvenAcrossReads) {
    const std::string both = i3ipc::encode(i3ipc::getTree, "{\"a\":1}") +
                             i3ipc::encode(i3ipc::windowEvent | i3ipc::eventBit, "{\"change\":\"focus\"}");
    i3ipc::Reader reader;
    // One byte at a time is the hardest split: the magic, the length, the type and the payload are
    // all cut in the middle.
    for (char byte : both) {
        reader.append(std::string_view(&byte, 1));
    }
    // Both messages are already buffered here, so taking the first must leave the second's bytes
    // untouched.
    auto first = reader.next();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->type, i3ipc::getTree);
    EXPECT_EQ(first->payload, "{\"a\":1}");
    EXPECT_FALSE(first->isEvent());
    auto second = reader.next();
    ASSERT_TRUE(second);
    // The high bit of the type marks an event, and event() gives the type without it, so it can be
    // compared with windowEvent directly.
    EXPECT_TRUE(second->isEvent());
    EXPECT_EQ(second->event(), i3ipc::windowEvent);
    // An empty buffer is only a wait for more bytes. Callers must tell it from failed(), which is
    // final.
    EXPECT_FALSE(reader.next());
    EXPECT_FALSE(reader.failed());
}

TEST(I3Messages, ALengthPastTheBoundOrAForeignStartEndsTheStream) {
    // The payload is one byte over the bound of 100. It is refused by its length even though all
    // of its bytes have arrived.
    i3ipc::Reader bounded(100);
    bounded.append(i3ipc::encode(i3ipc::getTree, std::string(101, 'x')));
    EXPECT_FALSE(bounded.next());
    EXPECT_TRUE(bounded.failed());
    // Nothing after it is taken either.
    bounded.append(i3ipc::encode(i3ipc::getTree, "{}"));
    EXPECT_FALSE(bounded.next());

    i3ipc::Reader foreign;
    // The sixth byte is wrong, and that is enough: the reader does not wait for the rest of a
    // header from something that does not speak the protocol.
    foreign.append("i3-ipX");
    EXPECT_FALSE(foreign.next());
    EXPECT_TRUE(foreign.failed());
}

TEST(I3Bindings, CombinationsAreWrittenAsBindsymWritesThem) {
    // The key goes in by its symbol's name, not its number, and alt and super are written as Mod1
    // and Mod4, the names used in the configuration.
    EXPECT_EQ(
        platform::host::bindsymCombination(
            {.symbol = 0xff51, .symbolName = "Left", .control = true, .alt = true, .shift = false, .super = false}),
        "Ctrl+Mod1+Left");
    EXPECT_EQ(platform::host::bindsymCombination(
                  {.symbol = 0x61, .symbolName = "a", .control = false, .alt = false, .shift = true, .super = true}),
              "Shift+Mod4+a");
}

TEST(I3Bindings, TheConfigurationsDefaultModeBindingsAreFoundHoweverWritten) {
    // Each accepted line is written in a different way: variables, a variable built from another,
    // options before the keys, a continued line, and a block. For example, $modifiers+q becomes
    // $mod+Shift+q, then Mod4+Shift+q, and ends as shift+super+q. The resize mode's key, the bar's
    // button, the bindcode and the commented line must not appear. The raw string keeps the
    // backslash, so the parser does the joining of the continued line.
    const std::string configuration = R"(# A user's configuration
set $mod Mod4
set $left Left
set $modifiers $mod+Shift
bindsym $mod+Return exec foot
bindsym --no-repeat --to-code Control+mod1+$left workspace prev
bindsym $modifiers+q kill
bindsym $mod+Shift+e \
    exec swaynag -t warning
bindsym {
    Alt+F4 kill
    --release Mod4+d exec menu
}
mode "resize" {
    bindsym Right resize grow width 10px
}
bar {
    bindsym button4 workspace next
}
bindcode 133+38 exec nothing
# bindsym Mod4+x exec commented
)";
    // The common form is lower case with the modifiers in the order alt, ctrl, shift, super and
    // the key last, so two spellings of one combination compare equal as strings.
    const std::set<std::string> expected{"super+return",  "alt+ctrl+left", "shift+super+q",
                                         "shift+super+e", "alt+f4",        "super+d"};
    EXPECT_EQ(platform::host::configuredCombinations(configuration), expected);
    // Ours, in the same form.
    EXPECT_EQ(platform::host::normalCombination("Ctrl+Mod1+Left"), "alt+ctrl+left");
    // A modifier with no key after it is no combination, so there is nothing to compare.
    EXPECT_EQ(platform::host::normalCombination("Mod1+"), std::nullopt);
}

} // namespace corvane
