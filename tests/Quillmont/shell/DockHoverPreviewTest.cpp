/*
 * Puts the Dock hover preview on a simulated desktop with a Dock, two applications and a view that
 * records each panel. The lookup tests place the pointer and call targetUnderPointer directly,
 * with no time passing. The others call configure, move the pointer with hoverAt and let the
 * scheduler run the polls, the hover delay, the grace period and any script, then read the
 * recorded panels. Clicks in a panel are played by calling the view's handlers. The windows,
 * scripts and permissions a panel depends on have to be in place before the hover, because its
 * content is gathered then.
 */
#include "Quillmont/shell/DockHoverPreview.h"
#include "platform/sim/SimulatedDesktop.h"
#include "support/RecordingDockView.h"

#include <gtest/gtest.h>

namespace corvane {

using platform::Pointer;
using platform::sim::SimulatedApplication;
using platform::sim::SimulatedDesktop;
using platform::sim::SimulatedElement;

namespace {

// A 1440 × 900 screen whose Dock runs along the bottom, 70 points high, with items for Notes
// (found by its bundle's URL) and Safari (found by its title).
class DockHoverPreviewTest : public testing::Test {
protected:
    // Two coordinate systems meet here. Accessibility positions count down from the top of the
    // screen, while screens, the pointer and panels count up from the bottom. The Dock list at 830
    // with a height of 70 thus ends at the screen's lower edge, and an item at 835 with a height
    // of 60 covers 5 to 65 from the bottom.
    DockHoverPreviewTest() {
        desktop.addScreen(SimulatedDesktop::ScreenSpec(Rect(0, 0, 1440, 900)).visible(Rect(0, 70, 1440, 805)));
        dockList.set("AXRole", "AXList").set("AXPosition", Point{400, 830}).set("AXSize", Size{640, 70});
        notesItem = &item("file:///Applications/Notes.app/", "Notes", 410);
        safariItem = &item(std::nullopt, "Safari", 480);
        notesWindow = &notes.addWindow(Rect(100, 100, 800, 600), "Groceries");
        desktop.windowScreenshots().setContent(notesWindow->number(),
                                               platform::PixelImage::filled(800, 600, 250, 200, 0));
    }

    // A Dock item 60 points square whose left edge is at x, 5 points above the screen's bottom.
    SimulatedElement& item(std::optional<std::string> url, std::string title, double x) {
        SimulatedElement& element = dockList.addChild();
        element.set("AXSubrole", "AXApplicationDockItem").set("AXTitle", title);
        element.set("AXPosition", Point{x, 835}).set("AXSize", Size{60, 60});
        // Without a URL the attribute is left out altogether, which makes the lookup depend on the
        // title.
        if (url) element.set("AXURL", *url);
        return element;
    }
    // Moves the pointer and runs the polls of that much time.
    void hoverAt(Point location, double seconds = DockHoverPreview::pollInterval) {
        // The pointer moves before any time passes, so every poll in the given time sees the new
        // place. The default time is one poll interval, enough to notice an item but not to show
        // its panel.
        desktop.pointer().moveTo(location);
        desktop.scheduler().advance(seconds);
    }
    // Centres of the items in bottom-up coordinates: 410 + 30 and 480 + 30 across, 5 + 30 up.
    static constexpr Point onNotes{440, 35};
    static constexpr Point onSafari{510, 35};
    static constexpr Point awayFromDock{700, 500};

