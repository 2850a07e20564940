/*
 * Drives the on-screen copy of a frozen window through a simulated desktop and checks its panel,
 * its capture stream and the input it passes on. The scene freezes one Notes window; a tick then
 * makes the pins update the mirror, which places the panel and starts or restarts the stream.
 * Clicks and scrolls enter through the headless panel's click view and come out as posted events,
 * which the tests read back from the desktop's effects. A test changes the window first and ticks
 * afterwards, because the mirror picks up the change on a tick.
 */
#include "FrozenWindowScene.h"

#include "Quillmont/windows/WindowManager.h"
#include "Quillmont/windows/interaction/PinMirror.h"
#include "Quillmont/windows/interaction/PinOnTop.h"
#include "platform/sim/SimulatedDesktop.h"
#include "support/WindowManagerLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvane {

using platform::AXError;
using platform::MouseEvent;
using platform::MouseEventType;
using platform::ScrollEvent;
using platform::sim::PostedEventEffect;
using platform::sim::SimulatedApplication;
using platform::sim::SimulatedWindow;

namespace {

// Notes' window "Groceries" at (100, 100, 600, 400) is frozen and on another desktop, so its
// mirror shows; in screen coordinates the mirror sits at (100, 400, 600, 400) on the 1440 × 900
// screen. Safari is in front.
struct PinMirrorScene : FrozenWindowScene {
    // The tick comes last because it shows the panel and requests the first stream. That request
    // counts, so tests find startRequestCount at 1 before they do anything themselves.
    PinMirrorScene() {
        desktop.makeFrontmost(safari);
        pins.toggle(groceries.elementHandle());
        groceries.setOnOtherDesktop(true);
        tick();
    }

    // Valid only while Groceries is frozen, since pins.mirror gives null otherwise. Freezing again
    // after an unpin makes a new mirror, so tests call this afresh instead of keeping the
    // reference.
    PinMirror& mirror() { return *pins.mirror(groceries.number()); }
    HeadlessMirrorPanel& panel() { return static_cast<HeadlessMirrorPanel&>(mirror().panel()); }
    ClickView& clicks() { return *panel().clicks(); }
    // Returns the mouse events posted since the test began, not since the last call, so a second
    // gesture adds to the count of the first. Each must have been sent to Notes' process.
    std::vector<MouseEvent> mouseEvents() {
        std::vector<MouseEvent> events;
        for (const auto& posted : desktop.effects().of<PostedEventEffect>()) {
            if (const auto* mouse = std::get_if<MouseEvent>(&posted.event)) {
                EXPECT_EQ(posted.target, platform::EventTarget::process(notes.processIdentifier()));
                events.push_back(*mouse);
            }
        }
        return events;
    }
    std::vector<ScrollEvent> scrollEvents() {
        std::vector<ScrollEvent> events;
        for (const auto& posted : desktop.effects().of<PostedEventEffect>()) {
            if (const auto* scroll = std::get_if<ScrollEvent>(&posted.event)) events.push_back(*scroll);
        }
        return events;
    }
    platform::sim::SimulatedWindowCapture& capture() { return desktop.windowCapture(); }
};

class PinMirrorTest : public testing::Test, protected PinMirrorScene {};

} // namespace

TEST_F(PinMirrorTest, TheMirrorSitsOverTheWindowWithTheDotInItsCorner) {
    EXPECT_TRUE(panel().isVisible());
    EXPECT_EQ(panel().frame(), Rect(100, 400, 600, 400));
    EXPECT_EQ(panel().level(), MirrorPanelView::panelLevel);
    EXPECT_TRUE(panel().dotPinned());
    // In panel coordinates, 24 in from the right edge (600 − 24 = 576) and 20 down from the top
    // (400 − 20 = 380). The same distances hold once the panel is 500 × 300.
    EXPECT_EQ(panel().dotFrame(), Rect(576, 380, 14, 14));
    groceries.setFrame(Rect(150, 100, 500, 300));
    tick();
    // The y axis turns over between window and panel: 900 − 100 − 300 = 500.
    EXPECT_EQ(panel().frame(), Rect(150, 500, 500, 300));
    EXPECT_EQ(panel().dotFrame(), Rect(476, 280, 14, 14));
}

