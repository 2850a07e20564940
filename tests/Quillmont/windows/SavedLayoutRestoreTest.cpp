#include "Quillmont/windows/SavedWindowLayout.h"
#include "Quillmont/windows/WindowManager.h"
#include "platform/sim/SimulatedDesktop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>

#include <string>
#include <vector>

namespace corvane {

namespace {

using LayoutSim = platform::sim::SimulatedDesktop;

// One 1440 × 900 screen (display 1) with a 25-point menu bar: the usable area is
// (0, 25, 1440, 875) in Accessibility coordinates.
class SavedLayoutRestoreTest : public testing::Test {
protected:
    SavedLayoutRestoreTest() {
        desktop.addScreen(LayoutSim::ScreenSpec(Rect(0, 0, 1440, 900)).named("Built-in"));
        manager.start();
    }

    platform::sim::SimulatedApplication& launch(const std::string& bundleID, const std::string& name) {
        return desktop.addApplication({bundleID, name});
    }

    LayoutSim desktop;
    WindowManager manager{desktop.services()};
};

SavedWindowLayout::Slot layoutSlot(std::string bundleID, std::string title, std::optional<std::uint32_t> windowID,
                                   std::optional<std::uint32_t> displayID, Rect frame) {
    return {.bundleID = std::move(bundleID),
            .title = std::move(title),
            .windowID = windowID,
            .displayID = displayID,
            .frame = frame};
}

} // namespace

TEST_F(SavedLayoutRestoreTest, CaptureWalksTheScreensInOrderEachFrontToBack) {
    desktop.addScreen(LayoutSim::ScreenSpec(Rect(1440, 0, 1920, 1080)).named("External"));
    auto& safari = launch("com.apple.Safari", "Safari");
    auto& notes = launch("com.apple.Notes", "Notes");
    auto& external = safari.addWindow(Rect(1500, 100, 960, 540), "Start");
    auto& back = safari.addWindow(Rect(100, 100, 600, 400), "Back");
    auto& left = notes.addWindow(Rect(8, 33, 708, 859), "Groceries");
    // Left out: a window without a readable number, and one of an application without a bundle
    // identifier.
    notes.addWindow(Rect(200, 200, 400, 300), "Unnumbered").setNumberReadable(false);
    auto& nameless = desktop.addApplication({});
    nameless.addWindow(Rect(300, 300, 400, 300), "Nameless");

    auto layout = manager.capture("Desk");
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->name, "Desk");
    // Each capture is a new layout, named by the desktop's identifiers (numbered on this one).
    EXPECT_EQ(layout->id.uuidString(), "00000000-0000-4000-8000-000000000001");
    EXPECT_EQ(manager.capture("Desk")->id.uuidString(), "00000000-0000-4000-8000-000000000002");
    ASSERT_EQ(layout->slots.size(), 3u);
    // The left half of the built-in screen's area, as fractions of it.
    EXPECT_EQ(layout->slots[0], layoutSlot("com.apple.Notes", "Groceries", left.number(), 1,
                                           Rect(8.0 / 1440, 8.0 / 875, 708.0 / 1440, 859.0 / 875)));
    EXPECT_EQ(layout->slots[1].windowID, back.number());
    EXPECT_EQ(layout->slots[1].displayID, 1u);
    // The external screen has no menu bar: its area is its whole frame, (1440, -180, 1920, 1080)
    // in Accessibility coordinates.
    EXPECT_EQ(layout->slots[2],
              layoutSlot("com.apple.Safari", "Start", external.number(), 2, Rect(60.0 / 1920, 280.0 / 1080, 0.5, 0.5)));
    // Capturing stores nothing and moves nothing.
    EXPECT_EQ(left.frame(), Rect(8, 33, 708, 859));

    for (auto* app : {&safari, &notes, &nameless}) app->terminate();
    EXPECT_EQ(manager.capture("Empty"), std::nullopt);
}

