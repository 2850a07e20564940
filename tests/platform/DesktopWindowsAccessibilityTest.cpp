// Accessibility over a desktop's own window list (a fake route and a manual main queue).
#include "support/FakeDesktopWindows.h"

#include "platform/AXNames.h"
#include "platform/DesktopWindowsAccessibility.h"
#include "platform/ManualScheduler.h"
#include "platform/sim/CapturedDiagnostics.h"

#include <gtest/gtest.h>

namespace corvane {

namespace {

using platform::AXElement;
using platform::AXError;
using platform::AXValue;
using platform::DesktopWindow;
using platform::DesktopWindowsAccessibility;
namespace AXAttribute = platform::AXAttribute;

// The app id is derived from the pid and the title from the id, so windows with the same pid
// belong to one app: id 5 with pid 201 is "Window 5" of org.test.App201. Fields not set here, such
// as minimized, keep their defaults.
DesktopWindow listedWindow(std::uint32_t id, std::int32_t pid, Rect frame, bool focused = false) {
    DesktopWindow window;
    window.id = id;
    window.appId = "org.test.App" + std::to_string(pid);
    window.title = "Window " + std::to_string(id);
    window.pid = pid;
    window.processConfirmed = true;
    window.frame = frame;
    window.focused = focused;
    return window;
}

// Joins the accessibility object to a fake route on one side and a hand-driven queue on the other.
// Reads are answered from desktop.list, changes appear as text in desktop.requests, and finished
// moves arrive in heard. Queued work and timeouts wait until a test calls runPending() or
// advance().
class DesktopWindowsAccessibilityTest : public testing::Test {
protected:
    void SetUp() override {
        // Front to back.
        desktop.list = {listedWindow(7, 201, Rect(100, 100, 500, 400), true),
                        listedWindow(3, 202, Rect(0, 0, 800, 600)), listedWindow(5, 201, Rect(900, 50, 300, 200))};
        make();
    }
    // The options hold plain pointers to members of this fixture, so those have to outlive the
    // object built here.
    void make() {
        accessibility = std::make_unique<DesktopWindowsAccessibility>(
            DesktopWindowsAccessibility::Options{.windows = &desktop,
                                                 .mainQueue = &scheduler,
                                                 .diagnostics = &diagnostics,
                                                 .applicationName = [](std::int32_t pid) -> std::optional<std::string> {
                                                     // Only process 201 has a name; for any other the
                                                     // lookup answers that there is none.
                                                     if (pid == 201) return "Test App";
                                                     // How long a frame other than the one asked for must
                                                     // stay before it counts as the desktop's answer.
                                                     return std::nullopt;
                                                 },
                                                 .settleTime = 0.1});
        // The subscription is stored in a member so that it lasts as long as the test needs to
        // hear outcomes.
        outcomes = accessibility->observeFrameOutcomes(
            [this](const platform::Accessibility::FrameOutcome& outcome) { heard.push_back(outcome); });
    }
    // A failed read marks the test as failed but lets it go on, with a text that equals none of
    // the expected values.
    AXValue read(AXElement element, std::string_view attribute) {
        auto result = accessibility->copyAttributeValue(element, attribute);
        EXPECT_TRUE(result.ok()) << attribute;
        return result.value.value_or(AXValue(std::string("<none>")));
    }
    // Builds the element from the id alone, so a test can also name a window that has left the
    // list.
    AXElement window(std::uint32_t id) { return DesktopWindowsAccessibility::windowElement(id); }