TEST_F(PinMirrorTest, TheStreamCapturesTheWindowAtTheScreensScaleAndShowsItsFrames) {
    auto stream = capture().runningStream(groceries.number());
    ASSERT_TRUE(stream);
    // The headless panel knows no screen scale: twice the points.
    EXPECT_EQ(stream->pixelWidth, 1200);
    EXPECT_EQ(stream->pixelHeight, 800);
    EXPECT_TRUE(mirror().hasStream());
    tick(6);
    EXPECT_GE(panel().framesShown(), 2);
    ASSERT_TRUE(panel().shownFrame());
    EXPECT_EQ(panel().shownFrame()->pixelWidth, 1200);
}

TEST_F(PinMirrorTest, AResizedWindowRestartsTheStreamAnUnchangedOneKeepsIt) {
    // The running stream was started at twice the points. A new scale alone doesn't restart it;
    // the resize below does, and that stream uses the scale of 1, hence 500 pixels for 500 points.
    panel().setBackingScaleFactor(1);
    tick(5);
    EXPECT_EQ(capture().startRequestCount(), 1);
    groceries.setFrame(Rect(100, 100, 500, 300));
    tick();
    EXPECT_EQ(capture().startRequestCount(), 2);
    EXPECT_EQ(capture().stopRequestCount(), 1);
    ASSERT_EQ(capture().runningStreams().size(), 1u);
    EXPECT_EQ(capture().runningStream(groceries.number())->pixelWidth, 500);
    EXPECT_EQ(mirror().streamSize(), (Size{500, 300}));
}

TEST_F(PinMirrorTest, RestartsAreSerialised) {
    capture().setStartDelay(0.5);
    groceries.setFrame(Rect(100, 100, 500, 300));
    tick();
    EXPECT_TRUE(mirror().isStarting());
    groceries.setFrame(Rect(100, 100, 400, 300));
    tick(10);
    // One request from the scene and one for 500 × 300. The change to 400 × 300 asks for nothing
    // while a start is pending, or two streams could run for one window.
    EXPECT_EQ(capture().startRequestCount(), 2);
    // Set before the clock moves, so that the follow-up start can finish within the same advance.
    // Its 400 points at scale 2 make 800 pixels.
    capture().setStartDelay(0);
    desktop.scheduler().advance(0.5);
    // The start in flight ended; the next update restarts for the size the window has now.
    EXPECT_EQ(capture().runningStream(groceries.number())->pixelWidth, 800);
    EXPECT_EQ(capture().runningStreams().size(), 1u);
    EXPECT_EQ(mirror().streamSize(), (Size{400, 300}));
}

TEST_F(PinMirrorTest, AFailedStartIsLoggedAndTriedAgain) {
    pins.unpin(groceries.number());
    capture().failNextStart("The user declined capture");
    pins.toggle(groceries.elementHandle());
    tick();
    EXPECT_FALSE(mirror().hasStream());
    // A failed start leaves no size behind, so the mirror doesn't report one that no stream
    // delivers.
    EXPECT_EQ(mirror().streamSize(), (Size{}));
    EXPECT_EQ(windowManagerLogLines(desktop),
              (std::vector<std::string>{"pin mirror failed: The user declined capture"}));
    tick();
    EXPECT_TRUE(mirror().hasStream());
    EXPECT_EQ(windowManagerLogLines(desktop).size(), 1u);
}

TEST_F(PinMirrorTest, AWindowCaptureCannotSeeIsTriedAgainSilently) {
    pins.unpin(groceries.number());
    capture().setCapturable(groceries.number(), false);
    pins.toggle(groceries.elementHandle());
    tick(3);
    EXPECT_FALSE(mirror().hasStream());
    // One of these is the scene's own start, so the new mirror has asked at least twice in three
    // ticks.
    EXPECT_GE(capture().startRequestCount(), 3);
    // From here the window itself can be captured, and the unavailable content alone keeps the
    // stream from starting. That leaves the log empty too.
    capture().setContentAvailable(false);
    capture().setCapturable(groceries.number(), true);
    tick(2);
    EXPECT_FALSE(mirror().hasStream());
    EXPECT_TRUE(windowManagerLogLines(desktop).empty());
}

TEST_F(PinMirrorTest, WithoutScreenRecordingThePanelStaysHiddenAndNothingIsCaptured) {
    pins.unpin(groceries.number());
    desktop.screenRecordingAccess().setGranted(false);
    pins.toggle(groceries.elementHandle());
    tick(3);
    // The window is still on another desktop, so the lack of permission alone keeps the panel
    // hidden. The mirror itself exists, or panel() would have nothing to return.
    EXPECT_FALSE(panel().isVisible());
    EXPECT_EQ(capture().startRequestCount(), 1); // the first mirror's
}