    SimulatedDesktop desktop;
    // The order of these members matters: the list is created from the Dock's element, the
    // applications belong to the desktop, and the preview at the end uses the desktop and the
    // view. The item and window pointers stay null until the constructor body fills them.
    SimulatedApplication& dock = desktop.addApplication(
        SimulatedDesktop::ApplicationSpec("com.apple.dock", "Dock").policy(platform::ActivationPolicy::accessory));
    SimulatedElement& dockList = dock.element().addChild();
    SimulatedApplication& notes = desktop.addApplication(
        SimulatedDesktop::ApplicationSpec("com.apple.Notes", "Notes").bundle("/Applications/Notes.app"));
    SimulatedApplication& safari = desktop.addApplication(
        SimulatedDesktop::ApplicationSpec("com.apple.Safari", "Safari").bundle("/Applications/Safari.app"));
    SimulatedElement* notesItem = nullptr;
    SimulatedElement* safariItem = nullptr;
    platform::sim::SimulatedWindow* notesWindow = nullptr;
    RecordingDockView view;
    DockHoverPreview preview{{desktop.scheduler(), desktop.accessibility(), desktop.workspace(), desktop.windowServer(),
                              desktop.windowScreenshots(), desktop.screenRecordingAccess(), desktop.processes(),
                              desktop.screens(), desktop.pointer(), desktop.systemInfo(), view}};
};

} // namespace

TEST_F(DockHoverPreviewTest, FindsTheItemUnderThePointerByItsURLOrItsTitle) {
    desktop.pointer().moveTo(onNotes);
    auto target = preview.targetUnderPointer();
    ASSERT_TRUE(target);
    EXPECT_EQ(target->app.processIdentifier, notes.processIdentifier());
    // 835 from the top of a 900-point screen, 60 high: 5 above its bottom.
    EXPECT_EQ(target->icon, Rect(410, 5, 60, 60));
    EXPECT_EQ(target->screen.frame, Rect(0, 0, 1440, 900));

    desktop.pointer().moveTo(onSafari);
    target = preview.targetUnderPointer();
    ASSERT_TRUE(target);
    EXPECT_EQ(target->app.processIdentifier, safari.processIdentifier());
    // The Dock's element was made once, with its short timeout.
    EXPECT_DOUBLE_EQ(dock.element().messagingTimeout(), DockHoverPreview::dockMessagingTimeout);
}

TEST_F(DockHoverPreviewTest, NoTargetFarFromTheLeftRightAndBottomEdges) {
    // An item high up on the screen (140 to 200 points above its bottom), far from the sides.
    dock.element()
        .addChild()
        .set("AXSubrole", "AXApplicationDockItem")
        .set("AXTitle", "Notes")
        .set("AXPosition", Point{700, 700})
        .set("AXSize", Size{60, 60});
    // Both points lie inside the item, so the distance from the bottom edge alone decides: 175 is
    // too far and 174.5 is near enough. The sides are 700 points or more away and play no part.
    desktop.pointer().moveTo({730, 175});
    EXPECT_FALSE(preview.targetUnderPointer());
    desktop.pointer().moveTo({730, 174.5});
    EXPECT_TRUE(preview.targetUnderPointer());
}

TEST_F(DockHoverPreviewTest, ItemsThatNameNoSingleRegularApplicationGiveNoTarget) {
    // Four levels below the item: the hit element and its three nearest ancestors are no item.
    SimulatedElement* deep = notesItem;
    for (int i = 0; i < 4; ++i) {
        deep = &deep->addChild();
        deep->set("AXPosition", Point{410, 835}).set("AXSize", Size{60, 60});
    }
    desktop.pointer().moveTo(onNotes);
    EXPECT_FALSE(preview.targetUnderPointer());
    // Without a position this element can't be hit, so the hit lands on its parent, which covers
    // the same square. From there the Dock item is the third ancestor, the last one the search
    // reaches.
    deep->remove("AXPosition");
    EXPECT_TRUE(preview.targetUnderPointer());

    // A title that two applications carry, and no URL.
    desktop.addApplication(SimulatedDesktop::ApplicationSpec("com.example.other", "Safari"));
    // The Safari item carries no URL that could settle which of the two is meant, so the lookup
    // gives up instead of picking one.
    desktop.pointer().moveTo(onSafari);
    EXPECT_FALSE(preview.targetUnderPointer());

    // An accessory application's item.
    auto& agent = desktop.addApplication(
        SimulatedDesktop::ApplicationSpec("com.example.agent", "Agent").policy(platform::ActivationPolicy::accessory));
    (void)agent;
    // The title matches exactly one application, so its accessory policy is what rules it out.
    item(std::nullopt, "Agent", 550);
    desktop.pointer().moveTo({580, 35});
    EXPECT_FALSE(preview.targetUnderPointer());
}

// A failed size read does not lose the target. The icon becomes an empty rectangle at the pointer,
// which still gives the panel a place to stand over.
TEST_F(DockHoverPreviewTest, AnItemWhoseSizeCannotBeReadUsesThePointerAsItsIcon) {
    desktop.refuseAttribute(notesItem->handle(), "AXSize", platform::AXError::cannotComplete);
    desktop.pointer().moveTo(onNotes);
    auto target = preview.targetUnderPointer();
    ASSERT_TRUE(target);
    EXPECT_EQ(target->icon, Rect(onNotes, Size{}));
}

TEST_F(DockHoverPreviewTest, AnItemFoundThroughItsChildAndWithoutAURLMatch) {
    // The hit lands on a badge inside the item; the URL names no running application, the title does.
    notesItem->set("AXURL", "file:///Applications/Elsewhere/Notes.app");
    // The child covers 45 to 65 from the bottom, so the pointer at 60 hits it first. It has no
    // Dock item subrole, and the search has to climb to its parent.
    notesItem->addChild().set("AXPosition", Point{410, 835}).set("AXSize", Size{20, 20});
    desktop.pointer().moveTo({415, 60});
    auto target = preview.targetUnderPointer();
    ASSERT_TRUE(target);
    EXPECT_EQ(target->app.processIdentifier, notes.processIdentifier());
}

TEST_F(DockHoverPreviewTest, RestingOnAnItemShowsThePanelAfterTheHoverDelay) {
    preview.configure(true, false);
    hoverAt(onNotes);
    EXPECT_EQ(preview.hoveredPID(), notes.processIdentifier());
    // The delay counts from the poll that noticed the item. The two steps end 0.01 seconds before
    // and 0.01 seconds after it runs out.
    desktop.scheduler().advance(DockHoverPreview::hoverDelay - 0.01);
    EXPECT_TRUE(view.shows.empty());
    desktop.scheduler().advance(0.02);
    ASSERT_EQ(view.shows.size(), 1u);
    // The capture is scaled by 480 / 800 = 0.6, which makes 600 into 360, and is then cut to 16:9.
    // For the panel's height above the Dock, the icon's top at 65 plus 12 gives 77, which is below
    // the limit of 70 + 8 = 78, so the limit wins.
    const auto& content = view.shows[0];
    EXPECT_EQ(content.applicationName, "Notes");
    ASSERT_EQ(content.windows.size(), 1u);
    EXPECT_EQ(content.windows[0].title, "Groceries");
    ASSERT_TRUE(content.windows[0].image);
    // 800 × 600 captured at 480 × 360, cropped to 480 × 270.
    EXPECT_EQ(content.windows[0].image->width, 480);
    EXPECT_EQ(content.windows[0].image->height, 270);
    EXPECT_TRUE(content.tabs.empty());
    // Centred above the icon; 12 points over its top edge would reach into the Dock, so it keeps
    // 8 points above the visible frame's bottom.
    EXPECT_EQ(view.frames[0], Rect(440 - 112, 70 + 8, 224, 150));
    EXPECT_TRUE(preview.isPanelVisible());
}

TEST_F(DockHoverPreviewTest, LeavingBeforeTheDelayShowsNothing) {
    preview.configure(true, false);
    // 0.3 seconds is less than the hover delay. The following second away from the Dock is long
    // enough for a delay that was not cancelled to show its panel.
    hoverAt(onNotes, 0.3);
    hoverAt(awayFromDock, 1.0);
    EXPECT_TRUE(view.shows.empty());
    EXPECT_FALSE(preview.hoveredPID());
}

TEST_F(DockHoverPreviewTest, MovingToAnotherItemReplacesTheHoverAtOnce) {
    // Safari starts without windows and would have nothing to show.
    safari.addWindow(Rect(0, 0, 900, 700), "Start Page");
    preview.configure(true, false);
    hoverAt(onNotes, 1.0);
    ASSERT_EQ(view.shows.size(), 1u);
    // One poll is enough to hide the old panel and take up the new item, but the new panel waits
    // for the full delay again.
    hoverAt(onSafari);
    EXPECT_FALSE(view.visible);
    EXPECT_EQ(preview.hoveredPID(), safari.processIdentifier());
    hoverAt(onSafari, DockHoverPreview::hoverDelay + 0.01);
    ASSERT_EQ(view.shows.size(), 2u);
    EXPECT_EQ(view.shows[1].applicationName, "Safari");
}

TEST_F(DockHoverPreviewTest, ThePanelStaysWhileThePointerIsInItAndForTheGraceAfterLeaving) {
    preview.configure(true, false);
    hoverAt(onNotes, 1.0);
    ASSERT_TRUE(view.visible);
    Rect panel = view.frames[0];
    Point inside{panel.midX(), panel.midY()};
    hoverAt(inside, 5.0);
    EXPECT_TRUE(view.visible);
    // A press inside the panel keeps it.
    desktop.pointer().press(Pointer::leftButton);
    hoverAt(inside, 1.0);
    EXPECT_TRUE(view.visible);
    desktop.pointer().release(Pointer::leftButton);

    // The grace period lies between 0.36 and 0.60 seconds. Coming back for 0.12 seconds starts it
    // afresh: without that, the two absences would add up to 0.72 and the panel would be gone at
    // the second check. The last step brings the second absence to 0.36 + 0.24 = 0.60.
    hoverAt(awayFromDock, 0.36);
    EXPECT_TRUE(view.visible);
    hoverAt(inside, 0.12);
    hoverAt(awayFromDock, 0.36);
    EXPECT_TRUE(view.visible);
    desktop.scheduler().advance(0.24);
    EXPECT_FALSE(view.visible);
    EXPECT_FALSE(preview.hoveredPID());
}

TEST_F(DockHoverPreviewTest, APressOutsideThePanelOrLostTrustEndsTheHover) {
    preview.configure(true, false);
    hoverAt(onNotes, 1.0);
    ASSERT_TRUE(view.visible);
    // The pointer is on the icon, which lies outside the panel, so even a click on the hovered
    // item itself ends the hover.
    desktop.pointer().press(Pointer::leftButton);
    hoverAt(onNotes);
    EXPECT_FALSE(view.visible);
    desktop.pointer().release(Pointer::leftButton);

    hoverAt(onNotes, 1.0);
    ASSERT_TRUE(view.visible);
    // Trust is checked while polling, not just when the feature is turned on, so its loss closes
    // an open panel at the next poll.
    desktop.setTrusted(false);
    hoverAt(onNotes);
    EXPECT_FALSE(view.visible);
}

TEST_F(DockHoverPreviewTest, AnApplicationWithNothingToShowKeepsItsHoverUntilThePointerLeaves) {
    notesWindow->close();
    preview.configure(true, false);
    hoverAt(onNotes, 2.0);
    EXPECT_TRUE(view.shows.empty());
    // The hover is kept although no panel came up, so resting on the item does not start it over.
    // With no window there is no picture to ask for either.
    EXPECT_EQ(preview.hoveredPID(), notes.processIdentifier());
    EXPECT_EQ(desktop.windowScreenshots().requests().size(), 0u);
}

TEST_F(DockHoverPreviewTest, TurningTheFeatureOffHidesThePanelAndEmptiesTheCache) {
    preview.configure(true, false);
    preview.configure(true, false);
    hoverAt(onNotes, 1.0);
    ASSERT_TRUE(view.visible);
    EXPECT_EQ(preview.thumbnails().size(), 1u);
    preview.configure(false, false);
    EXPECT_FALSE(view.visible);
    EXPECT_EQ(preview.thumbnails().size(), 0u);
    EXPECT_FALSE(preview.isEnabled());
    // The item is hovered for a full second again; the count stays at the one panel shown before,
    // so no poll reacts while the feature is off.
    hoverAt(onNotes, 1.0);
    EXPECT_EQ(view.shows.size(), 1u);
}

TEST_F(DockHoverPreviewTest, SwitchingTabTitlesHidesAVisiblePanel) {
    preview.configure(true, false);
    hoverAt(onNotes, 1.0);
    ASSERT_TRUE(view.visible);
    // The feature stays on and just the tab setting changes. The open panel was put together under
    // the old setting, so it is hidden rather than left out of date.
    preview.configure(true, true);
    EXPECT_FALSE(view.visible);
    EXPECT_TRUE(preview.isEnabled());
}

TEST_F(DockHoverPreviewTest, BrowserTabsJoinTheThumbnailsOnceTheScriptAnswers) {
    safari.addWindow(Rect(0, 0, 900, 700), "Start Page");
    // The script separates titles with the character 0x1f. Titles are trimmed and empty ones
    // dropped, so four fields give three tabs. The string is split into pieces because a hex
    // escape takes in every hex digit that follows: "\x1fDocs" would read the D as part of the
    // escape.
    desktop.processes().script("/usr/bin/osascript", platform::sim::SimulatedChildProcesses::Script()
                                                         .writes("News\x1f"
                                                                 "  Mail  \x1f\x1f"
                                                                 "Docs\n")
                                                         .runs(1.0));
    preview.configure(true, true);
    // The script runs for 1.0 second, so it is still going when the first panel appears.
    // Thumbnails don't wait for it.
    hoverAt(onSafari, DockHoverPreview::hoverDelay + 0.15);
    // The thumbnails first, without tabs.
    ASSERT_EQ(view.shows.size(), 1u);
    EXPECT_TRUE(view.shows[0].tabs.empty());
    auto launches = desktop.processes().processes();
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].launch.arguments.size(), 2u);
    EXPECT_EQ(launches[0].launch.arguments[0], "-e");
    EXPECT_TRUE(launches[0].launch.captureStandardOutput);
    EXPECT_TRUE(launches[0].launch.discardStandardError);

    // While a button is held the tabs wait.
    desktop.pointer().press(Pointer::leftButton);
    Rect panel = view.frames[0];
    // No time passes between the press and this move, so no poll sees the button held outside the
    // panel, which would end the hover. The script finishes during the second that follows.
    desktop.pointer().moveTo({panel.midX(), panel.midY()});
    desktop.scheduler().advance(1.0);
    EXPECT_EQ(view.shows.size(), 1u);
    desktop.pointer().release(Pointer::leftButton);
    // The finished tabs were kept while the button was down and are shown within 0.06 seconds of
    // its release, as a second show of the same hover.
    desktop.scheduler().advance(0.06);
    ASSERT_EQ(view.shows.size(), 2u);
    EXPECT_EQ(view.shows[1].tabs, (std::vector<std::string>{"News", "Mail", "Docs"}));
}

