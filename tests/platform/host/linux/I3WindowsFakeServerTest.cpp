#include "FakeI3Server.h"

#include "platform/HotKeyService.h"
#include "platform/host/i3/I3HotKeys.h"
#include "platform/host/i3/I3Windows.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

namespace corvane {

namespace {

using nlohmann::json;
using platform::HotKeyService;
using platform::host::I3HotKeys;
using platform::host::I3Windows;
namespace i3ipc = platform::host::i3ipc;
using Said = std::vector<std::string>;

json fakeRect(int x, int y, int width, int height) {
    return {{"x", x}, {"y", y}, {"width", width}, {"height", height}};
}

// One output with one workspace holding the given windows (sway's form: app ids and pids).
json fakeTree(const std::vector<std::pair<std::uint64_t, std::string>>& windows) {
    json nodes = json::array();
    for (const auto& [id, appId] : windows) {
        nodes.push_back({{"id", id},
                         {"type", "con"},
                         {"app_id", appId},
                         {"pid", 100 + id},
                         {"shell", "xdg_shell"},
                         {"rect", fakeRect(0, 0, 640, 480)},
                         {"deco_rect", fakeRect(0, 0, 0, 0)},
                         {"window_rect", fakeRect(0, 0, 640, 480)},
                         {"nodes", json::array()}});
    }
    json workspace = {
        {"id", 3}, {"type", "workspace"}, {"name", "1"}, {"rect", fakeRect(0, 0, 1280, 800)}, {"nodes", nodes}};
    json output = {{"id", 2},
                   {"type", "output"},
                   {"name", "HEADLESS-1"},
                   {"rect", fakeRect(0, 0, 1280, 800)},
                   {"nodes", json::array({workspace})}};
    return {{"id", 1}, {"type", "root"}, {"nodes", json::array({output})}};
}

// A command request is answered with an array holding one result for each command in it; a single
// success is enough here.
json succeeded() { return json::array({{{"success", true}}}); }

// The route on a connection to a stand-in for i3: what it asks and how it takes the answers.
class I3WindowsFakeServer : public testing::Test {
protected:
    // Leaves the route in the middle of its first read: the tree and the workspaces have been
    // asked for but not answered. A test must call answerLayout before it expects any windows.
    void SetUp() override {
        connection = server.connect();
        ASSERT_TRUE(connection);
        windows = std::make_unique<I3Windows>(connection, [this](std::string_view line) { said.emplace_back(line); });
        changes = windows->observeChanges([this] { ++changeCount; });
        const auto first = server.requests();
        std::vector<std::uint32_t> types;
        for (const auto& message : first) types.push_back(message.type);
        // Which desktop it is, the news it wants, and the layout.
        ASSERT_EQ(types, (std::vector<std::uint32_t>{i3ipc::getVersion, i3ipc::subscribe, i3ipc::getTree,
                                                     i3ipc::getWorkspaces}));
        EXPECT_EQ(json::parse(first[1].payload), json::array({"window", "workspace", "output"}));
        // i3 (sway says so in "variant").
        server.reply(i3ipc::getVersion, {{"human_readable", "4.22 (2023-01-02)"}});
        server.reply(i3ipc::subscribe, {{"success", true}});
    }

    // One layout read is two requests, and it is complete only when both are answered, tree first.
    // The workspaces answer is empty, as these tests look at windows and not at usable areas.
    void answerLayout(const json& tree) {
        server.reply(i3ipc::getTree, tree);
        server.reply(i3ipc::getWorkspaces, json::array());
    }

