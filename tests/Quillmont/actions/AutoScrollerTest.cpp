/*
 * Scrolls a window by writing its scroll bar's value on a repeating timer, and checks the speed,
 * the ends, the waiting and the reasons for stopping. Starting needs accessibility permission and
 * schedules the timer. The first tick that finds another application in front looks for its scroll
 * bar, and later ticks keep moving that same bar. The store exposes whether a run is going and a
 * status, which is set when no bar is found and cleared by the next start.
 */
#include "Quillmont/actions/AutoScroller.h"
#include "support/ActionFixture.h"

#include <gtest/gtest.h>

namespace corvane {

using platform::AXError;
using platform::sim::SimulatedApplication;
using platform::sim::SimulatedElement;
using platform::sim::SimulatedWindow;

namespace {

// Advancing the clock by this much makes one scrolling step.
constexpr double tick = AutoScroller::tickInterval;
const std::string noScrollBar = "This window doesn\u2019t expose a scrollbar Corvane can control in the background.";

class AutoScrollerTest : public ActionFixture {
protected:
    // A focused window whose scroll area holds a settable vertical scroll bar at the value.
    SimulatedElement& scrollable(SimulatedWindow& window, double value) {
        // The bar is reached through the area's AXVerticalScrollBar and must be settable, which is
        // what the last argument of set says.
        auto& area = window.element().addChild();
        auto& bar = area.addChild();
        bar.set("AXValue", value, true);
        area.set("AXVerticalScrollBar", bar.handle());
        return bar;
    }
    // Needs a number to be stored and dereferences it unchecked.
    double value(SimulatedElement& bar) { return *bar.stored("AXValue")->number(); }
    // Counts the writes to every element since the start of the test, so a caller compares two
    // readings.
    int valueWrites() {
        int writes = 0;
        for (const auto& write : desktop.attributeWrites()) writes += write.attribute == "AXValue";
        return writes;
    }