TEST_F(DockHoverPreviewTest, AnUnlistedBrowserGetsNoScript) {
    auto& canary = desktop.addApplication(SimulatedDesktop::ApplicationSpec("com.google.Chrome.canary", "Canary"));
    canary.addWindow(Rect(0, 0, 900, 700), "Tab");
    item(std::nullopt, "Canary", 550);
    // Tab titles are switched on, so it is the application's identifier that keeps the script from
    // being started. Its window is still shown.
    preview.configure(true, true);
    hoverAt({580, 35}, 1.0);
    EXPECT_EQ(view.shows.size(), 1u);
    EXPECT_TRUE(desktop.processes().processes().empty());
}

TEST_F(DockHoverPreviewTest, TabsAloneShowAPanelForAnApplicationWithoutWindows) {
    desktop.processes().script("/usr/bin/osascript",
                               platform::sim::SimulatedChildProcesses::Script().writes("Only tab").runs(0.2));
    preview.configure(true, true);
    // There are no thumbnails to show first, so the panel waits for the script and appears once,
    // with its tabs. It is 280 points wide, where a panel with a single thumbnail is 224.
    hoverAt(onSafari, 1.0);
    ASSERT_EQ(view.shows.size(), 1u);
    EXPECT_TRUE(view.shows[0].windows.empty());
    EXPECT_EQ(view.shows[0].tabs, (std::vector<std::string>{"Only tab"}));
    EXPECT_DOUBLE_EQ(view.shows[0].panelWidth, 280);
}

