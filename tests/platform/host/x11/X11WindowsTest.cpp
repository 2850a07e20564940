// Other applications' windows on an X11 desktop, as the window list, Accessibility and the
// screens give them: against Xvfb with openbox (started by scripts/with-xvfb) and windows of
// pretend applications.
#include "TestXWindow.h"

#include "platform/ManualScheduler.h"
#include "platform/host/x11/X11Accessibility.h"
#include "platform/host/x11/X11Screens.h"
#include "platform/host/x11/X11WindowServer.h"
#include "platform/host/x11/X11Windows.h"
#include "platform/host/x11/XConnection.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace corvane {

namespace {

using platform::AXElement;
using platform::AXError;
using platform::host::X11Accessibility;

// A window's look: its client area where asked, and whatever `more` adds.
TestXWindow::Look placed(int x, int y, int width, int height,
                         const std::function<void(TestXWindow::Look&)>& more = nullptr) {
    TestXWindow::Look look;
    look.x = x;
    look.y = y;
    look.width = width;
    look.height = height;
    if (more) more(look);
    return look;
}

class X11WindowsTest : public testing::Test {
protected:
    void SetUp() override {
        std::string why;
        connection = platform::host::XConnection::open(why);
        if (!connection) GTEST_SKIP() << "no X display: " << why;
        if (!connection->windowManagerName()) GTEST_SKIP() << "no EWMH window manager runs on the X display";
        windows = std::make_unique<platform::host::X11Windows>(connection);
        screens = std::make_unique<platform::host::X11Screens>(
            platform::host::X11Screens::Options{.connection = connection, .windows = windows.get()});
        server = std::make_unique<platform::host::X11WindowServer>(*windows, *screens);
        accessibility = std::make_unique<X11Accessibility>(
            X11Accessibility::Options{.windows = windows.get(), .screens = screens.get(), .mainQueue = &queue});
    }

    std::unique_ptr<TestXWindow> open(const std::string& name, std::int32_t pid, TestXWindow::Look look = {},
                                      bool active = true) {
        std::string why;
        auto window = TestXWindow::open(name, name, pid, why, look);
        EXPECT_TRUE(window) << why;
        if (!window) return nullptr;
        if (active) window->activate();
        EXPECT_TRUE(window->waitUntilManaged(active));
        return window;
    }

    // Waits (5 s at most) until the condition holds, reading the server's news in between and
    // running the work it brings to the main queue.
    bool eventually(const std::function<bool()>& condition) {
        return windows->waitUntil(5, [&] {
            queue.runPending();
            return condition();
        });
    }

    platform::host::X11Windows::Window known(const TestXWindow& window) {
        auto found = windows->window(window.id());
        EXPECT_TRUE(found);
        return found.value_or(platform::host::X11Windows::Window{});
    }

    // The frame the window's own connection sees: its client area with openbox's decorations.
    Rect frameOf(const TestXWindow& window) {
        auto client = window.geometry();
        const auto seen = known(window);
        return Rect(client.x - seen.extentLeft, client.y - seen.extentTop,
                    client.width + seen.extentLeft + seen.extentRight,
                    client.height + seen.extentTop + seen.extentBottom);
    }

    std::optional<Rect> axFrame(AXElement element) {
        auto position = accessibility->copyAttributeValue(element, "AXPosition");
        auto size = accessibility->copyAttributeValue(element, "AXSize");
        if (!position.ok() || !size.ok() || !position.value->point() || !size.value->size()) return std::nullopt;
        return Rect(*position.value->point(), *size.value->size());
    }

    std::vector<std::uint32_t> numbers(const std::vector<platform::WindowInfo>& list) {
        std::vector<std::uint32_t> result;
        for (const auto& entry : list) result.push_back(entry.number.value_or(0));
        return result;
    }