    // The order of declaration matters: members are destroyed from the last to the first, so the
    // subscription goes before the windows, and the windows go before the list their callback
    // writes to and the connection they use.
    test::FakeI3Server server;
    std::shared_ptr<platform::host::I3Connection> connection;
    Said said;
    std::unique_ptr<I3Windows> windows;
    platform::Subscription changes;
    int changeCount = 0;
};

} // namespace

TEST_F(I3WindowsFakeServer, NewsDuringAReadAsksForOneMoreReadAfterItHoweverMuchCame) {
    // The first read is still open, so these five events may only mark the layout as out of date.
    // Asking at once for each would pile up reads whose answers are already old.
    for (int event = 0; event < 5; ++event) server.event(i3ipc::windowEvent, {{"change", "title"}});
    // Still the first read: nothing asked again yet.
    EXPECT_TRUE(server.requests().empty());
    answerLayout(fakeTree({{7, "first"}}));
    EXPECT_EQ(windows->name(), "i3");
    ASSERT_EQ(windows->windows().size(), 1u);
    EXPECT_EQ(windows->windows()[0].appId, "first");
    EXPECT_EQ(changeCount, 1);
    // One more read for all five.
    const auto again = server.requests();
    // The pair is one tree request and one workspaces request, a single read for all five events.
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(again[0].type, i3ipc::getTree);
    answerLayout(fakeTree({{7, "first"}, {8, "second"}}));
    ASSERT_EQ(windows->windows().size(), 2u);
    EXPECT_EQ(changeCount, 2);
    // No event came during the second read, so it is not followed by a third.
    EXPECT_TRUE(server.requests().empty());
    // The same layout again is no change.
    server.event(i3ipc::workspaceEvent, {{"change", "focus"}});
    // The event does cause a read, but observers are told only when the decoded layout differs
    // from the last one.
    answerLayout(fakeTree({{7, "first"}, {8, "second"}}));
    EXPECT_EQ(changeCount, 2);
}

TEST_F(I3WindowsFakeServer, IdsStayWithTheirContainerAndAreNeverGivenAgain) {
    answerLayout(fakeTree({{7, "first"}, {8, "second"}}));
    // This is a copy, so the old ids stay at hand after the next layout replaces the route's list.
    const auto before = windows->windows();
    ASSERT_EQ(before.size(), 2u);
    EXPECT_NE(before[0].id, before[1].id);
    server.event(i3ipc::windowEvent, {{"change", "close"}});
    // Container 8 moves from the second place to the first and must keep its id, which therefore
    // cannot come from the position in the list.
    answerLayout(fakeTree({{8, "second"}, {9, "third"}}));
    const auto after = windows->windows();
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0].id, before[1].id);
    // The new window gets neither the id of the closed one nor the one still in use. Otherwise a
    // caller holding the old id would end up acting on a stranger's window.
    EXPECT_NE(after[1].id, before[0].id);
    EXPECT_NE(after[1].id, before[1].id);
    // The id of a closed window is refused outright, and no other window is moved in its place.
    EXPECT_FALSE(windows->setFrame(before[0].id, {0, 0, 100, 100}));
}

TEST_F(I3WindowsFakeServer, TheProgramsOwnWindowsAreNotAmongTheOtherProgramsWindows) {
    auto tree = fakeTree({{7, "other"}, {8, "corvane"}});
    // Puts this process's pid in place of 108, while the other window keeps 107 and stays in the
    // list.
    tree["nodes"][0]["nodes"][0]["nodes"][1]["pid"] = getpid();
    answerLayout(tree);
    ASSERT_EQ(windows->windows().size(), 1u);
    EXPECT_EQ(windows->windows()[0].appId, "other");
}

TEST_F(I3WindowsFakeServer, RequestsAreCommandsOnTheContainerAndARefusalIsSaidOncePerKind) {
    answerLayout(fakeTree({{7, "first"}}));
    const auto id = windows->windows().at(0).id;
    // True means that the command was sent, not that the desktop agreed; a refusal arrives later
    // with the reply.
    EXPECT_TRUE(windows->setFrame(id, {100, 50, 500, 400}));
    EXPECT_TRUE(windows->setFullScreen(id, true));
    EXPECT_TRUE(windows->activate(id));
    EXPECT_TRUE(windows->close(id));
    // The commands address the container id 7, not the route's own window id. For a frame,
    // floating comes first because a tiled window has no free position, then the size, then the
    // place.
    EXPECT_EQ(server.payloads(i3ipc::runCommand),
              (std::vector<std::string>{"[con_id=7] floating enable, resize set 500 400, move absolute position 100 50",
                                        "[con_id=7] fullscreen enable", "[con_id=7] focus", "[con_id=7] kill"}));
    const json refused = json::array({{{"success", false}, {"error", "No matching node."}}});
    // The replies carry no mark of their command and are matched by order: the first refusal
    // belongs to the frame and the third answer to the focus.
    server.reply(i3ipc::runCommand, refused);
    server.reply(i3ipc::runCommand, succeeded());
    server.reply(i3ipc::runCommand, refused);
    server.reply(i3ipc::runCommand, succeeded());
    // Each answer asks for the layout again (not every change sends news): one read, and one more
    // for the answers that came during it.
    answerLayout(fakeTree({{7, "first"}}));
    answerLayout(fakeTree({{7, "first"}}));
    // A second refusal of the same kind, a frame again. The list checked below still has one line
    // for it, so a program that keeps trying does not fill the log.
    EXPECT_TRUE(windows->setFrame(id, {0, 0, 300, 200}));
    server.requests();
    server.reply(i3ipc::runCommand, refused);
    EXPECT_EQ(said, (Said{"i3: a window's frame was refused: No matching node.",
                          "i3: a window's focus was refused: No matching node."}));
}