TEST_F(DockHoverPreviewTest, AFailedScriptShowsNoTabs) {
    safari.addWindow(Rect(0, 0, 900, 700), "Start Page");
    // The script writes a title and then exits with 1. Its output is dropped because of the exit
    // code, and no second show follows.
    desktop.processes().script("/usr/bin/osascript",
                               platform::sim::SimulatedChildProcesses::Script().writes("News").exits(1).runs(0.2));
    preview.configure(true, true);
    hoverAt(onSafari, 2.0);
    ASSERT_EQ(view.shows.size(), 1u);
    EXPECT_TRUE(view.shows[0].tabs.empty());
}

TEST_F(DockHoverPreviewTest, WithoutScreenRecordingThePanelOffersAccess) {
    desktop.screenRecordingAccess().setGranted(false);
    preview.configure(true, false);
    hoverAt(onNotes, 1.0);
    ASSERT_EQ(view.shows.size(), 1u);
    const auto& content = view.shows[0];
    // The window is still listed, but without an image, and the placeholder text tells the user
    // why.
    ASSERT_EQ(content.windows.size(), 1u);
    EXPECT_FALSE(content.windows[0].image);
    EXPECT_EQ(content.placeholder(), "Screen Recording off");
    EXPECT_TRUE(content.offersAccess);

    // Asking is refused: the settings pane opens.
    view.handlers.allowThumbnails();
    EXPECT_EQ(desktop.screenRecordingAccess().requestCount(), 1);
    auto opened = desktop.effects().of<platform::sim::OpenedURLEffect>();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].url, "x-apple.systempreferences:com.apple.preference.security?Privacy_ScreenCapture");
}