    platform::ManualScheduler queue;
    std::shared_ptr<platform::host::XConnection> connection;
    std::unique_ptr<platform::host::X11Windows> windows;
    std::unique_ptr<platform::host::X11Screens> screens;
    std::unique_ptr<platform::host::X11WindowServer> server;
    std::unique_ptr<X11Accessibility> accessibility;
};

// Every question refreshes the picture, and a window that went away meanwhile leaves it: a
// caller that asks twice in a row (the list and the current desktop, a window and its screen)
// must not hold what the first answer gave across the second.
TEST_F(X11WindowsTest, WindowsComingAndGoingFastNeverLeaveACallerReadingAGoneWindow) {
    auto still = open("ChurnStill", 910051, placed(100, 100, 300, 200));
    ASSERT_TRUE(still);
    auto churn = TestXWindowChurn::start();
    ASSERT_TRUE(churn);
    auto churning = [&] {
        auto list = server->allWindows().value_or(std::vector<platform::WindowInfo>{});
        return std::any_of(list.begin(), list.end(), [](const auto& window) { return window.name == "Churn window"; });
    };
    ASSERT_TRUE(eventually(churning));
    const AXElement stillElement = X11Accessibility::windowElement(still->id());
    // The raise waits for the window manager: a little at most, the churn keeps covering it.
    ASSERT_EQ(accessibility->setMessagingTimeout(stillElement, 0.02), AXError::success);
    std::size_t answered = 0;
    // Rounds enough to meet the churn between two questions many times, within a few seconds
    // however busy the window manager is.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(4);
    for (int round = 0; round < 600 && std::chrono::steady_clock::now() < until; ++round) {
        if (auto listed = server->onScreenWindows()) answered += listed->empty() ? 0 : 1;
        auto hit = accessibility->elementAtPosition(accessibility->systemWideElement(), Point{250, 200});
        answered += hit.ok() ? 1 : 0;
        (void)accessibility->performAction(stillElement, "AXRaise");
        (void)accessibility->copyAttributeValue(accessibility->applicationElement(still->pid()), "AXWindows");
        (void)screens->screens();
    }
    EXPECT_TRUE(churn->running());
    EXPECT_GT(answered, 0u);
}

// A window's process is the one the X server says made it: a window that names none has one all
// the same, and one that names another process is still its own maker's, without that maker being
// vouched for.
TEST_F(X11WindowsTest, TheServerSaysWhichProcessMadeAWindowWhateverTheWindowClaims) {
    auto silent = open("NoPid", 910061, placed(100, 100, 300, 200, [](auto& look) { look.claimedPid = 0; }));
    auto liar = open("Liar", 910062, placed(200, 150, 300, 200, [](auto& look) { look.claimedPid = 1; }));
    auto honest = open("Honest", 910063, placed(300, 200, 300, 200));
    ASSERT_TRUE(silent && liar && honest);
    struct Case {
        const TestXWindow* window;
        bool confirmed;
    };
    for (const Case& c : {Case{silent.get(), true}, Case{liar.get(), false}, Case{honest.get(), true}}) {
        auto seen = windows->window(c.window->id());
        ASSERT_TRUE(seen);
        EXPECT_NE(c.window->pid(), ::getpid());
        EXPECT_EQ(seen->pid, c.window->pid()) << seen->name;
        EXPECT_EQ(seen->processConfirmed, c.confirmed) << seen->name;
        EXPECT_EQ(server->windowInfo(c.window->id())->ownerPID, c.window->pid()) << seen->name;
    }
    auto own = accessibility->copyAttributeValue(accessibility->applicationElement(silent->pid()), "AXWindows");
    ASSERT_TRUE(own.ok());
    EXPECT_EQ(*own.value->elements(), std::vector<AXElement>{X11Accessibility::windowElement(silent->id())});
    // init, which the liar named, has no window.
    auto claimed = accessibility->copyAttributeValue(accessibility->applicationElement(1), "AXWindows");
    ASSERT_TRUE(claimed.ok());
    EXPECT_TRUE(claimed.value->elements()->empty());
}

TEST_F(X11WindowsTest, TheListHoldsTheManagedWindowsFrontToBackWithTheirFramesAndAsksNothingTwice) {
    auto back = open("ListBack", 910001, placed(60, 80, 300, 200, [](auto& look) { look.title = "Grüße aus Köln"; }));
    auto front = open("ListFront", 910002, placed(200, 150, 320, 240));
    auto dock = open("ListDock", 910003,
                     placed(0, 770, 1280, 30, [](auto& look) { look.type = "_NET_WM_WINDOW_TYPE_DOCK"; }), false);
    auto elsewhere = open("ListElsewhere", 910004, placed(100, 100, 300, 200, [](auto& look) { look.desktop = 1; }),
                          false);
    ASSERT_TRUE(back && front && dock && elsewhere);

    auto listed = server->onScreenWindows();
    ASSERT_TRUE(listed);
    auto order = numbers(*listed);
    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(order[0], front->id());
    EXPECT_EQ(order[1], back->id());
    // Docks are desktop elements; a window on another desktop is not on screen.
    EXPECT_EQ(std::count(order.begin(), order.end(), dock->id()), 0);
    EXPECT_EQ(std::count(order.begin(), order.end(), elsewhere->id()), 0);
    const auto& entry = (*listed)[1];
    EXPECT_EQ(entry.name, "Grüße aus Köln");
    EXPECT_EQ(entry.ownerPID, back->pid());
    EXPECT_EQ(entry.layer, 0);
    EXPECT_EQ(entry.isOnScreen, true);
    EXPECT_EQ(entry.bounds, frameOf(*back));
    EXPECT_GT(entry.bounds->height(), 200) << "the frame holds the title bar";

    auto all = server->allWindows();
    ASSERT_TRUE(all);
    auto everything = numbers(*all);
    EXPECT_EQ(std::count(everything.begin(), everything.end(), elsewhere->id()), 1);
    EXPECT_EQ(server->windowInfo(elsewhere->id())->isOnScreen, false);

    // Nothing changed: the list is what it was, and no request went to the server for it.
    auto sent = windows->requestsSent();
    EXPECT_EQ(server->onScreenWindows(), listed);
    EXPECT_EQ(windows->requestsSent(), sent);

    // A title that changes is read again, and only it.
    back->setTitle("Tschüss");
    ASSERT_TRUE(eventually([&] { return windows->known(back->id())->name == "Tschüss"; }));
    EXPECT_LE(windows->requestsSent() - sent, 3u);

    std::uint32_t gone = front->id();
    front.reset();
    ASSERT_TRUE(eventually([&] { return !server->windowInfo(gone); }));
    EXPECT_EQ(numbers(*server->onScreenWindows())[0], back->id());
}

// The window list tells of a moved window from the server's own events, so a follower of a
// window can rest while none come; a subscription that ended hears nothing.
TEST_F(X11WindowsTest, TheWindowListTellsOfAMovedWindow) {
    auto window = open("Told", 910051, placed(100, 100, 300, 200));
    ASSERT_TRUE(window);
    AXElement element = X11Accessibility::windowElement(window->id());
    int told = 0;
    auto changes = server->observeWindowChanges([&] { ++told; });
    ASSERT_TRUE(changes.isActive());
    ASSERT_EQ(accessibility->setAttributeValue(element, "AXPosition", Point{40, 60}), AXError::success);
    EXPECT_TRUE(eventually([&] { return told > 0; }));

    changes.cancel();
    told = 0;
    ASSERT_EQ(accessibility->setAttributeValue(element, "AXPosition", Point{80, 90}), AXError::success);
    EXPECT_EQ(axFrame(element)->origin, (Point{80, 90}));
    EXPECT_EQ(told, 0);
}

TEST_F(X11WindowsTest, AFrameSetThroughAccessibilityLandsWhereAskedWithinTheWindowsSizeHints) {
    auto plain = open("MovePlain", 910011, placed(100, 100, 300, 200));
    ASSERT_TRUE(plain);
    AXElement element = X11Accessibility::windowElement(plain->id());
    EXPECT_EQ(accessibility->isAttributeSettable(element, "AXSize").value, true);
    const Point start = frameOf(*plain).origin;
    ASSERT_EQ(accessibility->setAttributeValue(element, "AXSize", Size{500, 400}), AXError::success);
    // A new size alone keeps the window's place.
    EXPECT_TRUE(eventually([&] { return frameOf(*plain) == Rect(start, Size{500, 400}); })) << frameOf(*plain);
    ASSERT_EQ(accessibility->setAttributeValue(element, "AXPosition", Point{40, 60}), AXError::success);
    // The call answers the frame asked for at once, and the frame, decorations included, gets there.
    EXPECT_EQ(axFrame(element), Rect(40, 60, 500, 400));
    EXPECT_TRUE(eventually([&] { return frameOf(*plain) == Rect(40, 60, 500, 400); })) << frameOf(*plain);
    EXPECT_EQ(axFrame(element), Rect(40, 60, 500, 400));

    auto fixed = open("MoveFixed", 910012, placed(100, 100, 300, 200, [](auto& look) {
                          look.minimum = {300, 200};
                          look.maximum = {300, 200};
                      }));
    ASSERT_TRUE(fixed);
    AXElement fixedElement = X11Accessibility::windowElement(fixed->id());
    EXPECT_EQ(accessibility->isAttributeSettable(fixedElement, "AXSize").value, false);
    auto before = axFrame(fixedElement);
    ASSERT_TRUE(before);
    EXPECT_EQ(accessibility->setAttributeValue(fixedElement, "AXSize", Size{600, 500}), AXError::success);
    EXPECT_EQ(axFrame(fixedElement)->size, before->size);
    EXPECT_EQ(fixed->geometry().width, 300);

    // A terminal's character cells (increments of 10 × 20 from 0) and a minimum size.
    auto cells = open("MoveCells", 910013, placed(100, 100, 400, 300, [](auto& look) {
                          look.minimum = {200, 100};
                          look.increment = {10, 20};
                      }));
    ASSERT_TRUE(cells);
    AXElement cellsElement = X11Accessibility::windowElement(cells->id());
    const auto& seen = known(*cells);
    const double decorationWidth = seen.extentLeft + seen.extentRight;
    const double decorationHeight = seen.extentTop + seen.extentBottom;
    ASSERT_EQ(accessibility->setAttributeValue(cellsElement, "AXSize",
                                               Size{455 + decorationWidth, 333 + decorationHeight}),
              AXError::success);
    EXPECT_TRUE(eventually([&] { return cells->geometry().width == 450 && cells->geometry().height == 320; }));
    ASSERT_EQ(accessibility->setAttributeValue(cellsElement, "AXSize", Size{50, 50}), AXError::success);
    EXPECT_TRUE(eventually([&] { return cells->geometry().width == 200 && cells->geometry().height == 100; }));
    EXPECT_TRUE(eventually([&] { return accessibility->movesInFlight() == 0; }));

    // Asking for the frame it has asks the window manager nothing (the news the moves above
    // still bring may be read meanwhile).
    auto asked = windows->asksSent();
    EXPECT_EQ(accessibility->setAttributeValue(element, "AXPosition", Point{40, 60}), AXError::success);
    EXPECT_EQ(accessibility->setAttributeValue(element, "AXSize", Size{500, 400}), AXError::success);
    EXPECT_EQ(windows->asksSent(), asked);
}

TEST_F(X11WindowsTest, MinimisingFullScreenClosingAndAWindowThatIsGone) {
    auto window = open("StateWindow", 910021, placed(100, 100, 300, 200));
    auto other = open("StateOther", 910022, placed(500, 300, 300, 200));
    ASSERT_TRUE(window && other);
    AXElement element = X11Accessibility::windowElement(window->id());
    EXPECT_EQ(accessibility->copyAttributeValue(element, "AXSubrole").value, platform::AXValue("AXStandardWindow"));
    EXPECT_EQ(accessibility->copyAttributeValue(element, "AXMain").value, platform::AXValue(false));

    ASSERT_EQ(accessibility->setAttributeValue(element, "AXMinimized", true), AXError::success);
    EXPECT_EQ(accessibility->copyAttributeValue(element, "AXMinimized").value, platform::AXValue(true));
    EXPECT_EQ(server->windowInfo(window->id())->isOnScreen, false);
    ASSERT_EQ(accessibility->setAttributeValue(element, "AXMinimized", false), AXError::success);
    EXPECT_EQ(accessibility->copyAttributeValue(element, "AXMinimized").value, platform::AXValue(false));
    // Shown again by activation: it is the active window now.
    EXPECT_EQ(accessibility->copyAttributeValue(element, "AXMain").value, platform::AXValue(true));

    ASSERT_EQ(accessibility->setAttributeValue(element, "AXFullScreen", true), AXError::success);
    EXPECT_EQ(accessibility->copyAttributeValue(element, "AXFullScreen").value, platform::AXValue(true));
    EXPECT_TRUE(eventually([&] { return axFrame(element) == screens->toPoints(Rect(Point{}, windows->rootSize())); }));
    ASSERT_EQ(accessibility->setAttributeValue(element, "AXFullScreen", false), AXError::success);
    EXPECT_EQ(accessibility->copyAttributeValue(element, "AXFullScreen").value, platform::AXValue(false));

    AXElement otherElement = X11Accessibility::windowElement(other->id());
    auto button = accessibility->copyAttributeValue(otherElement, "AXCloseButton");
    ASSERT_TRUE(button.ok() && button.value->element());
    EXPECT_EQ(accessibility->performAction(*button.value->element(), "AXPress"), AXError::success);
    EXPECT_TRUE(other->waitForCloseRequest());

    std::uint32_t id = other->id();
    const std::int32_t otherPid = other->pid();
    other.reset();
    ASSERT_TRUE(eventually([&] { return !windows->known(id); }));
    EXPECT_EQ(accessibility->copyAttributeValue(otherElement, "AXTitle").error, AXError::invalidUIElement);
    EXPECT_EQ(accessibility->setAttributeValue(otherElement, "AXPosition", Point{0, 0}), AXError::invalidUIElement);
    EXPECT_EQ(accessibility->windowNumber(otherElement).error, AXError::invalidUIElement);
    EXPECT_EQ(accessibility->processIdentifier(otherElement).value, otherPid);
}

TEST_F(X11WindowsTest, ApplicationsHoldTheirWindowsAndThePointFindsTheWindowInFront) {
    auto first = open("AppFirst", 910031, placed(100, 100, 400, 300));
    auto second = open("AppSecond", 910031, placed(150, 150, 400, 300));
    auto covering = open("AppCovering", 910032, placed(300, 200, 400, 300));
    ASSERT_TRUE(first && second && covering);
    AXElement application = accessibility->applicationElement(first->pid());
    auto list = accessibility->copyAttributeValue(application, "AXWindows");
    ASSERT_TRUE(list.ok());
    EXPECT_EQ(*list.value->elements(), (std::vector<AXElement>{X11Accessibility::windowElement(second->id()),
                                                               X11Accessibility::windowElement(first->id())}));
    // The active window belongs to another application: its frontmost window is its focused one.
    EXPECT_EQ(accessibility->copyAttributeValue(application, "AXFocusedWindow").value,
              platform::AXValue(X11Accessibility::windowElement(second->id())));
    EXPECT_EQ(accessibility->copyAttributeValue(application, "AXFrontmost").value, platform::AXValue(false));
    // A process that cannot exist (above the kernel's largest pid): a low pid may be a kernel thread.
    EXPECT_EQ(accessibility->copyAttributeValue(accessibility->applicationElement(0x7ffffff0), "AXWindows").error,
              AXError::cannotComplete);

    Rect covered = frameOf(*covering);
    Point inside{covered.minX() + 20, covered.minY() + 40};
    auto hit = accessibility->elementAtPosition(accessibility->systemWideElement(), screens->toPoints(inside));
    EXPECT_EQ(hit.value, X11Accessibility::windowElement(covering->id()));
    // Asked of the application behind: the window in front hides its windows there.
    EXPECT_EQ(accessibility->elementAtPosition(application, screens->toPoints(inside)).error, AXError::noValue);
    Point onlyFirst{frameOf(*first).minX() + 10, frameOf(*first).minY() + 10};
    EXPECT_EQ(accessibility->elementAtPosition(application, screens->toPoints(onlyFirst)).value,
              X11Accessibility::windowElement(first->id()));
    EXPECT_EQ(accessibility->elementAtPosition(accessibility->systemWideElement(), Point{1270, 790}).error,
              AXError::noValue);
}

TEST_F(X11WindowsTest, AScreensVisibleFrameLeavesOutThePanels) {
    auto screen = screens->screens();
    ASSERT_EQ(screen.size(), 1u);
    Size root = windows->rootSize();
    EXPECT_EQ(screen[0].frame, Rect(0, 0, root.width, root.height));
    EXPECT_EQ(screen[0].visibleFrame, screen[0].frame);

    // A panel along the top, 30 pixels high.
    auto panel = open("TopPanel", 910041,
                      placed(0, 0, static_cast<int>(root.width), 30,
                             [&](auto& look) {
                                 look.type = "_NET_WM_WINDOW_TYPE_DOCK";
                                 look.strut = {0, 0, 30, 0, 0, 0, 0, 0, 0, static_cast<long>(root.width) - 1, 0, 0};
                             }),
                      false);
    ASSERT_TRUE(panel);
    Rect expected(0, 0, root.width, root.height - 30);
    EXPECT_TRUE(eventually([&] { return screens->screens()[0].visibleFrame == expected; }))
        << screens->screens()[0].visibleFrame;
    panel.reset();
    EXPECT_TRUE(eventually([&] { return screens->screens()[0].visibleFrame == screens->screens()[0].frame; }));
}

} // namespace

} // namespace corvane