TEST_F(I3WindowsFakeServer, AMinimisedWindowComesBackAsItWasTiledOrAtItsFloatingFrame) {
    // Window 8 is made floating at 40, 60 with size 300 by 200, while window 7 stays tiled, so
    // that the two ways of coming back can be told apart.
    auto tree = fakeTree({{7, "tiled"}, {8, "floating"}});
    auto& floating = tree["nodes"][0]["nodes"][0]["nodes"][1];
    floating["type"] = "floating_con";
    floating["rect"] = fakeRect(40, 60, 300, 200);
    answerLayout(tree);
    const auto tiled = windows->windows().at(0).id;
    const auto floats = windows->windows().at(1).id;
    // The route has to note how each window was before it is hidden, as the scratchpad tree
    // further down no longer tells.
    EXPECT_TRUE(windows->setMinimized(tiled, true));
    EXPECT_TRUE(windows->setMinimized(floats, true));
    EXPECT_EQ(server.payloads(i3ipc::runCommand),
              (std::vector<std::string>{"[con_id=7] move scratchpad", "[con_id=8] move scratchpad"}));
    server.reply(i3ipc::runCommand, succeeded());
    server.reply(i3ipc::runCommand, succeeded());
    // Both in the scratchpad now.
    auto hidden = fakeTree({});
    // The containers keep the ids 7 and 8, so the windows keep their own ids too. Both now have
    // the same 640 by 480 rectangle, so the frame restored at the end can only be the remembered
    // one.
    hidden["nodes"].push_back(
        {{"id", 90},
         {"type", "output"},
         {"name", "__i3"},
         {"rect", fakeRect(0, 0, 1280, 800)},
         {"nodes", json::array({{{"id", 91},
                                 {"type", "workspace"},
                                 {"name", "__i3_scratch"},
                                 {"nodes", json::array()},
                                 {"floating_nodes",
                                  fakeTree({{7, "tiled"}, {8, "floating"}})["nodes"][0]["nodes"][0]["nodes"]}}})}});
    // Two answers are needed: the first command reply started a read, and the second came while it
    // was open and asked for one more.
    answerLayout(hidden);
    answerLayout(hidden);
    ASSERT_EQ(windows->windows().size(), 2u);
    EXPECT_TRUE(windows->windows()[0].minimized);
    // A window shown from the scratchpad floats, so one that was tiled has floating switched off
    // again after it is shown.
    EXPECT_TRUE(windows->setMinimized(tiled, false));
    // Activating a minimised window brings it back first, with its old size and place, and focuses
    // it last, all in one command.
    EXPECT_TRUE(windows->activate(floats));
    EXPECT_EQ(server.payloads(i3ipc::runCommand),
              (std::vector<std::string>{
                  "[con_id=7] scratchpad show, floating disable",
                  "[con_id=8] scratchpad show, resize set 300 200, move absolute position 40 60, focus"}));
}

TEST_F(I3WindowsFakeServer, ALengthPastAnyAnswerEndsTheConnectionAndTheRouteSaysWhy) {
    answerLayout(fakeTree({{7, "first"}}));
    // Builds just the header, the magic and then two 4-byte numbers, with a length of 4294967295
    // and no payload. The route has to give up on the length alone and not wait for, or make room
    // for, that many bytes.
    std::string header(i3ipc::magic);
    const std::uint32_t length = 0xffffffffu;
    const std::uint32_t type = i3ipc::getTree;
    header.append(reinterpret_cast<const char*>(&length), 4);
    header.append(reinterpret_cast<const char*>(&type), 4);
    server.sendBytes(header);
    EXPECT_FALSE(windows->available());
    EXPECT_NE(windows->unavailableReason().find("larger than any answer expected"), std::string::npos)
        << windows->unavailableReason();
    // The last known windows can still be read after the connection has ended, but a request on
    // one of them returns false.
    EXPECT_FALSE(windows->setFrame(windows->windows().at(0).id, {0, 0, 100, 100}));
}

