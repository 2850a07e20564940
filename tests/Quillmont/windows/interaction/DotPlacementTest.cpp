#include "Quillmont/windows/interaction/DotPlacement.h"
#include "platform/sim/SimulatedDesktop.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace corvane {

void PrintTo(const DotSpot& spot, std::ostream* out) {
    *out << "{" << spot.fromRight << ", " << spot.fromTop << ", " << spot.side << ", " << spot.height
         << (spot.centred ? ", centred" : "") << "}";
}

using platform::AXError;
using Sim = platform::sim::SimulatedDesktop;
using platform::sim::SimulatedElement;
using platform::sim::SimulatedWindow;

namespace {

// One 800 × 600 window at (100, 50), without title-bar buttons unless a test adds them.
struct DotPlacementScene {
    DotPlacementScene() { desktop.addScreen(Rect(0, 0, 1440, 900)); }

    DotSpot spot() { return DotPlacement::spot(desktop.accessibility(), window.elementHandle()); }

    // An element of the window's application with a frame (Accessibility coordinates).
    static SimulatedElement& framed(SimulatedElement& element, Rect frame, const char* role = "AXButton") {
        element.set("AXRole", role).set("AXPosition", frame.origin).set("AXSize", frame.size);
        return element;
    }
    SimulatedElement& control(Rect frame, const char* role = "AXButton") {
        return framed(window.element().addChild(), frame, role);
    }

    Sim desktop;
    platform::sim::SimulatedApplication& app = desktop.addApplication({"com.example.Editor", "Editor"});
    SimulatedWindow& window = app.addWindow(Rect(100, 50, 800, 600), "Draft");
};

class DotPlacementTest : public testing::Test, protected DotPlacementScene {};

} // namespace

TEST_F(DotPlacementTest, AWindowWithoutControlsGetsTheDefaultSpot) {
    EXPECT_EQ(spot(), (DotSpot{10, 6, 14, 14}));
    // The look at the window must not wait long for a hanging application.
    EXPECT_DOUBLE_EQ(app.element().messagingTimeout(), 0.15);
}

TEST_F(DotPlacementTest, AWindowWhoseFrameCannotBeReadGetsTheDefaultSpot) {
    for (const char* attribute : {"AXPosition", "AXSize"}) {
        desktop.clearAccessibilityFailures();
        control(Rect(840, 52, 60, 20));
        desktop.refuseAttribute(window.elementHandle(), attribute, AXError::cannotComplete);
        EXPECT_EQ(spot(), (DotSpot{10, 6, 14, 14})) << attribute;
    }
}

TEST_F(DotPlacementTest, TheZoomButtonGivesTheDotsHeightAndTop) {
    struct Case {
        Rect zoom;
        DotSpot expected;
    };
    const std::vector<Case> cases = {
        // A narrow button still gets a dot 12 points wide.
        {Rect(148, 56, 10, 14), DotSpot{10, 6, 12, 14}},
        {Rect(148, 55, 16, 16), DotSpot{10, 5, 16, 16}},
    };
    for (const auto& c : cases) {
        auto& zoom = framed(desktop.createElement(app.processIdentifier(), SimulatedElement::Role::custom), c.zoom);
        window.element().set("AXZoomButton", zoom.handle());
        EXPECT_EQ(spot(), c.expected);
    }
}

TEST_F(DotPlacementTest, TitleBarButtonsOnTheLeftLeaveTheDotAtTheRight) {
    window.setTitleBarButtons(true);
    EXPECT_EQ(spot(), (DotSpot{10, SimulatedWindow::buttonTop, 14, 14}));
}

TEST_F(DotPlacementTest, ACloseButtonWithoutAFrameSendsTheDotToTheMiddle) {
    // What the window says about its close button, and where the dot goes. The X11 host names a
    // close button without a frame: the window manager draws the buttons where it likes.
    struct Case {
        const char* name;
        std::optional<Rect> closeFrame; // no button at all when unset
        bool withPosition;
        bool withSize;
        DotSpot expected;
    };
    const std::vector<Case> cases = {
        {"no close button", std::nullopt, false, false, DotSpot{66, 6, 14, 14}},
        {"a placed close button", Rect(108, 56, 14, 14), true, true, DotSpot{66, 6, 14, 14}},
        {"a close button without position", Rect(108, 56, 14, 14), false, true, DotSpot{393, 6, 14, 14, true}},
        {"a close button without size", Rect(108, 56, 14, 14), true, false, DotSpot{393, 6, 14, 14, true}},
        {"a close button without frame", Rect(108, 56, 14, 14), false, false, DotSpot{393, 6, 14, 14, true}},
    };
    for (const auto& c : cases) {
        Sim scene;
        scene.addScreen(Rect(0, 0, 1440, 900));
        auto& owner = scene.addApplication({"com.example.Term", "Term"});
        auto& term = owner.addWindow(Rect(100, 50, 800, 600));
        // The application's own control at the right end: it counts only when the buttons are known.
        framed(term.element().addChild(), Rect(840, 52, 60, 20));
        if (c.closeFrame) {
            auto& close = scene.createElement(owner.processIdentifier(), SimulatedElement::Role::custom);
            close.set("AXRole", "AXButton").set("AXSubrole", "AXCloseButton");
            if (c.withPosition) close.set("AXPosition", c.closeFrame->origin);
            if (c.withSize) close.set("AXSize", c.closeFrame->size);
            term.element().set("AXCloseButton", close.handle());
        }
        auto spot = DotPlacement::spot(scene.accessibility(), term.elementHandle());
        EXPECT_EQ(spot, c.expected) << c.name;
        // A centred dot's left edge follows the middle of the title bar when the window's width changes.
        EXPECT_DOUBLE_EQ(spot.left(800), c.expected.centred ? 393 : 720) << c.name;
        if (c.expected.centred) {
            EXPECT_DOUBLE_EQ(spot.left(400), 193) << c.name;
        }
    }
}