    platform::ManualScheduler scheduler{50};
    platform::sim::CapturedDiagnostics diagnostics;
    FakeDesktopWindows desktop;
    // Declared after the queue, the diagnostics and the route it points to, so it is destroyed
    // before them. The subscription comes last and goes first, while the object and heard still
    // exist.
    std::unique_ptr<DesktopWindowsAccessibility> accessibility;
    std::vector<platform::Accessibility::FrameOutcome> heard;
    platform::Subscription outcomes;
};

} // namespace

TEST_F(DesktopWindowsAccessibilityTest, ApplicationsAndWindowsAnswerAsOnAWindowManager) {
    AXElement app = accessibility->applicationElement(201);
    EXPECT_EQ(read(app, AXAttribute::role), AXValue("AXApplication"));
    EXPECT_EQ(read(app, AXAttribute::title), AXValue("Test App"));
    // The app's windows keep the front-to-back order of the list, 7 before 5; window 3 belongs to
    // process 202 and is left out.
    EXPECT_EQ(read(app, AXAttribute::windows), AXValue(std::vector<AXElement>{window(7), window(5)}));
    EXPECT_EQ(read(app, AXAttribute::focusedWindow), AXValue(window(7)));
    EXPECT_EQ(read(app, AXAttribute::mainWindow), AXValue(window(7)));
    EXPECT_EQ(read(app, AXAttribute::hidden), AXValue(false));
    // Without the focus, its front window that is not minimised.
    AXElement other = accessibility->applicationElement(202);
    EXPECT_EQ(read(other, AXAttribute::focusedWindow), AXValue(window(3)));
    // Changes the list in place without announcing it; the reads that follow must still see the
    // new state.
    desktop.find(3)->minimized = true;
    // An app counts as hidden once its windows are all minimised, and 202 has just this one.
    EXPECT_EQ(read(other, AXAttribute::hidden), AXValue(true));
    EXPECT_EQ(accessibility->copyAttributeValue(other, AXAttribute::focusedWindow).error, AXError::noValue);
    // Derived from the focused window: 7 has the focus and belongs to process 201.
    EXPECT_EQ(read(accessibility->systemWideElement(), AXAttribute::focusedApplication), AXValue(app));

    EXPECT_EQ(read(window(5), AXAttribute::role), AXValue("AXWindow"));
    EXPECT_EQ(read(window(5), AXAttribute::subrole), AXValue("AXStandardWindow"));
    EXPECT_EQ(read(window(5), AXAttribute::title), AXValue("Window 5"));
    EXPECT_EQ(read(window(5), AXAttribute::position), AXValue(Point{900, 50}));
    EXPECT_EQ(read(window(5), AXAttribute::size), AXValue(Size{300, 200}));
    EXPECT_EQ(read(window(5), AXAttribute::minimized), AXValue(false));
    EXPECT_EQ(read(window(5), AXAttribute::fullScreen), AXValue(false));
    EXPECT_EQ(read(window(5), AXAttribute::focused), AXValue(false));
    EXPECT_EQ(read(window(7), AXAttribute::main), AXValue(true));
    // The button is an element of its own, with its own role, and can be pressed like a window is
    // raised.
    auto closeButton = read(window(5), AXAttribute::closeButton);
    ASSERT_TRUE(closeButton.element());
    AXElement close = *closeButton.element();
    EXPECT_EQ(read(close, AXAttribute::role), AXValue("AXButton"));
    EXPECT_EQ(accessibility->windowNumber(window(5)).value, 5u);
    EXPECT_EQ(accessibility->processIdentifier(window(5)).value, 201);

    // Front to back: the point in both 7 and 3 is 7's.
    EXPECT_EQ(accessibility->elementAtPosition(accessibility->systemWideElement(), Point{150, 150}).value, window(7));
    // The point lies in window 3 alone, since 7 starts at (100, 100).
    EXPECT_EQ(accessibility->elementAtPosition(accessibility->systemWideElement(), Point{50, 50}).error,
              AXError::noValue); // 3 is minimised
    // The search is limited to process 202: window 7 is at this point but belongs to 201.
    EXPECT_EQ(accessibility->elementAtPosition(other, Point{150, 150}).error, AXError::noValue);

    // Gone: invalid, its process still known.
    desktop.list.erase(desktop.list.begin() + 2);
    EXPECT_EQ(accessibility->copyAttributeValue(window(5), AXAttribute::title).error, AXError::invalidUIElement);
    EXPECT_EQ(accessibility->processIdentifier(window(5)).value, 201);
}

TEST_F(DesktopWindowsAccessibilityTest, ChangesAndActionsBecomeTheRoutesRequests) {
    // These requests reach the route within the call, with no runPending() in between; only frame
    // changes wait for the queue.
    EXPECT_EQ(accessibility->setAttributeValue(window(5), AXAttribute::minimized, AXValue(true)), AXError::success);
    EXPECT_EQ(accessibility->setAttributeValue(window(5), AXAttribute::fullScreen, AXValue(true)), AXError::success);
    EXPECT_EQ(accessibility->setAttributeValue(window(5), AXAttribute::main, AXValue(true)), AXError::success);
    // The focused window is main already.
    EXPECT_EQ(accessibility->setAttributeValue(window(7), AXAttribute::focused, AXValue(true)), AXError::success);
    EXPECT_EQ(accessibility->performAction(window(3), platform::AXAction::raise), AXError::success);
    EXPECT_EQ(accessibility->performAction(DesktopWindowsAccessibility::closeButtonElement(3),
                                           platform::AXAction::press),
              AXError::success);
    // Hiding an app becomes one minimise request per window, front to back: 7, then 5. Window 5 is
    // asked again although it was asked once above.
    EXPECT_EQ(accessibility->setAttributeValue(accessibility->applicationElement(201), AXAttribute::hidden,
                                               AXValue(true)),
              AXError::success);
    // Comparing the whole list also shows that focusing window 7 sent nothing.
    EXPECT_EQ(desktop.requests,
              (std::vector<std::string>{"setMinimized 5 true", "setFullScreen 5 true", "activate 5", "raise 3",
                                        "close 3", "setMinimized 7 true", "setMinimized 5 true"}));
    EXPECT_EQ(accessibility->setAttributeValue(window(5), AXAttribute::title, AXValue("x")),
              AXError::attributeUnsupported);

    // What the route cannot do is not settable, and fails.
    desktop.abilityBits &= ~FakeDesktopWindows::Ability::fullScreen;
    EXPECT_EQ(accessibility->isAttributeSettable(window(5), AXAttribute::fullScreen).value, false);
    EXPECT_EQ(accessibility->setAttributeValue(window(5), AXAttribute::fullScreen, AXValue(true)),
              AXError::cannotComplete);
}

TEST_F(DesktopWindowsAccessibilityTest, APositionAndSizeSetInOneTurnAreOneRequestAndTheFrameAskedIsAnsweredUntilShown) {
    // Window 5 starts at (900, 50, 300, 200). The position alone would ask for (40, 60, 300, 200);
    // the size set next has to join that pending frame, or the desktop would get two moves.
    EXPECT_EQ(accessibility->setAttributeValue(window(5), AXAttribute::position, AXValue(Point{40, 60})),
              AXError::success);
    EXPECT_EQ(accessibility->setAttributeValue(window(5), AXAttribute::size, AXValue(Size{640, 480})),
              AXError::success);
    // Nothing goes out from within the call.
    EXPECT_TRUE(desktop.requests.empty());
    EXPECT_EQ(read(window(5), AXAttribute::position), AXValue(Point{40, 60}));
    scheduler.runPending();
    EXPECT_EQ(desktop.requests, std::vector<std::string>{"setFrame 5 (40, 60, 640, 480)"});
    // Until the list shows the desktop's answer, the window answers the frame asked for.
    desktop.tell();
    scheduler.runPending();
    EXPECT_EQ(read(window(5), AXAttribute::size), AXValue(Size{640, 480}));
    EXPECT_TRUE(heard.empty());
    // The listed frame now equals the one asked for, so the move ends at the next turn of the
    // queue, without waiting for the settle time.
    desktop.change(5, [](DesktopWindow& w) { w.frame = Rect(40, 60, 640, 480); });
    EXPECT_EQ(desktop.reentrantCalls, 0);
    scheduler.runPending();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_TRUE(heard[0].reached);
    EXPECT_EQ(heard[0].window, window(5));
    EXPECT_EQ(heard[0].asked, Rect(40, 60, 640, 480));
    EXPECT_EQ(accessibility->movesInFlight(), 0u);

    // The desktop gives another frame and keeps it: that is its answer.
    accessibility->setAttributeValue(window(5), AXAttribute::position, AXValue(Point{0, 0}));
    scheduler.runPending();
    desktop.change(5, [](DesktopWindow& w) { w.frame = Rect(0, 30, 640, 450); });
    scheduler.runPending();
    // Once the desktop has moved the window somewhere else, reads give the real frame at once,
    // even though the outcome is still open.
    EXPECT_EQ(read(window(5), AXAttribute::position), AXValue(Point{0, 30}));
    // No outcome yet, because this frame could be a step on the way to the one asked for.
    EXPECT_EQ(heard.size(), 1u);
    scheduler.advance(0.1);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_FALSE(heard[1].reached);
    EXPECT_EQ(heard[1].ended, Rect(0, 30, 640, 450));

    // The desktop does nothing: a timeout, the window where it was.
    accessibility->setAttributeValue(window(3), AXAttribute::size, AXValue(Size{200, 100}));
    scheduler.runPending();
    EXPECT_EQ(desktop.requests.back(), "setFrame 3 (0, 0, 200, 100)");
    // Nothing is reported after 0.9; the further 0.1 completes the full 1.0 after which the move
    // is given up.
    scheduler.advance(0.9);
    EXPECT_EQ(heard.size(), 2u);
    scheduler.advance(0.1);
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_FALSE(heard[2].reached);
    EXPECT_EQ(heard[2].ended, Rect(0, 0, 800, 600));
    // With the move given up, reads return to the listed frame instead of the one asked for.
    EXPECT_EQ(read(window(3), AXAttribute::size), AXValue(Size{800, 600}));
    // Three moves, three requests: neither the refused frame nor the timeout led to a second try.
    EXPECT_EQ(desktop.requests.size(), 3u);
}

TEST_F(DesktopWindowsAccessibilityTest, ARouteThatCannotMoveWindowsSaysSoOnceAndTheFramesAreNotSettable) {
    desktop.abilityBits &= ~FakeDesktopWindows::Ability::frames;
    EXPECT_EQ(accessibility->isAttributeSettable(window(5), AXAttribute::position).value, false);
    EXPECT_EQ(accessibility->isAttributeSettable(window(5), AXAttribute::size).value, false);
    EXPECT_EQ(accessibility->setAttributeValue(window(5), AXAttribute::position, AXValue(Point{0, 0})),
              AXError::cannotComplete);
    EXPECT_EQ(accessibility->setAttributeValue(window(5), AXAttribute::size, AXValue(Size{10, 10})),
              AXError::cannotComplete);
    // A third refusal, on another window, shows that the message is given once for the route and
    // not once per window.
    EXPECT_EQ(accessibility->setAttributeValue(window(3), AXAttribute::position, AXValue(Point{0, 0})),
              AXError::cannotComplete);
    // Runs the queue so that a request put off until later would show up in the empty list checked
    // next.
    scheduler.runPending();
    EXPECT_TRUE(desktop.requests.empty());
    EXPECT_EQ(diagnostics.lines(), std::vector<std::string>{"Fake desktop does not let programs move windows"});
}

TEST_F(DesktopWindowsAccessibilityTest, TrustIsTheRouteAnsweringAndItsReasonSaysWhatIsMissing) {
    EXPECT_TRUE(accessibility->isTrusted());
    EXPECT_EQ(accessibility->trustSource(), platform::Accessibility::TrustSource::windowManager);
    EXPECT_EQ(accessibility->untrustedReason(), "");
    // The route stops answering while its list stays filled, so the errors below come from the
    // lost trust and not from a missing window.
    desktop.answers = false;
    EXPECT_FALSE(accessibility->isTrusted());
    EXPECT_EQ(accessibility->untrustedReason(), "Turn on the fake desktop's script");
    EXPECT_EQ(accessibility->copyAttributeValue(window(5), AXAttribute::title).error, AXError::apiDisabled);
    // The refusal comes before the route is called, which the empty request list confirms.
    EXPECT_EQ(accessibility->setAttributeValue(window(5), AXAttribute::minimized, AXValue(true)), AXError::apiDisabled);
    EXPECT_TRUE(desktop.requests.empty());
}

} // namespace corvane
