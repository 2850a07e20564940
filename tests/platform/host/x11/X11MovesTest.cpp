// Window moves on an X11 desktop: a window action puts the frame exactly where it was asked,
// with one request to the window manager, for a plain window and for an Xt program (xterm);
// a stopped window manager neither blocks the program nor hides that the window did not get
// there; and a window manager that ignores the EWMH request gets the client's own configure
// request. scripts/test runs the X11Moves tests under openbox and again under fluxbox, and the
// X11StubWindowManager ones on a display without a window manager.
#include "HostDesktop.h"
#include "HostSwipeSession.h"

#include "Quillmont/actions/Store.h"
#include "Quillmont/windows/WindowManager.h"
#include "platform/host/x11/XcbAccess.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace corvane {

namespace {

using platform::Accessibility;
using platform::AXError;
using platform::host::X11Accessibility;

// An xterm of the test's own: an Xt program, whose window had a one-pixel border before the
// window manager took it and whose size goes by character cells.
class XtermProgram {
public:
    explicit XtermProgram(const std::string& title) {
        std::vector<std::string> words = {"xterm", "-title", title, "-geometry", "60x20+220+140"};
        std::vector<char*> arguments;
        for (auto& word : words) arguments.push_back(word.data());
        arguments.push_back(nullptr);
        if (::posix_spawnp(&pid_, "xterm", nullptr, nullptr, arguments.data(), environ) != 0) pid_ = 0;
    }
    ~XtermProgram() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    XtermProgram(const XtermProgram&) = delete;
    XtermProgram& operator=(const XtermProgram&) = delete;

    bool started() const { return pid_ > 0; }

private:
    pid_t pid_ = 0;
};

bool xtermInstalled() {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "/usr/bin:/bin");
    for (std::string folder; std::getline(folders, folder, ':');) {
        if (!folder.empty() && ::access((folder + "/xterm").c_str(), X_OK) == 0) return true;
    }
    return false;
}

class X11Moves : public testing::Test {
protected:
    void SetUp() override {
        std::string why;
        desktop = HostDesktop::open(why);
        if (!desktop) GTEST_SKIP() << why;
        outcomes = desktop->accessibility().observeFrameOutcomes(
            [this](const Accessibility::FrameOutcome& outcome) { heard.push_back(outcome); });
    }

    std::unique_ptr<HostSwipeSession> session() { return HostSwipeSession::on(*desktop); }

    WindowManager& manager(HostSwipeSession& host) { return host.session().store().windowManager(); }

    // The window manager's log so far.
    std::string windowManagerLog(HostSwipeSession& host) {
        auto& simulated = host.session().desktop();
        auto log = simulated.files().read(simulated.home() / "Library/Logs/Corvane-Lentora.log");
        return log.ok() ? *log : std::string();
    }

    // The window as the window manager's picture has it now.
    std::optional<platform::host::X11Windows::Window> seen(std::uint32_t id) { return desktop->windows().window(id); }

    // Waits until a window titled so is managed and active; its id, or 0.
    std::uint32_t activeWindowTitled(const std::string& title) {
        std::uint32_t id = 0;
        desktop->eventually([&] {
            for (const auto& window : desktop->windows().stacking()) {
                if (window.name == title && window.mapped) id = window.id;
            }
            return id != 0;
        });
        if (id == 0) return 0;
        desktop->windows().activate(id);
        if (!desktop->eventually([&] { return desktop->windows().knownActiveWindow() == id; })) return 0;
        return id;
    }

    std::unique_ptr<HostDesktop> desktop;
    std::vector<Accessibility::FrameOutcome> heard;
    platform::Subscription outcomes;
};

