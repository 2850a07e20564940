// The window manager on real windows of an X11 desktop: the program's whole road, from a
// touchpad's events or a window action to windows that openbox moves (scripts/with-xvfb starts
// Xvfb and openbox around these tests).
#include "HostDesktop.h"
#include "HostSwipeSession.h"

#include "Quillmont/actions/Store.h"
#include "Quillmont/windows/QuitAllView.h"
#include "Quillmont/windows/QuitAllWindow.h"
#include "Quillmont/windows/WindowManager.h"
#include "Quillmont/windows/interaction/PinMirror.h"
#include "Quillmont/windows/interaction/PinOnTop.h"
#include "Quillmont/windows/interaction/PinPanels.h"
#include "ZadizezIved/MainStackLayout.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

extern char** environ;

namespace corvane {

namespace {

class HostWindowManagerTest : public testing::Test {
protected:
    void SetUp() override {
        std::string why;
        desktop = HostDesktop::open(why);
        if (!desktop) GTEST_SKIP() << why;
    }

    std::unique_ptr<HostSwipeSession> session(const std::string& configuration = "{}") {
        return HostSwipeSession::on(*desktop, configuration);
    }

    // Runs the program's clock on, as its timers would run.
    void advance(HostSwipeSession& host, double seconds) { host.session().desktop().scheduler().advance(seconds); }

    WindowManager& manager(HostSwipeSession& host) { return host.session().store().windowManager(); }

    // Whether the windows' frames are exactly the cells, in any order.
    ::testing::AssertionResult fill(const std::vector<TestXWindow*>& windows, std::vector<Rect> cells) {
        std::string frames;
        for (TestXWindow* window : windows) {
            Rect frame = desktop->frameOf(*window);
            frames += " " + ::testing::PrintToString(frame);
            auto cell = std::find_if(cells.begin(), cells.end(), [&](const Rect& c) { return sameFrame(c, frame); });
            if (cell != cells.end()) cells.erase(cell);
        }
        if (cells.empty()) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "frames" << frames << " leave cells " << ::testing::PrintToString(cells);
    }

    std::unique_ptr<HostDesktop> desktop;
};

TEST_F(HostWindowManagerTest, ASwipeAssignedCtrlOptLeftPutsTheWindowOnTheLeftHalfAndTheActionsMoveItOn) {
    auto window = desktop->open("Swiped", 920001, TestXWindow::Look::at(300, 200, 500, 350));
    ASSERT_TRUE(window) << desktop->problem();
    const Rect before = desktop->frameOf(*window);
    const Rect area = desktop->workArea();

    auto host = session(R"({"3-swipe-left": {"preset": "globalHotkey", "keys": "ctrl+opt+left"}})");
    host->swipe();
    EXPECT_EQ(host->count("gesture: 3-swipe-left"), 1);
    auto left = manager(*host).target(LentoraAction::left, area, std::nullopt, std::nullopt);
    ASSERT_TRUE(left);
    // The window manager's answer comes as the server's news.
    auto lands = [&](const Rect& frame) {
        return desktop->eventually([&] { return sameFrame(desktop->frameOf(*window), frame); });
    };
    EXPECT_TRUE(lands(*left)) << desktop->frameOf(*window) << " " << *left;

    // Maximize fills the work area; again, the window is back where it was before the first snap.
    manager(*host).perform(LentoraAction::maximize);
    EXPECT_TRUE(lands(area)) << desktop->frameOf(*window);
    manager(*host).perform(LentoraAction::maximize);
    EXPECT_TRUE(lands(before)) << desktop->frameOf(*window) << " " << before;

    manager(*host).perform(LentoraAction::center);
    auto centred = manager(*host).target(LentoraAction::center, area, before, std::nullopt);
    ASSERT_TRUE(centred);
    EXPECT_TRUE(lands(*centred)) << desktop->frameOf(*window) << " " << *centred;
}

TEST_F(HostWindowManagerTest, ThreeApplicationsAreTiledIntoMainAndStackThenShownAllWithOneMinimised) {
    auto first = desktop->open("TileFirst", 920011, TestXWindow::Look::at(50, 60, 400, 300));
    auto second = desktop->open("TileSecond", 920012, TestXWindow::Look::at(300, 200, 420, 320));
    auto third = desktop->open("TileThird", 920013, TestXWindow::Look::at(600, 300, 380, 260));
    ASSERT_TRUE(first && second && third) << desktop->problem();
    const Rect area = desktop->workArea();

    auto host = session();
    host->session().launch();
    host->session().store().setLentoraAutoTile(true);
    advance(*host, 1.5);
    const auto tiled = MainStackLayout::frames(area, 3, 0, std::nullopt, {}, false);
    desktop->eventually([&] { return bool(fill({first.get(), second.get(), third.get()}, tiled)); });
    EXPECT_TRUE(fill({first.get(), second.get(), third.get()}, tiled));

    // Show all brings the minimised window back into the quadrants' three cells.
    third->iconify();
    ASSERT_TRUE(desktop->eventually([&] { return desktop->windows().known(third->id())->hidden; }));
    host->session().store().repopulateTiling(true, false, true);
    advance(*host, 1.5);
    EXPECT_FALSE(desktop->windows().window(third->id())->hidden);
    const auto quadrants = MainStackLayout::quadrantFrames(area, 3, 0, {}, {});
    desktop->eventually([&] { return bool(fill({first.get(), second.get(), third.get()}, quadrants)); });
    EXPECT_TRUE(fill({first.get(), second.get(), third.get()}, quadrants));
}

TEST_F(HostWindowManagerTest, ASavedLayoutPutsTheMovedWindowsBack) {
    auto editor = desktop->open("LayoutEditor", 920021, TestXWindow::Look::at(40, 50, 500, 400, "Notes"));
    auto viewer = desktop->open("LayoutViewer", 920022, TestXWindow::Look::at(600, 120, 450, 350, "Pictures"));
    ASSERT_TRUE(editor && viewer) << desktop->problem();
    auto host = session();
    host->session().launch();
    const Rect editorFrame = desktop->frameOf(*editor);
    const Rect viewerFrame = desktop->frameOf(*viewer);

    auto layout = manager(*host).capture("Work");
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->slots.size(), 2u);
    manager(*host).perform(LentoraAction::maximize);
    ASSERT_TRUE(desktop->eventually([&] { return sameFrame(desktop->frameOf(*viewer), desktop->workArea()); }));
    auto& accessibility = desktop->accessibility();
    ASSERT_EQ(accessibility.setAttributeValue(platform::host::X11Accessibility::windowElement(editor->id()),
                                              "AXPosition", Point{300, 300}),
              platform::AXError::success);
    ASSERT_TRUE(desktop->eventually([&] { return desktop->frameOf(*editor).origin == Point(300, 300); }));
    ASSERT_FALSE(sameFrame(desktop->frameOf(*editor), editorFrame));
    ASSERT_FALSE(sameFrame(desktop->frameOf(*viewer), viewerFrame));