TEST_F(DotPlacementTest, AControlAtTheRightEndPushesTheDotToItsLeft) {
    // The last 60 points of the title bar.
    control(Rect(840, 52, 60, 20));
    // The dot's right edge at 834: 6 points left of the control.
    EXPECT_EQ(spot(), (DotSpot{66, 6, 14, 14}));
}

TEST_F(DotPlacementTest, ARowOfControlsPushesTheDotPastEachAtMostTwelveTimes) {
    // Fifteen adjacent 30-point controls from the right edge leftwards.
    for (int i = 0; i < 15; ++i) control(Rect(870 - 30 * i, 55, 30, 20));
    // After twelve moves the dot stays where the twelfth move put it (left edge 520), though a
    // control is still there.
    EXPECT_EQ(spot(), (DotSpot{366, 6, 14, 14}));
}

TEST_F(DotPlacementTest, ANarrowWindowKeepsTheDotEightyPointsFromItsLeftEdge) {
    window.setFrame(Rect(100, 50, 90, 300));
    control(Rect(110, 52, 70, 20));
    EXPECT_EQ(spot(), (DotSpot{-4, 6, 14, 14}));
}

TEST_F(DotPlacementTest, OnlyControlSizedElementsInTheTitleBarCount) {
    // Too wide, too tall, too thin, below the title bar: none of them moves the dot.
    control(Rect(600, 52, 300, 20));
    control(Rect(860, 52, 40, 50));
    control(Rect(880, 52, 4, 20));
    control(Rect(860, 100, 40, 20));
    EXPECT_EQ(spot(), (DotSpot{10, 6, 14, 14}));
}

TEST_F(DotPlacementTest, ScrollAndWebAreasAreNotLookedInto) {
    for (const char* role : {"AXScrollArea", "AXWebArea"}) {
        auto& area = control(Rect(860, 52, 40, 20), role);
        framed(area.addChild(), Rect(860, 52, 40, 20));
        EXPECT_EQ(spot(), (DotSpot{10, 6, 14, 14})) << role;
    }
}

TEST_F(DotPlacementTest, ControlsAreFoundFourLevelsDownButNoDeeper) {
    // A group at each level; the control sits below the deepest one.
    SimulatedElement* parent = &window.element();
    for (int level = 0; level < 4; ++level) parent = &framed(parent->addChild(), Rect(100, 50, 800, 600), "AXGroup");
    framed(parent->addChild(), Rect(840, 52, 60, 20));
    EXPECT_EQ(spot(), (DotSpot{10, 6, 14, 14}));

    Sim fresh;
    fresh.addScreen(Rect(0, 0, 1440, 900));
    auto& other = fresh.addApplication({"com.example.Other", "Other"}).addWindow(Rect(100, 50, 800, 600));
    parent = &other.element();
    for (int level = 0; level < 3; ++level) parent = &framed(parent->addChild(), Rect(100, 50, 800, 600), "AXGroup");
    framed(parent->addChild(), Rect(840, 52, 60, 20));
    EXPECT_EQ(DotPlacement::spot(fresh.accessibility(), other.elementHandle()), (DotSpot{66, 6, 14, 14}));
}

TEST_F(DotPlacementTest, TheWalkLooksAtNoMoreThanItsBudget) {
    // 118 unrelated elements, then the control as the 119th: still seen. As the 120th: not.
    for (int i = 0; i < 118; ++i) control(Rect(100, 300, 10, 10));
    control(Rect(840, 52, 60, 20));
    EXPECT_EQ(spot(), (DotSpot{66, 6, 14, 14}));

    Sim fresh;
    fresh.addScreen(Rect(0, 0, 1440, 900));
    auto& other = fresh.addApplication({"com.example.Other", "Other"}).addWindow(Rect(100, 50, 800, 600));
    for (int i = 0; i < 119; ++i) framed(other.element().addChild(), Rect(100, 300, 10, 10));
    framed(other.element().addChild(), Rect(840, 52, 60, 20));
    EXPECT_EQ(DotPlacement::spot(fresh.accessibility(), other.elementHandle()), (DotSpot{10, 6, 14, 14}));
}

} // namespace corvane