TEST(I3WindowsOnAFakeSway, TheProgramsOwnWindowsFloatAndTakeNoFocusOnSway) {
    test::FakeI3Server server;
    auto connection = server.connect();
    ASSERT_TRUE(connection);
    I3Windows windows(connection, {});
    server.requests();
    // The variant member is what tells sway from i3; the version text does not name either.
    server.reply(i3ipc::getVersion, {{"human_readable", "1.7"}, {"variant", "sway"}});
    EXPECT_EQ(windows.name(), "sway");
    // Both rules match on this process's pid, so they touch no other program's windows. They are
    // sent only once the desktop has said it is sway; the i3 tests above see no such command.
    EXPECT_EQ(server.payloads(i3ipc::runCommand),
              (std::vector<std::string>{"for_window [pid=" + std::to_string(getpid()) +
                                        "] floating enable; no_focus [pid=" + std::to_string(getpid()) + "]"}));
}

TEST(I3HotKeysFakeServer, AKeyIsBoundThroughTheDesktopAndItsBindingEventReachesTheHandler) {
    test::FakeI3Server server;
    auto connection = server.connect();
    ASSERT_TRUE(connection);
    Said said;
    auto hotKeys = std::make_unique<I3HotKeys>(connection, [&said](std::string_view line) { said.emplace_back(line); });
    EXPECT_EQ(json::parse(server.requests().at(0).payload), json::array({"binding", "workspace"}));
    // Until the configuration has been answered, the route cannot know which keys the user has
    // taken.
    EXPECT_FALSE(hotKeys->configurationRead());
    server.reply(i3ipc::subscribe, {{"success", true}});
    server.reply(i3ipc::getConfig, {{"config", "set $mod Mod4\nbindsym $mod+Left focus left\n"}});
    EXPECT_TRUE(hotKeys->configurationRead());

    std::vector<std::uint32_t> pressed;
    ASSERT_TRUE(hotKeys->installHandler([&pressed](const platform::HotKeyID& id) {
        pressed.push_back(id.id);
        return HotKeyService::noErr;
    }));
    // The configuration binds $mod+Left with $mod as Mod4, and the Command modifier stands for
    // Mod4 here, so Command with this key is the same combination and has to be refused.
    constexpr std::uint16_t leftArrow = 123;
    // The configuration's own.
    EXPECT_EQ(hotKeys->registerHotKey(leftArrow, HotKeyService::cmdKey, {1, 1}).status,
              HotKeyService::eventHotKeyExistsErr);
    // Control and option become Ctrl and Mod1, which the configuration leaves free.
    const auto registered = hotKeys->registerHotKey(leftArrow, HotKeyService::controlKey | HotKeyService::optionKey,
                                                    {1, 2});
    // Success is reported before the desktop has answered the bindsym; its reply is given further
    // down.
    ASSERT_EQ(registered.status, HotKeyService::noErr);
    // Ours once.
    EXPECT_EQ(hotKeys->registerHotKey(leftArrow, HotKeyService::controlKey | HotKeyService::optionKey, {1, 3}).status,
              HotKeyService::eventHotKeyExistsErr);
    // A nop does nothing in the desktop; it is there so that the binding event carries its text
    // back. The pid keeps apart two running copies of the program, and the reference tells one key
    // from another.
    const std::string command = "nop corvane-hotkey-" + std::to_string(getpid()) + "-" +
                                std::to_string(*registered.ref);
    EXPECT_EQ(server.payloads(i3ipc::runCommand),
              (std::vector<std::string>{"bindsym --no-repeat Ctrl+Mod1+Left " + command}));
    server.reply(i3ipc::runCommand, succeeded());

    // Events arrive for every binding, the user's included. Only one whose command is ours reaches
    // the handler, so pressed ends up with the single id 2.
    server.event(i3ipc::bindingEvent, {{"change", "run"}, {"binding", {{"command", "nop something else"}}}});
    server.event(i3ipc::bindingEvent, {{"change", "run"}, {"binding", {{"command", command}}}});
    EXPECT_EQ(pressed, (std::vector<std::uint32_t>{2}));

    // The unbind repeats the option and the combination exactly as they were bound, without the
    // command.
    EXPECT_EQ(hotKeys->unregisterHotKey(*registered.ref), HotKeyService::noErr);
    EXPECT_EQ(server.payloads(i3ipc::runCommand), (std::vector<std::string>{"unbindsym --no-repeat Ctrl+Mod1+Left"}));
    EXPECT_TRUE(said.empty());
}