    EXPECT_EQ(manager(*host).restore(*layout), 2);
    EXPECT_TRUE(desktop->eventually([&] {
        return sameFrame(desktop->frameOf(*editor), editorFrame) && sameFrame(desktop->frameOf(*viewer), viewerFrame);
    })) << desktop->frameOf(*editor)
        << " " << desktop->frameOf(*viewer);
}

TEST_F(HostWindowManagerTest, AWindowDraggedByItsTitleBarToTheLeftEdgeSnapsToTheLeftHalf) {
    auto window = desktop->open("Dragged", 920031, TestXWindow::Look::at(500, 250, 400, 300));
    ASSERT_TRUE(window) << desktop->problem();
    auto host = session();
    host->session().launch();
    const Rect area = desktop->workArea();
    Rect frame = desktop->frameOf(*window);
    Point grip{std::round(frame.midX()),
               frame.minY() + std::floor(desktop->windows().window(window->id())->extentTop / 2)};

    // The mouse as a user moves it, posted through XTest; between two steps the window manager
    // moves the window and the program hears of both.
    auto& events = host->events();
    auto post = [&](platform::MouseEventType type, Point at) {
        auto event = events.createMouseEvent(std::nullopt, type, at, platform::MouseButton::left);
        ASSERT_TRUE(event);
        events.post(*event, platform::EventTarget::hidEventTap());
    };
    post(platform::MouseEventType::mouseMoved, grip);
    post(platform::MouseEventType::leftMouseDown, grip);
    ASSERT_TRUE(desktop->eventually([&] { return desktop->pointer().pressedButtons() != 0; }));
    // A motion past the window manager's threshold starts its move; under load it may take that
    // motion before or after it has taken the press, so nudge on until the window follows.
    const Rect start = frame;
    for (int nudge = 1; nudge <= 5 && desktop->frameOf(*window) == start; ++nudge) {
        post(platform::MouseEventType::leftMouseDragged, Point{grip.x - 10.0 * nudge, grip.y});
        desktop->eventually([&] { return desktop->frameOf(*window) != start; });
    }
    ASSERT_NE(desktop->frameOf(*window), start) << "the window manager never started moving the window";
    for (double x = grip.x - 60; x > 1; x -= 60) {
        Rect was = desktop->frameOf(*window);
        post(platform::MouseEventType::leftMouseDragged, Point{x, 400});
        ASSERT_TRUE(desktop->eventually([&] { return desktop->frameOf(*window) != was; })) << "at " << x;
    }
    post(platform::MouseEventType::leftMouseDragged, Point{1, 400});
    post(platform::MouseEventType::leftMouseUp, Point{1, 400});
    ASSERT_TRUE(desktop->eventually([&] { return desktop->pointer().pressedButtons() == 0; }));
    desktop->connection().sync();
    desktop->connection().dispatch();
    advance(*host, 1);

    auto left = manager(*host).target(LentoraAction::left, area, std::nullopt, 0.0);
    ASSERT_TRUE(left);
    EXPECT_TRUE(desktop->eventually([&] { return sameFrame(desktop->frameOf(*window), *left); }))
        << desktop->frameOf(*window) << " " << *left;
}

TEST_F(HostWindowManagerTest, AFrozenWindowsMirrorShowsItsOwnPixelsWhereAnotherWindowCoversIt) {
    if (!desktop->pictures().available()) GTEST_SKIP() << desktop->pictures().unavailableReason();
    TestXWindow::Look blue = TestXWindow::Look::at(260, 220, 360, 260, "Cover");
    blue.colour = 0x0000ff;
    TestXWindow::Look red = TestXWindow::Look::at(100, 120, 360, 260, "Frozen");
    red.colour = 0xff0000;
    auto cover = desktop->open("FrozenCover", 920042, blue);
    auto frozen = desktop->open("FrozenPainted", 920041, red);
    ASSERT_TRUE(frozen && cover) << desktop->problem();
    auto host = session();
    PinOnTop& pins = host->session().store().pinOnTop();

    // The Freeze Window action on the focused window.
    manager(*host).perform(LentoraAction::pinOnTop);
    ASSERT_TRUE(pins.isPinned(frozen->id()));

    // The other application's window comes to the front over part of the frozen one: the
    // controller's ticks show the mirror over the window and start its stream, whose frames
    // come on the capture's clock.
    cover->activate();
    ASSERT_TRUE(desktop->eventually([&] { return desktop->windows().knownActiveWindow() == cover->id(); }));
    const auto seen = desktop->windows().window(frozen->id());
    ASSERT_TRUE(seen);
    const Rect frozenFrame = desktop->frameOf(*frozen);
    const Point covered{frozenFrame.minX() + seen->extentLeft + 300, frozenFrame.minY() + seen->extentTop + 200};
    ASSERT_TRUE(desktop->frameOf(*cover).contains(covered)) << desktop->frameOf(*cover);
    advance(*host, 0.1);
    PinMirror* mirror = pins.mirror(frozen->id());
    ASSERT_TRUE(mirror);
    auto& panel = static_cast<HeadlessMirrorPanel&>(mirror->panel());
    EXPECT_TRUE(panel.isVisible()) << mirror->debugState();
    ASSERT_TRUE(mirror->hasStream()) << mirror->debugState();
    auto framesAfter = [&](int shown) {
        return desktop->eventually([&] {
            desktop->captureClock().advance(platform::host::X11WindowCapture::frameInterval);
            advance(*host, PinOnTop::tickInterval);
            return panel.framesShown() > shown;
        });
    };
    ASSERT_TRUE(framesAfter(0));

    // Blue, green, red, alpha of the frame where the cover is: the frozen window's own red.
    const auto& frame = panel.shownFrame();
    const double scale = frame->pixelWidth / seen->bounds().width();
    const auto x = static_cast<std::size_t>((seen->extentLeft + 300) * scale);
    const auto y = static_cast<std::size_t>((seen->extentTop + 200) * scale);
    const std::size_t at = (y * static_cast<std::size_t>(frame->pixelWidth) + x) * 4;
    ASSERT_LT(at + 3, frame->bgra.size());
    EXPECT_EQ(std::vector<int>(frame->bgra.begin() + static_cast<long>(at),
                               frame->bgra.begin() + static_cast<long>(at) + 4),
              (std::vector<int>{0, 0, 255, 255}));

    // Unfreezing ends the stream.
    pins.unpinAll();
    EXPECT_EQ(desktop->capture().streamCount(), 0u);
}

// A pretend application of its own: this test program started again to show one window, which
// quits when the window manager asks it to close.
class WindowProgram {
public:
    explicit WindowProgram(const std::string& name) {
        std::string program = "/proc/self/exe";
        std::string window = TestXWindow::programSwitch(name, name);
        char* arguments[] = {program.data(), window.data(), nullptr};
        if (::posix_spawn(&pid_, program.c_str(), nullptr, nullptr, arguments, environ) != 0) pid_ = 0;
    }
    ~WindowProgram() {
        if (pid_ <= 0 || exited_) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    std::int32_t pid() const { return pid_; }
    bool hasExited() {
        if (!exited_ && pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == pid_) exited_ = true;
        return exited_;
    }

private:
    pid_t pid_ = 0;
    bool exited_ = false;
};

TEST_F(HostWindowManagerTest, QuitAllClosesTheTickedApplicationsAndLeavesTheUntickedOneRunning) {
    WindowProgram alpha("quitalpha"), beta("quitbeta"), kept("quitkept");
    auto shows = [&](std::int32_t pid) {
        auto list = desktop->windows().stacking();
        return std::any_of(list.begin(), list.end(), [&](const auto& window) { return window.pid == pid; });
    };
    ASSERT_TRUE(desktop->eventually([&] { return shows(alpha.pid()) && shows(beta.pid()) && shows(kept.pid()); }));
    auto host = session();
    host->session().launch();

    manager(*host).perform(LentoraAction::quitAll);
    QuitAllWindow& checklist = manager(*host).quitAllWindow();
    ASSERT_TRUE(checklist.isOpen());
    const auto& rows = checklist.rows();
    ASSERT_EQ(rows.size(), 3u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].app.processIdentifier == kept.pid()) checklist.setTicked(i, false);
    }
    checklist.quitSelected();
    // Asked to close, the two quit by themselves before the follow-up would force them.
    EXPECT_TRUE(desktop->eventually([&] { return alpha.hasExited() && beta.hasExited(); }));
    advance(*host, QuitAllWindow::followUpDelay + 0.5);
    EXPECT_FALSE(kept.hasExited());
    EXPECT_TRUE(shows(kept.pid()));
}