// The application restarted, so its windows have new numbers: each slot finds its window by
// title, and the restore frames let the restore action send each window back.
TEST_F(SavedLayoutRestoreTest, AfterARestartWindowsAreFoundByTitle) {
    auto& first = launch("com.apple.TextEdit", "TextEdit");
    auto& a = first.addWindow(Rect(8, 33, 708, 859), "Notes.txt");
    auto& b = first.addWindow(Rect(724, 33, 708, 859), "Plan.txt");
    auto layout = manager.capture("Writing");
    ASSERT_TRUE(layout);
    std::vector<std::uint32_t> oldNumbers{a.number(), b.number()};
    first.terminate();

    auto& again = launch("com.apple.TextEdit", "TextEdit");
    auto& plan = again.addWindow(Rect(100, 100, 500, 400), "Plan.txt");
    auto& notes = again.addWindow(Rect(150, 150, 500, 400), "Notes.txt");
    auto& other = again.addWindow(Rect(200, 200, 500, 400), "Other.txt");
    for (auto* each : {&plan, &notes}) {
        EXPECT_EQ(std::count(oldNumbers.begin(), oldNumbers.end(), each->number()), 0);
    }

    EXPECT_EQ(manager.restore(*layout), 2);
    EXPECT_EQ(notes.frame(), Rect(8, 33, 708, 859));
    EXPECT_EQ(plan.frame(), Rect(724, 33, 708, 859));
    // Windows the layout does not mention stay where they are.
    EXPECT_EQ(other.frame(), Rect(200, 200, 500, 400));
    EXPECT_EQ(manager.restoreFrames().at(notes.number()), Rect(150, 150, 500, 400));

    // Two windows with empty titles: neither number, title nor the single-window rule applies.
    for (auto* each : {&plan, &notes, &other}) each->setTitle("");
    auto untitled = manager.capture("Untitled");
    ASSERT_TRUE(untitled);
    again.terminate();
    auto& third = launch("com.apple.TextEdit", "TextEdit");
    auto& x = third.addWindow(Rect(10, 100, 300, 200));
    third.addWindow(Rect(20, 100, 300, 200));
    EXPECT_EQ(manager.restore(*untitled), 0);
    EXPECT_EQ(x.frame(), Rect(10, 100, 300, 200));
}

TEST_F(SavedLayoutRestoreTest, TitleMatchesLeaveWindowsThatOtherSlotsNameByNumber) {
    auto& app = launch("com.apple.Terminal", "Terminal");
    auto& spare = app.addWindow(Rect(200, 200, 400, 300), "zsh");
    auto& kept = app.addWindow(Rect(100, 100, 400, 300), "zsh");
    // The first slot's window has closed; its title matches both windows, and `kept` comes first
    // in the application's list, but it belongs to the second slot by number.
    SavedWindowLayout layout{.id = Uuid(),
                             .name = "Shells",
                             .slots = {layoutSlot("com.apple.Terminal", "zsh", 99999, 1, Rect(0, 0, 0.5, 0.5)),
                                       layoutSlot("com.apple.Terminal", "zsh", kept.number(), 1,
                                                  Rect(0.5, 0.5, 0.5, 0.5))}};
    EXPECT_EQ(manager.restore(layout), 2);
    EXPECT_EQ(spare.frame(), Rect(0, 25, 720, 438));
    EXPECT_EQ(kept.frame(), Rect(720, 462, 720, 438));
}

TEST_F(SavedLayoutRestoreTest, ASingleWindowLayoutTakesTheOnlyWindowWhateverItsTitle) {
    auto& app = launch("com.apple.Preview", "Preview");
    app.addWindow(Rect(300, 300, 400, 300), "Scan.pdf");
    auto layout = manager.capture("Reading");
    ASSERT_TRUE(layout);
    ASSERT_EQ(layout->slots.size(), 1u);
    app.terminate();

    auto& again = launch("com.apple.Preview", "Preview");
    auto& window = again.addWindow(Rect(50, 60, 200, 100), "Invoice.pdf");
    // Neither a panel nor a full-screen window is a candidate that would make it two.
    again.addWindow(Rect(10, 40, 200, 100), "Inspector").setSubrole("AXFloatingWindow");
    again.addWindow(Rect(0, 0, 1440, 900), "Slides.pdf").setFullScreen(true);
    EXPECT_EQ(manager.restore(*layout), 1);
    EXPECT_EQ(window.frame(), Rect(300, 300, 400, 300));

    // With a second window the rule no longer applies.
    again.addWindow(Rect(70, 80, 200, 100), "Receipt.pdf");
    window.setFrame(Rect(50, 60, 200, 100));
    EXPECT_EQ(manager.restore(*layout), 0);
    EXPECT_EQ(window.frame(), Rect(50, 60, 200, 100));
}