TEST(I3HotKeysFakeServer, AReloadedConfigurationIsReadAgainAndTheKeysBoundAgainAndQuittingUnbinds) {
    test::FakeI3Server server;
    auto connection = server.connect();
    ASSERT_TRUE(connection);
    Said said;
    auto hotKeys = std::make_unique<I3HotKeys>(connection, [&said](std::string_view line) { said.emplace_back(line); });
    server.requests();
    server.reply(i3ipc::subscribe, {{"success", true}});
    server.reply(i3ipc::getConfig, {{"config", ""}});
    constexpr std::uint16_t aKey = 0;
    constexpr std::uint16_t bKey = 11;
    ASSERT_EQ(hotKeys->registerHotKey(aKey, HotKeyService::controlKey, {1, 1}).status, HotKeyService::noErr);
    ASSERT_EQ(hotKeys->registerHotKey(bKey, HotKeyService::controlKey, {1, 2}).status, HotKeyService::noErr);
    server.requests();
    // A reload throws away bindings made at run time. One request follows, for the configuration;
    // the keys are not bound again before it is known what the user has taken.
    server.event(i3ipc::workspaceEvent, {{"change", "reload"}});
    EXPECT_EQ(server.requests().size(), 1u);
    // These two answer the bindsym commands from before the reload. They were asked first, so they
    // must be answered before the configuration is.
    server.reply(i3ipc::runCommand, succeeded());
    server.reply(i3ipc::runCommand, succeeded());
    // The user bound ctrl+b meanwhile.
    server.reply(i3ipc::getConfig, {{"config", "bindsym Ctrl+b exec menu"}});
    const auto again = server.payloads(i3ipc::runCommand);
    ASSERT_EQ(again.size(), 1u);
    // The whole command ends in a pid and a reference that change from run to run, so only its
    // fixed start is compared.
    EXPECT_TRUE(again[0].starts_with("bindsym --no-repeat Ctrl+a nop corvane-hotkey-")) << again[0];
    EXPECT_EQ(said, (Said{"Hot keys: Ctrl+b is bound by the configuration now, which keeps it for its own "
                          "command"}));
    // Unbinding happens in the destructor. The test still holds the connection, so the commands
    // can go out and be read afterwards.
    hotKeys.reset();
    EXPECT_EQ(server.payloads(i3ipc::runCommand),
              (std::vector<std::string>{"unbindsym --no-repeat Ctrl+a", "unbindsym --no-repeat Ctrl+b"}));
}

} // namespace corvane

namespace corvane {
namespace {

TEST(I3SocketOwner, OnlyASocketOfThisUserIsBelieved) {
    // The expected owner is passed in, so the test can ask about another user without having to
    // become one; the next uid up plays that part.
    test::FakeI3Server server;
    ASSERT_FALSE(server.path().empty());
    EXPECT_TRUE(platform::host::I3Connection::socketOwnedBy(server.path(), ::getuid()));
    EXPECT_FALSE(platform::host::I3Connection::socketOwnedBy(server.path(), ::getuid() + 1));
    // The folder holding it is no socket, and a path that names nothing is no one's.
    const std::string folder = server.path().substr(0, server.path().rfind('/'));
    EXPECT_FALSE(platform::host::I3Connection::socketOwnedBy(folder, ::getuid()));
    EXPECT_FALSE(platform::host::I3Connection::socketOwnedBy(folder + "/gone.sock", ::getuid()));
    EXPECT_FALSE(platform::host::I3Connection::socketOwnedBy("", ::getuid()));
}

} // namespace
} // namespace corvane