// The quit-all alert as the view would show it, answered by nobody.
class AlertsSeen : public QuitAllView {
public:
    void showChecklist(QuitAllWindow&) override {}
    void refreshChecklist(QuitAllWindow&) override {}
    void closeChecklist() override {}
    void showAlert(const Alert& alert, AlertAnswer) override { alerts.push_back(alert); }
    std::vector<Alert> alerts;
};

// A window may name any process in _NET_WM_PID. Quit all must not kill the process it names,
// nor the one the X server says made it when the two disagree (that one may be a relay carrying
// other programs' windows): the application is named in the alert for the user instead.
TEST_F(HostWindowManagerTest, QuitAllNeverKillsTheProcessAWindowClaimsAndNamesItInTheAlert) {
    std::string program = "/bin/sleep";
    std::string seconds = "30";
    char* arguments[] = {program.data(), seconds.data(), nullptr};
    pid_t named = 0;
    ASSERT_EQ(::posix_spawn(&named, program.c_str(), nullptr, nullptr, arguments, environ), 0);
    TestXWindow::Look look = TestXWindow::Look::at(100, 100, 400, 300);
    look.claimedPid = named;
    // It ignores being asked to close.
    auto claimer = desktop->open("Claimer", 920061, look);
    ASSERT_TRUE(claimer) << desktop->problem();
    auto host = session();
    AlertsSeen view;
    QuitAllWindow& checklist = manager(*host).quitAllWindow();
    checklist.setView(&view);

    manager(*host).perform(LentoraAction::quitAll);
    ASSERT_TRUE(checklist.isOpen());
    const auto rows = checklist.rows();
    std::size_t ticked = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_NE(rows[i].app.processIdentifier, named);
        const bool claimers = rows[i].app.processIdentifier == claimer->pid();
        if (!claimers) checklist.setTicked(i, false);
        ticked += claimers ? 1 : 0;
    }
    ASSERT_EQ(ticked, 1u);
    checklist.quitSelected();
    EXPECT_TRUE(claimer->waitForCloseRequest());
    advance(*host, QuitAllWindow::followUpDelay + 0.5);

    EXPECT_EQ(::waitpid(named, nullptr, WNOHANG), 0) << "the process the window named was killed";
    ASSERT_EQ(view.alerts.size(), 1u);
    EXPECT_NE(view.alerts[0].informative.find("• Claimer (could not be force-quit)"), std::string::npos)
        << view.alerts[0].informative;
    EXPECT_TRUE(desktop->windows().window(claimer->id()));
    checklist.setView(nullptr);
    ::kill(named, SIGKILL);
    ::waitpid(named, nullptr, 0);
}

} // namespace

} // namespace corvane