TEST_F(X11Moves, AWindowActionPutsThePlainWindowAndTheXtermExactlyOnTheLeftHalfWithOneRequest) {
    if (!xtermInstalled()) GTEST_SKIP() << "xterm is missing (Debian package xterm)";
    struct Case {
        std::string kind;
        bool xterm;
    };
    for (const Case& c : {Case{"plain window", false}, Case{"xterm", true}}) {
        SCOPED_TRACE(c.kind);
        heard.clear();
        std::unique_ptr<TestXWindow> plain;
        std::unique_ptr<XtermProgram> xterm;
        std::uint32_t id = 0;
        if (c.xterm) {
            xterm = std::make_unique<XtermProgram>("MovedXterm");
            ASSERT_TRUE(xterm->started());
            id = activeWindowTitled("MovedXterm");
        } else {
            plain = desktop->open("MovedPlain", 930001, TestXWindow::Look::at(300, 200, 500, 350));
            ASSERT_TRUE(plain) << desktop->problem();
            id = plain->id();
        }
        ASSERT_NE(id, 0u) << "the window manager did not take the " << c.kind;
        auto host = session();
        const Rect area = desktop->workArea();
        auto left = manager(*host).target(LentoraAction::left, area, std::nullopt, std::nullopt);
        ASSERT_TRUE(left);

        const auto asked = desktop->windows().asksSent();
        manager(*host).perform(LentoraAction::left);
        desktop->queue().runPending();
        // The place and the size go to the window manager together.
        EXPECT_EQ(desktop->windows().asksSent() - asked, 1u);
        EXPECT_TRUE(desktop->eventually([&] { return heard.size() == 1; })) << "the frame asked for never came";
        // The frame's corner exactly; its size as near as the window's size increments allow.
        auto window = seen(id);
        ASSERT_TRUE(window);
        const Rect frame = window->bounds();
        const Size step = window->hints.increment.value_or(Size{1, 1});
        EXPECT_EQ(frame.origin, left->origin) << frame << " for " << *left;
        EXPECT_LE(frame.width(), left->width()) << frame << " for " << *left;
        EXPECT_GT(frame.width(), left->width() - step.width) << frame << " for " << *left;
        EXPECT_LE(frame.height(), left->height()) << frame << " for " << *left;
        EXPECT_GT(frame.height(), left->height() - step.height) << frame << " for " << *left;
        // A terminal keeps to whole character cells (fluxbox gives any size it is asked for).
        const Size base = window->hints.base.value_or(window->hints.minimum.value_or(Size{}));
        EXPECT_EQ(std::fmod(window->client.width() - base.width, step.width), 0) << window->client;
        EXPECT_EQ(std::fmod(window->client.height() - base.height, step.height), 0) << window->client;
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_TRUE(heard[0].reached) << heard[0].ended.value_or(Rect::null());
        EXPECT_NE(windowManagerLog(*host).find("frame " + Log::describe(frame) + " as asked"), std::string::npos);
    }
}

TEST_F(X11Moves, AStoppedWindowManagerNeitherBlocksAMoveNorHidesThatTheWindowDidNotGetThere) {
    const char* managerProcess = std::getenv("CORVANE_WINDOW_MANAGER_PID");
    if (!managerProcess) GTEST_SKIP() << "the window manager's process is not known (scripts/with-xvfb tells it)";
    auto window = desktop->open("StoppedManager", 930011, TestXWindow::Look::at(300, 200, 500, 350));
    ASSERT_TRUE(window) << desktop->problem();
    auto host = session();
    const Rect before = desktop->frameOf(*window);
    auto left = manager(*host).target(LentoraAction::left, desktop->workArea(), std::nullopt, std::nullopt);
    ASSERT_TRUE(left);
    {
        StoppedProcess stopped(static_cast<pid_t>(std::atoi(managerProcess)));
        using Clock = std::chrono::steady_clock;
        const auto start = Clock::now();
        manager(*host).perform(LentoraAction::left);
        desktop->queue().runPending();
        // Neither the action nor the request's sending waits for the window manager.
        EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(150));
        // Meanwhile the window answers the frame asked for.
        auto position = desktop->accessibility().copyAttributeValue(X11Accessibility::windowElement(window->id()),
                                                                    "AXPosition");
        EXPECT_EQ(position.value, platform::AXValue(left->origin));

        // The deadline passes: the client's own configure request goes out once, and a deadline
        // later the window is reported where it stayed.
        const auto asked = desktop->windows().asksSent();
        desktop->queue().advance(1.0);
        EXPECT_EQ(desktop->windows().asksSent() - asked, 1u);
        EXPECT_TRUE(heard.empty());
        desktop->queue().advance(1.0);
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_FALSE(heard[0].reached);
        EXPECT_EQ(heard[0].asked, *left);
        EXPECT_EQ(heard[0].ended, before);
        EXPECT_NE(windowManagerLog(*host).find("frame mismatch: asked " + Log::describe(*left) + " got " +
                                               Log::describe(before)),
                  std::string::npos);
    }
    // Running again, the window manager carries the requests out.
    EXPECT_TRUE(desktop->eventually([&] { return sameFrame(desktop->frameOf(*window), *left); }))
        << desktop->frameOf(*window);
}