TEST_F(SavedLayoutRestoreTest, FractionsScaleToTheScreenAndAMissingScreenIsReplacedByTheMain) {
    auto& app = launch("com.apple.Notes", "Notes");
    auto& window = app.addWindow(Rect(100, 100, 400, 300), "Groceries");
    auto half = layoutSlot("com.apple.Notes", "Groceries", window.number(), 2,
                           Rect(8.0 / 1440, 8.0 / 875, 708.0 / 1440, 859.0 / 875));
    SavedWindowLayout layout{.id = Uuid(), .name = "Half", .slots = {half}};

    // Display 2, left of the first, with an area of twice the captured size: its area is
    // (-2880, -850, 2880, 1750), so the window lands at twice the offset and twice the size.
    desktop.addScreen(LayoutSim::ScreenSpec(Rect(-2880, 0, 2880, 1775)).visible(Rect(-2880, 0, 2880, 1750)));
    EXPECT_EQ(manager.restore(layout), 1);
    EXPECT_EQ(window.frame(), Rect(-2880 + 16, -850 + 16, 1416, 1718));

    // Display 2 detached: the main screen, at the same place, clamped into its area.
    desktop.removeScreen(1);
    layout.slots[0].frame = Rect(0.9, -0.5, 0.5, 2.0);
    EXPECT_EQ(manager.restore(layout), 1);
    EXPECT_EQ(window.frame(), Rect(720, 25, 720, 875));
    // Without a display number, too; a sliver is at least one point, then made integral.
    layout.slots[0].displayID.reset();
    layout.slots[0].frame = Rect(0.5, 0.5, 0, 0);
    EXPECT_EQ(manager.restore(layout), 1);
    EXPECT_EQ(window.frame(), Rect(720, 462, 1, 2));
}

TEST_F(SavedLayoutRestoreTest, MinimizedAndHiddenWindowsComeBackAndRefusalsAreNotCounted) {
    auto& notes = launch("com.apple.Notes", "Notes");
    auto& minimized = notes.addWindow(Rect(100, 100, 400, 300), "Groceries");
    minimized.setMinimized(true);
    auto& mail = desktop.addApplication(LayoutSim::ApplicationSpec("com.apple.Mail", "Mail").isHidden(true));
    auto& inbox = mail.addWindow(Rect(100, 100, 400, 300), "Inbox");
    auto& maps = launch("com.apple.Maps", "Maps");
    auto& fixed = maps.addWindow(Rect(100, 100, 400, 300), "Map");
    fixed.setResizable(false);
    SavedWindowLayout layout{.id = Uuid(),
                             .name = "All",
                             .slots = {layoutSlot("com.apple.Notes", "Groceries", minimized.number(), 1,
                                                  Rect(0, 0, 0.5, 1)),
                                       layoutSlot("com.apple.Mail", "Inbox", inbox.number(), 1, Rect(0.5, 0, 0.5, 1)),
                                       layoutSlot("com.apple.Maps", "Map", fixed.number(), 1, Rect(0, 0, 1, 1)),
                                       layoutSlot("com.apple.Music", "Music", 4242, 1, Rect(0, 0, 1, 1))}};
    EXPECT_EQ(manager.restore(layout), 2);
    EXPECT_FALSE(minimized.isMinimized());
    EXPECT_EQ(minimized.frame(), Rect(0, 25, 720, 875));
    EXPECT_FALSE(mail.isHidden());
    EXPECT_EQ(inbox.frame(), Rect(720, 25, 720, 875));
    // Moved, though not resized: placed but not where the layout puts it.
    EXPECT_EQ(fixed.frame(), Rect(0, 25, 400, 300));
    // An application that does not run is not launched.
    EXPECT_EQ(desktop.workspace().applicationsWithBundleIdentifier("com.apple.Music").size(), 0u);
}

TEST_F(SavedLayoutRestoreTest, WithoutTrustOrScreensNothingMoves) {
    auto& app = launch("com.apple.Notes", "Notes");
    auto& window = app.addWindow(Rect(100, 100, 400, 300), "Groceries");
    SavedWindowLayout layout{.id = Uuid(),
                             .name = "One",
                             .slots = {
                                 layoutSlot("com.apple.Notes", "Groceries", window.number(), 1, Rect(0, 0, 1, 1))}};
    desktop.setTrusted(false);
    EXPECT_EQ(manager.restore(layout), 0);
    EXPECT_EQ(desktop.trustPromptCount(), 0);
    desktop.setTrusted(true);
    desktop.removeScreen(0);
    EXPECT_EQ(manager.restore(layout), 0);
    EXPECT_EQ(window.frame(), Rect(100, 100, 400, 300));
    EXPECT_TRUE(desktop.attributeWrites().empty());
}

} // namespace corvane