TEST_F(PinMirrorTest, AMirrorClosedWhileItsStreamStartsLeavesNoStreamRunning) {
    pins.unpin(groceries.number());
    capture().setStartDelay(0.5);
    pins.toggle(groceries.elementHandle());
    tick();
    EXPECT_TRUE(mirror().isStarting());
    pins.unpin(groceries.number());
    // Runs past the 0.5 s delay, so the start would complete after its mirror is gone. A stream it
    // yields must not be left running.
    desktop.scheduler().advance(1);
    EXPECT_TRUE(capture().runningStreams().empty());

    // The same for a mirror that is closed but still there.
    Log log(desktop.files(), desktop.scheduler());
    // Built by hand, because pins drops its mirror on unpin and leaves nothing to query
    // afterwards. The log and ports are declared first and so outlive the mirror.
    PinMirror::Ports ports{desktop.accessibility(),         desktop.workspace(), desktop.events(),  capture(),
                           desktop.screenRecordingAccess(), desktop.scheduler(), desktop.screens(), log};
    PinMirror direct(groceries.number(), notes.processIdentifier(), groceries.elementHandle(), ports,
                     std::make_unique<HeadlessMirrorPanel>(), {});
    direct.update(Rect(100, 400, 600, 400), true);
    EXPECT_TRUE(direct.isStarting());
    direct.close();
    desktop.scheduler().advance(1);
    EXPECT_TRUE(capture().runningStreams().empty());
    EXPECT_FALSE(direct.hasStream());
    EXPECT_FALSE(direct.isStarting());
}

TEST_F(PinMirrorTest, AClosedMirrorStopsItsStream) {
    ASSERT_EQ(capture().runningStreams().size(), 1u);
    pins.unpin(groceries.number());
    EXPECT_TRUE(capture().runningStreams().empty());
}

TEST_F(PinMirrorTest, APressOnTheCopyRaisesTheWindowAndIsForwarded) {
    // The arguments are the point in the copy, the point on the screen and the copy's height. Here
    // y goes up, while in posted locations it goes down: (50, 100) plus the mirror's origin (100,
    // 400) is (150, 500), and 900 − 500 = 400.
    clicks().mouseDown(Point{50, 100}, Point{150, 500}, 400);
    clicks().mouseDragged(Point{60, 90}, Point{160, 490});
    clicks().mouseUp(Point{60, 90});
    auto events = mouseEvents();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].type, MouseEventType::leftMouseDown);
    EXPECT_EQ(events[0].location, (Point{150, 400}));
    EXPECT_EQ(events[1].type, MouseEventType::leftMouseDragged);
    EXPECT_EQ(events[1].location, (Point{160, 410}));
    EXPECT_EQ(events[2].type, MouseEventType::leftMouseUp);
    for (const auto& event : events) {
        EXPECT_EQ(event.button, platform::MouseButton::left);
        EXPECT_EQ(event.fields.integer(platform::eventField::mouseEventClickState), 1);
        EXPECT_EQ(event.fields.integer(platform::eventField::mouseEventWindowUnderMousePointer), groceries.number());
        EXPECT_EQ(event.fields.integer(platform::eventField::mouseEventWindowUnderMousePointerThatCanHandleThisEvent),
                  groceries.number());
    }
    EXPECT_EQ(desktop.frontmost(), &notes);
    ASSERT_FALSE(desktop.performedActions().empty());
    EXPECT_EQ(desktop.performedActions().back().action, "AXRaise");
    EXPECT_EQ(desktop.performedActions().back().element, groceries.elementHandle());
}

TEST_F(PinMirrorTest, ThePressKeepsTheCopyShownUntilATenthOfASecondAfterRelease) {
    // Back on this desktop, the copy shows because Cover overlaps the window, not because the
    // window is elsewhere.
    groceries.setOnOtherDesktop(false);
    safari.addWindow(Rect(100, 100, 600, 400), "Cover");
    tick();
    ASSERT_TRUE(panel().isVisible());
    // Activating Notes makes the rule say "not visible"; the press in progress keeps the copy.
    clicks().mouseDown(Point{50, 100}, Point{150, 500}, 400);
    tick(5);
    EXPECT_TRUE(panel().isVisible());
    clicks().mouseUp(Point{50, 100});
    tick(5);
    EXPECT_TRUE(panel().isVisible());
    // Five ticks after the release fall inside the tenth of a second, seven fall outside it.
    tick(2);
    EXPECT_FALSE(panel().isVisible());
}