// A window manager in name only: it says it is an EWMH one and lists the windows it is told of,
// but neither reparents nor redirects anything and ignores every request, as one that leaves
// _NET_MOVERESIZE_WINDOW unanswered does.
class StubWindowManager {
public:
    explicit StubWindowManager(std::shared_ptr<platform::host::XConnection> connection)
        : connection_(std::move(connection)) {
        auto& x = *connection_;
        xcb_connection_t* c = platform::host::xcbOf(x);
        check_ = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, check_, x.root(), -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        set(check_, "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW, {check_});
        const std::string name = "stub";
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, check_, x.atom("_NET_WM_NAME"), x.atom("UTF8_STRING"), 8,
                            static_cast<std::uint32_t>(name.size()), name.data());
        set(x.root(), "_NET_SUPPORTED", XCB_ATOM_ATOM,
            {x.atom("_NET_MOVERESIZE_WINDOW"), x.atom("_NET_CLIENT_LIST"), x.atom("_NET_CLIENT_LIST_STACKING"),
             x.atom("_NET_ACTIVE_WINDOW"), x.atom("_NET_WORKAREA")});
        set(x.root(), "_NET_WORKAREA", XCB_ATOM_CARDINAL, {0, 0, 1280, 800});
        set(x.root(), "_NET_CURRENT_DESKTOP", XCB_ATOM_CARDINAL, {0});
        set(x.root(), "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW, {check_});
        x.sync();
    }
    ~StubWindowManager() {
        auto& x = *connection_;
        xcb_connection_t* c = platform::host::xcbOf(x);
        for (const char* property :
             {"_NET_SUPPORTING_WM_CHECK", "_NET_SUPPORTED", "_NET_WORKAREA", "_NET_CURRENT_DESKTOP", "_NET_CLIENT_LIST",
              "_NET_CLIENT_LIST_STACKING", "_NET_ACTIVE_WINDOW"}) {
            xcb_delete_property(c, x.root(), x.atom(property));
        }
        xcb_destroy_window(c, check_);
        x.sync();
    }
    StubWindowManager(const StubWindowManager&) = delete;
    StubWindowManager& operator=(const StubWindowManager&) = delete;

    // Lists the window as the only one it manages, and the active one.
    void manage(std::uint32_t window) {
        auto& x = *connection_;
        set(x.root(), "_NET_CLIENT_LIST", XCB_ATOM_WINDOW, {window});
        set(x.root(), "_NET_CLIENT_LIST_STACKING", XCB_ATOM_WINDOW, {window});
        set(x.root(), "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW, {window});
        x.sync();
    }

private:
    void set(std::uint32_t window, const char* property, xcb_atom_t type, const std::vector<std::uint32_t>& values) {
        auto& x = *connection_;
        xcb_change_property(platform::host::xcbOf(x), XCB_PROP_MODE_REPLACE, window, x.atom(property), type, 32,
                            static_cast<std::uint32_t>(values.size()), values.data());
    }

    std::shared_ptr<platform::host::XConnection> connection_;
    std::uint32_t check_ = 0;
};

TEST(X11StubWindowManager, AWindowManagerThatIgnoresTheRequestGetsTheClientsOwnConfigureRequestOnce) {
    std::string why;
    auto connection = platform::host::XConnection::open(why);
    if (!connection) GTEST_SKIP() << "no X display: " << why;
    if (connection->windowManagerName()) {
        GTEST_SKIP() << "a window manager runs; this needs a bare display (scripts/with-xvfb --window-manager none)";
    }
    StubWindowManager stub(connection);
    auto window = TestXWindow::open("Ignored", "Ignored", 930021, why, TestXWindow::Look::at(100, 100, 300, 200));
    ASSERT_TRUE(window) << why;
    stub.manage(window->id());
    auto desktop = HostDesktop::open(why);
    ASSERT_TRUE(desktop) << why;
    std::vector<Accessibility::FrameOutcome> heard;
    auto outcomes = desktop->accessibility().observeFrameOutcomes(
        [&](const Accessibility::FrameOutcome& outcome) { heard.push_back(outcome); });
    ASSERT_TRUE(desktop->eventually([&] {
        auto seen = desktop->windows().window(window->id());
        return seen && seen->mapped;
    }));

    auto& accessibility = desktop->accessibility();
    const auto element = X11Accessibility::windowElement(window->id());
    const auto asked = desktop->windows().asksSent();
    ASSERT_EQ(accessibility.setAttributeValue(element, "AXSize", Size{500, 400}), AXError::success);
    ASSERT_EQ(accessibility.setAttributeValue(element, "AXPosition", Point{40, 60}), AXError::success);
    desktop->queue().runPending();
    EXPECT_EQ(desktop->windows().asksSent() - asked, 1u);
    // Nobody answers; at the deadline the window is configured directly, once.
    desktop->queue().advance(1.0);
    EXPECT_EQ(desktop->windows().asksSent() - asked, 2u);
    EXPECT_TRUE(desktop->eventually([&] { return window->geometry() == TestXWindow::Geometry{40, 60, 500, 400}; }));
    ASSERT_TRUE(desktop->eventually([&] { return heard.size() == 1; }));
    EXPECT_TRUE(heard[0].reached);
    EXPECT_EQ(heard[0].ended, Rect(40, 60, 500, 400));
    desktop->queue().advance(5.0);
    EXPECT_EQ(desktop->windows().asksSent() - asked, 2u);
}

} // namespace

} // namespace corvane