TEST_F(DockHoverPreviewTest, OnMacOS13NoAccessButtonAndNoScreenshots) {
    // Access is off just as in the test before, so the system version is what removes the button.
    // The panel itself still appears.
    desktop.systemInfo().setOperatingSystemVersion({13, 6, 0});
    desktop.screenRecordingAccess().setGranted(false);
    preview.configure(true, false);
    hoverAt(onNotes, 1.0);
    ASSERT_EQ(view.shows.size(), 1u);
    EXPECT_FALSE(view.shows[0].offersAccess);
    EXPECT_TRUE(desktop.windowScreenshots().requests().empty());
}

TEST_F(DockHoverPreviewTest, ClickingAThumbnailRestoresRaisesAndFocusesThatWindow) {
    // The second window makes the last checks mean something: bringing the application to the
    // front would not by itself prove that the right window was raised and focused.
    auto& other = notes.addWindow(Rect(0, 0, 500, 400), "Other");
    notesWindow->setMinimized(true);
    preview.configure(true, false);
    hoverAt(onNotes, 1.0);
    ASSERT_EQ(view.shows.size(), 1u);
    // The thumbnail is looked up by its window number, so the test does not rely on the order in
    // which the panel lists the windows.
    auto window = std::find_if(view.shows[0].windows.begin(), view.shows[0].windows.end(),
                               [&](const WindowPreview& shown) { return shown.id == notesWindow->number(); });
    ASSERT_NE(window, view.shows[0].windows.end());

    view.handlers.select(*window);
    EXPECT_FALSE(view.visible);
    EXPECT_FALSE(preview.hoveredPID());
    EXPECT_FALSE(notesWindow->isMinimized());
    EXPECT_EQ(desktop.frontmost(), &notes);
    EXPECT_EQ(notes.focusedWindow(), notesWindow);
    EXPECT_EQ(notes.windows().front(), notesWindow);
    (void)other;
}

TEST_F(DockHoverPreviewTest, AThumbnailWhoseWindowCannotBeToldApartLeavesThePanel) {
    // Without window numbers the title has to identify the window, and two windows are called
    // "Groceries". The selection finds no single match, so it leaves the panel and the hover as
    // they are instead of raising what may be the wrong window.
    desktop.setWindowNumbersAvailable(false);
    notes.addWindow(Rect(0, 0, 500, 400), "Groceries");
    preview.configure(true, false);
    hoverAt(onNotes, 1.0);
    ASSERT_EQ(view.shows.size(), 1u);
    view.handlers.select(view.shows[0].windows[0]);
    EXPECT_TRUE(view.visible);
    EXPECT_EQ(preview.hoveredPID(), notes.processIdentifier());
}

} // namespace corvane