    SimulatedApplication& reader = frontApp("com.apple.Preview");
    // Initialized from reader and so declared after it. It has no scroll bar until a test adds
    // one.
    SimulatedWindow& document = *reader.focusedWindow();
};

} // namespace

TEST_F(AutoScrollerTest, ScrollsAtTheSpeedAndDirectionTheDefaultsSay) {
    struct Case {
        bool fast;
        bool upByDefault;
        std::optional<bool> up;
        double afterOneTick;
    };
    // A step is 0.002, or 0.008 when fast: from 0.5 down to 0.502 or 0.508, and up to 0.498. The
    // last two cases give a direction that overrides the default.
    const std::vector<Case> cases = {
        {false, false, std::nullopt, 0.502}, {true, false, std::nullopt, 0.508}, {false, true, std::nullopt, 0.498},
        {false, false, true, 0.498},         {true, true, false, 0.508},
    };
    for (const auto& c : cases) {
        // The index, taken from the case's place in the vector, gives each case an application of
        // its own, with a fresh bar at 0.5.
        auto& bar = scrollable(*frontApp("com.example." + std::to_string(&c - cases.data())).focusedWindow(), 0.5);
        setDefault("autoScrollFast", c.fast);
        setDefault("autoScrollUp", c.upByDefault);
        store->startAutoScroll(0, c.up);
        EXPECT_TRUE(store->isAutoScrolling());
        advance(tick);
        EXPECT_DOUBLE_EQ(value(bar), c.afterOneTick) << c.fast << c.upByDefault << c.up.value_or(false);
        store->stopAutoScroll();
    }
}

TEST_F(AutoScrollerTest, StopsAtTheEndsOfTheDocument) {
    // One step would reach 1.001, so 1.0 is written instead. The run goes on after that, and only
    // the next tick, finding the bar at its end, stops it.
    auto& bottom = scrollable(document, 0.999);
    store->startAutoScroll(0, false);
    advance(tick);
    EXPECT_EQ(value(bottom), 1.0);
    EXPECT_TRUE(store->isAutoScrolling());
    advance(tick);
    EXPECT_FALSE(store->isAutoScrolling());
    EXPECT_FALSE(store->autoScrollTimer());

    auto& second = frontApp("com.apple.TextEdit");
    scrollable(*second.focusedWindow(), 0);
    // Taken beforehand, as the first half of the test has already written values.
    int writes = valueWrites();
    store->startAutoScroll(0, true);
    advance(tick);
    EXPECT_FALSE(store->isAutoScrolling());
    EXPECT_EQ(valueWrites(), writes) << "the top is not written again";
}

TEST_F(AutoScrollerTest, ATestRunWaitsItsDelayAndForAnotherApplicationThanThisOne) {
    auto& bar = scrollable(document, 0.5);
    desktop.makeFrontmost(desktop.thisApplication());
    store->startAutoScroll(3, std::nullopt);
    // One second past the delay, and still nothing moves: with this program in front the run keeps
    // waiting instead of ending.
    advance(4);
    EXPECT_EQ(value(bar), 0.5);
    EXPECT_TRUE(store->isAutoScrolling());
    desktop.makeFrontmost(reader);
    advance(tick);
    EXPECT_DOUBLE_EQ(value(bar), 0.502);
}

TEST_F(AutoScrollerTest, KeepsDrivingItsScrollBarWhateverComesToTheFront) {
    auto& bar = scrollable(document, 0.5);
    store->startAutoScroll(0, false);
    advance(tick);
    auto& other = frontApp("com.apple.TextEdit");
    auto& otherBar = scrollable(*other.focusedWindow(), 0.5);
    // One step before the switch and two after it make 0.506, all on the first bar.
    advance(2 * tick);
    EXPECT_DOUBLE_EQ(value(bar), 0.506);
    EXPECT_EQ(value(otherBar), 0.5);
}

TEST_F(AutoScrollerTest, AWindowWithoutAScrollBarStopsTheRunWithAStatusThatTheNextStartClears) {
    store->startAutoScroll(0, false);
    advance(tick);
    EXPECT_FALSE(store->isAutoScrolling());
    EXPECT_EQ(store->autoScrollStatus(), noScrollBar);
    // Added only now, after the failed run. The status is cleared by the start itself, before any
    // tick.
    scrollable(document, 0.5);
    store->startAutoScroll(0, false);
    EXPECT_EQ(store->autoScrollStatus(), std::nullopt);
}

TEST_F(AutoScrollerTest, UnreadableOrUnwritableValuesStopTheRunSilently) {
    auto& bar = scrollable(document, 0.5);
    store->startAutoScroll(0, false);
    // Lets the run find its bar first, so the refusal that follows hits a write and not the
    // search.
    advance(tick);
    desktop.refuseSetting(bar.handle(), "AXValue", AXError::cannotComplete);
    advance(tick);
    EXPECT_FALSE(store->isAutoScrolling());

    desktop.clearAccessibilityFailures();
    store->startAutoScroll(0, false);
    advance(tick);
    // A text where a number is expected. It ends the run without a status, which is kept for a
    // missing scroll bar.
    bar.set("AXValue", "half", true);
    advance(tick);
    EXPECT_FALSE(store->isAutoScrolling());
    EXPECT_EQ(store->autoScrollStatus(), std::nullopt);
}

TEST_F(AutoScrollerTest, StartingAgainReplacesTheRunAndTrustIsNeeded) {
    auto& bar = scrollable(document, 0.5);
    // Empties the scheduler, so the count below is that of the scroll timer alone.
    advance(0); // the activation announcements
    store->startAutoScroll(0, false);
    store->startAutoScroll(0, false);
    EXPECT_EQ(desktop.scheduler().pendingCount(), 1u);
    advance(tick);
    // Two timers would have moved the bar to 0.504.
    EXPECT_DOUBLE_EQ(value(bar), 0.502);

    desktop.setTrusted(false);
    advance(tick);
    EXPECT_FALSE(store->isAutoScrolling()) << "trust lost during the run";
    // Without permission a start leaves no timer behind.
    store->startAutoScroll(0, false);
    EXPECT_FALSE(store->isAutoScrolling());
    EXPECT_EQ(desktop.scheduler().pendingCount(), 0u);
}

TEST_F(AutoScrollerTest, TheScrollBarIsSoughtNearTheFocusThenThroughTheWindow) {
    // Used directly, so each search can be checked without running a timer.
    AutoScroller scroller(*store, desktop.services());
    auto pid = reader.processIdentifier();
    EXPECT_EQ(scroller.scrollBar(pid), std::nullopt);

    // Beside the focused element: a vertical scroll-bar child of one of its ancestors.
    auto& outer = document.element().addChild();
    auto& inner = outer.addChild();
    auto& focused = inner.addChild();
    // The search climbs by AXParent, so the links are set by hand. The bars go under outer, two
    // levels above the focused element.
    focused.set("AXParent", inner.handle());
    inner.set("AXParent", outer.handle());
    reader.element().set("AXFocusedUIElement", focused.handle());
    auto& horizontal = outer.addChild();
    // Can be set and has the right role, so its orientation is the only reason to pass it over.
    horizontal.set("AXRole", "AXScrollBar").set("AXOrientation", "AXHorizontalOrientation").set("AXValue", 0.0, true);
    EXPECT_EQ(scroller.scrollBar(pid), std::nullopt);
    auto& vertical = outer.addChild();
    vertical.set("AXRole", "AXScrollBar").set("AXOrientation", "AXVerticalOrientation").set("AXValue", 0.0);
    EXPECT_EQ(scroller.scrollBar(pid), std::nullopt) << "a bar whose value cannot be set";
    vertical.setSettable("AXValue");
    EXPECT_EQ(scroller.scrollBar(pid), vertical.handle());
    EXPECT_EQ(reader.element().messagingTimeout(), 0.1);

    // Breadth first from the window: only the first 30 children of each element are looked at.
    reader.element().remove("AXFocusedUIElement");
    // Without its role the bar no longer counts by itself and can be found only where an
    // AXVerticalScrollBar points to it.
    vertical.remove("AXRole");
    auto& list = document.element().addChild();
    // Thirty fillers make beyond the 31st child, just past the limit.
    for (int i = 0; i < 30; ++i) list.addChild();
    auto& beyond = list.addChild();
    beyond.set("AXVerticalScrollBar", vertical.handle());
    EXPECT_EQ(scroller.scrollBar(pid), std::nullopt);
    beyond.remove("AXVerticalScrollBar");
    // The same pointer on the list itself is found, so the miss before was due to the limit and
    // not to the bar.
    list.set("AXVerticalScrollBar", vertical.handle());
    EXPECT_EQ(scroller.scrollBar(pid), vertical.handle());
}

TEST_F(AutoScrollerTest, TheRunEndsWithTheStore) {
    auto& bar = scrollable(document, 0.5);
    store->startAutoScroll(0, false);
    // Destroying the store takes the waiting timer with it, leaving nothing that could reach for
    // it later.
    store.reset();
    advance(1);
    EXPECT_EQ(value(bar), 0.5);
    EXPECT_EQ(desktop.scheduler().pendingCount(), 0u);
}

} // namespace corvane