TEST_F(PinMirrorTest, APressOnTheTopStripClicksOrMovesTheWindow) {
    // Released within 3 points: a click.
    clicks().mouseDown(Point{50, 380}, Point{150, 520}, 400);
    // A press 20 points below the top edge is held back, as it may still become a click or a move.
    // For a click it is posted together with the release.
    EXPECT_TRUE(mouseEvents().empty());
    clicks().mouseDragged(Point{52, 381}, Point{152, 521});
    clicks().mouseUp(Point{52, 381});
    auto events = mouseEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].type, MouseEventType::leftMouseDown);
    EXPECT_EQ(events[1].type, MouseEventType::leftMouseUp);
    // Taken from the release point in the copy: 900 − (400 + 381) = 119.
    EXPECT_EQ(events[1].location, (Point{152, 119}));

    // Moved further: the real window follows and nothing is posted.
    clicks().mouseDown(Point{50, 380}, Point{150, 520}, 400);
    clicks().mouseDragged(Point{60, 375}, Point{160, 515});
    clicks().mouseDragged(Point{70, 370}, Point{170, 510});
    clicks().mouseUp(Point{70, 370});
    EXPECT_EQ(mouseEvents().size(), 2u);
    // The pointer went 20 right and 10 down in total. Window coordinates grow downwards, so the
    // origin goes from (100, 100) to (120, 110).
    EXPECT_EQ(groceries.frame().origin, (Point{120, 110}));
}

TEST_F(PinMirrorTest, AStripPressOnAWindowWhosePositionCannotBeReadIsAPlainPress) {
    // A move needs the window's starting position. Without it the press is posted at once instead
    // of waiting for the release.
    desktop.refuseAttribute(groceries.elementHandle(), "AXPosition", AXError::cannotComplete);
    clicks().mouseDown(Point{50, 380}, Point{150, 520}, 400);
    auto events = mouseEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, MouseEventType::leftMouseDown);
}

TEST_F(PinMirrorTest, ScrollsAreForwardedInPixelsFromTrackpadsAndLinesFromWheels) {
    clicks().scrollWheel(ScrollInput{true, -1.5, 2.5, Point{50, 100}});
    clicks().scrollWheel(ScrollInput{false, 0, -3, Point{50, 100}});
    auto events = scrollEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].units, platform::ScrollUnit::pixel);
    // The vertical amount comes first, and halves round away from zero: 2.5 gives 3 and −1.5 gives
    // −2.
    EXPECT_EQ(events[0].wheels, (std::vector<std::int32_t>{3, -2}));
    EXPECT_EQ(events[0].location, (Point{150, 400}));
    EXPECT_EQ(events[0].fields.integer(platform::eventField::mouseEventWindowUnderMousePointer), groceries.number());
    EXPECT_EQ(events[1].units, platform::ScrollUnit::line);
    EXPECT_EQ(events[1].wheels, (std::vector<std::int32_t>{-3, 0}));
}

TEST_F(PinMirrorTest, EventsThatCannotBeMadeAreDropped) {
    desktop.events().failCreation(platform::sim::SimulatedEvents::Creation::mouse);
    desktop.events().failCreation(platform::sim::SimulatedEvents::Creation::scroll);
    clicks().mouseDown(Point{50, 100}, Point{150, 500}, 400);
    clicks().scrollWheel(ScrollInput{true, 0, 1, Point{50, 100}});
    EXPECT_TRUE(desktop.effects().of<PostedEventEffect>().empty());
}

TEST_F(PinMirrorTest, TheDotUnfreezesTheWindowOnTheNextTurn) {
    // The click comes from the mirror's own panel, and unpinning drops that mirror. Waiting for
    // the next scheduler turn lets the click finish first.
    panel().clickDot();
    EXPECT_TRUE(pins.isPinned(groceries.number()));
    desktop.scheduler().runPending();
    EXPECT_FALSE(pins.isPinned(groceries.number()));
    EXPECT_TRUE(capture().runningStreams().empty());
}

} // namespace corvane
