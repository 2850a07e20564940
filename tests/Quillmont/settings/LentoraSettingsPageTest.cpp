/*
 * These tests drive the Lentora settings page over the fixture's store, simulated desktop and
 * window manager, with capture and drag reset replaced by recording hooks. A test sets up the
 * store, the suite or the desktop, makes a page, calls it, then looks both at the page's answers
 * and at what reached the store, the suite or the window manager. Some values are read when a page
 * is made, so tests make a second page to see a value written behind the first one's back. Others,
 * such as the hand-over state and the tiling rows, are worked out again at each question and
 * follow changes on the same page.
 */
#include "Quillmont/model/SettingsTable.h"
#include "Quillmont/settings/LentoraSettingsPage.h"

#include "platform/Defaults.h"
#include "support/SettingsFixture.h"

#include <gtest/gtest.h>

using namespace corvane;

namespace {

// The tag becomes the first byte of the identifier and the other input bytes are zero, so layouts
// with different tags differ in identifier, which restoring and deleting go by. The number of
// slots is the window count the page puts in its messages: 3 slots give "Saved 3 windows."
SavedWindowLayout lentoraLayout(std::uint8_t tag, std::string name, std::size_t slots) {
    SavedWindowLayout layout;
    Uuid::Bytes bytes{};
    bytes[0] = tag;
    layout.id = Uuid::version4(bytes);
    layout.name = std::move(name);
    for (std::size_t i = 0; i < slots; ++i) {
        layout.slots.push_back(
            {"com.apple.Notes", "Note " + std::to_string(i), std::nullopt, std::nullopt, Rect(0, 0, 0.5, 0.5)});
    }
    return layout;
}

// The page over the fixture's store; capturing a layout gives what `captured` holds and records
// the names asked for.
class LentoraSettingsPageTest : public SettingsFixture {
protected:
    LentoraSettingsPageTest() {
        // The hooks are in place before makePage hands windowFeatures over. This one reads
        // `captured` only when called, so a test may fill it after the page is made, as the first
        // one does.
        windowFeatures.captureLayout = [this](const std::string& name) {
            capturedNames.push_back(name);
            return captured;
        };
        windowFeatures.resetDragSnapping = [this] { ++dragResets; };
    }

    // Each call gives a fresh page over the same store, preferences and hooks. A test that writes
    // to the suite directly has to call this again to see the value.
    std::unique_ptr<LentoraSettingsPage> makePage() {
        return std::make_unique<LentoraSettingsPage>(*store, windowManager, desktop.accessibility(),
                                                     desktop.workspace(), desktop.preferences(), windowFeatures);
    }
    // Opens the page's own preference file, so a test can check the stored value rather than the
    // page's copy of it.
    platform::Defaults suite() { return settings::defaults(desktop.preferences(), settings::File::lentora); }
    std::vector<std::string> layoutNames() {
        std::vector<std::string> names;
        for (const auto& layout : store->savedWindowLayouts()) names.push_back(layout.name);
        return names;
    }

    // Empty unless a test fills it, and empty stands for a desktop where no window could be
    // captured.
    std::optional<SavedWindowLayout> captured;
    std::vector<std::string> capturedNames;
    int dragResets = 0;
};

} // namespace

TEST_F(LentoraSettingsPageTest, SavingTrimsTheNameNeedsOneAndClearsTheField) {
    auto page = makePage();
    // Blank means more than spaces: tabs, line breaks and the Unicode line separator U+2028 are
    // trimmed as well, and what is left of each of these names is empty.
    for (const char* blank : {"", "   ", " \n\t ", "\u2028 \r\n"}) {
        page->setLayoutName(blank);
        EXPECT_FALSE(page->canSaveLayout()) << blank;
    }
    page->setLayoutName("  Coding \n");
    EXPECT_TRUE(page->canSaveLayout());
    captured = lentoraLayout(1, "Coding", 3);
    page->saveCurrentLayout();
    // The capture is asked for under the trimmed name, not under "  Coding \n" as typed.
    EXPECT_EQ(capturedNames, std::vector<std::string>{"Coding"});
    EXPECT_EQ(page->layoutName(), "");
    EXPECT_EQ(page->layoutMessage(), "Saved 3 windows.");
    // A second layout of the same name goes beside the first.
    page->setLayoutName("Coding");
    // `captured` still holds the first layout, so this capture gives the same identifier as well
    // as the same name, and the stored list still grows to two.
    page->saveCurrentLayout();
    EXPECT_EQ(layoutNames(), (std::vector<std::string>{"Coding", "Coding"}));
    // Without Accessibility nothing can be saved.
    desktop.setTrusted(false);
    // The name is a good one, so only the missing Accessibility trust can make canSaveLayout
    // false.
    page->setLayoutName("Writing");
    EXPECT_FALSE(page->canSaveLayout());
    EXPECT_FALSE(page->canRestoreLayouts());
}

TEST_F(LentoraSettingsPageTest, SavingWithNoEligibleWindowKeepsTheNameAndTheList) {
    auto page = makePage();
    page->setLayoutName("Coding");
    // `captured` is empty here. The save must not clear the field as a successful one does, or the
    // user would have to type the name again.
    page->saveCurrentLayout();
    EXPECT_EQ(page->layoutMessage(), "No eligible windows are visible.");
    EXPECT_EQ(page->layoutName(), "Coding");
    EXPECT_TRUE(store->savedWindowLayouts().empty());
    // No capture at all finds nothing either.
    windowFeatures.captureLayout = nullptr;
    // Made after the hook is cleared, so this page cannot have picked up the earlier one. An empty
    // std::function throws when called, so the page has to test for it first.
    auto bare = makePage();
    bare->setLayoutName("Coding");
    bare->saveCurrentLayout();
    EXPECT_EQ(bare->layoutMessage(), "No eligible windows are visible.");
}

TEST_F(LentoraSettingsPageTest, RestoringReportsHowManyWindowsEndedInPlaceAndDeletingRemovesOnlyThatLayout) {
    auto work = lentoraLayout(1, "Work", 3);
    auto home = lentoraLayout(2, "Home", 1);
    auto play = lentoraLayout(3, "Play", 2);
    store->setSavedWindowLayouts({work, home, play});
    auto page = makePage();
    // The window manager's count need not equal the layout's: it reports 2 windows put back and
    // "Work" has 3 slots, hence "Restored 2 of 3 windows."
    windowManager.windowsPutBack = 2;
    page->restoreLayout(work.id);
    ASSERT_EQ(windowManager.restoredLayouts.size(), 1u);
    EXPECT_EQ(windowManager.restoredLayouts[0].name, "Work");
    EXPECT_EQ(page->layoutMessage(), "Restored 2 of 3 windows.");

    // Deleting the middle layout shows that its neighbours stay and keep their order. It also
    // clears the message, which would otherwise still speak of the restore.
    page->deleteLayout(home.id);
    EXPECT_EQ(layoutNames(), (std::vector<std::string>{"Work", "Play"}));
    EXPECT_EQ(page->layoutMessage(), std::nullopt);
    // The list is stored.
    auto reloaded = launch();
    EXPECT_EQ(reloaded->savedWindowLayouts().size(), 2u);
}

TEST_F(LentoraSettingsPageTest, TheGapStepsWithinItsRangeAndIsWrittenAtOnce) {
    auto page = makePage();
    // The test has stored no gap yet, so 8 is the starting value.
    EXPECT_EQ(page->gap(), 8.0);
    EXPECT_EQ(page->gapText(), "8 pt");
    // One step is one point and is stored straight away: 8 + 1 = 9, with no separate save.
    page->stepGap(1);
    EXPECT_EQ(suite().object("gap"), platform::PreferenceValue(9.0));
    EXPECT_EQ(page->gapText(), "9 pt");

    suite().set("gap", 39.5);
    auto high = makePage();
    EXPECT_EQ(high->gapText(), "39.5 pt");
    // A step that would leave the range stops at its end: 39.5 + 1 = 40.5 becomes 40. Fractions
    // written elsewhere are shown as they are until then.
    high->stepGap(1);
    EXPECT_EQ(high->gap(), 40.0);
    EXPECT_FALSE(high->canIncreaseGap());
    // At the limit a further step is harmless: the gap stays 40 even if a caller did not ask
    // canIncreaseGap first.
    high->stepGap(1);
    EXPECT_EQ(high->gapText(), "40 pt");

    suite().set("gap", 0.5);
    auto low = makePage();
    // The lower end works the same way: 0.5 - 1 = -0.5 becomes 0, and the next step leaves the
    // stored value at 0.
    low->stepGap(-1);
    EXPECT_EQ(low->gapText(), "0 pt");
    EXPECT_FALSE(low->canDecreaseGap());
    low->stepGap(-1);
    EXPECT_EQ(suite().object("gap"), platform::PreferenceValue(0.0));
}

TEST_F(LentoraSettingsPageTest, TheSuiteSwitchesAreReadOnceAndWrittenBack) {
    auto page = makePage();
    // Nothing is stored yet, so these three are the defaults. A missing key has to read as on.
    EXPECT_TRUE(page->snapWhenDragging());
    EXPECT_TRUE(page->confirmQuitAll());
    EXPECT_TRUE(page->rememberQuitChoices());
    page->setConfirmQuitAll(false);
    page->setRememberQuitChoices(false);
    // The stored keys do not follow the method names: confirmQuitAll lives under "quitAllShowList"
    // and rememberQuitChoices under "quitAllRemember". Changing a key would lose what users have
    // already chosen.
    EXPECT_EQ(suite().object("quitAllShowList"), platform::PreferenceValue(false));
    EXPECT_EQ(suite().object("quitAllRemember"), platform::PreferenceValue(false));
    // Turning snapping on only writes the key; turning it off also ends a preview.
    page->setSnapWhenDragging(false);
    EXPECT_EQ(suite().object("dragSnap"), platform::PreferenceValue(false));
    EXPECT_EQ(dragResets, 1);
    page->setSnapWhenDragging(true);
    EXPECT_EQ(suite().object("dragSnap"), platform::PreferenceValue(true));
    EXPECT_EQ(dragResets, 1);
    // A page made later reads what was stored.
    suite().set("dragSnap", false);
    auto later = makePage();
    // This value comes from the direct write just above, the other two from the first page's
    // setters, so both routes end in the same keys.
    EXPECT_FALSE(later->snapWhenDragging());
    EXPECT_FALSE(later->confirmQuitAll());
    EXPECT_FALSE(later->rememberQuitChoices());
}

TEST_F(LentoraSettingsPageTest, TheFirstSectionOffersTheHandOverOrAccessibility) {
    auto page = makePage();
    // Accessibility is trusted and the stand-alone application is not running, so the section has
    // nothing to offer.
    EXPECT_EQ(page->handOver(), LentoraSettingsPage::HandOver::none);
    auto& standalone = desktop.addApplication({"app.lentora.Lentora", "Lentora"});
    // The same page now answers differently, so the running applications are looked up at each
    // question and not remembered from construction.
    EXPECT_EQ(page->handOver(), LentoraSettingsPage::HandOver::switchToCorvane);
    EXPECT_TRUE(page->canSwitchToCorvane());
    store->setLentoraEnabled(false);
    EXPECT_FALSE(page->canSwitchToCorvane());
    // canSwitchToCorvane has just said no, yet the call still sends its request: the check and the
    // action are separate.
    page->switchToCorvane();
    auto requests = desktop.effects().of<platform::sim::TerminationRequestEffect>();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].processIdentifier, standalone.processIdentifier());
    // An unforced request lets the application close in its own way, or refuse.
    EXPECT_FALSE(requests[0].forced);

    desktop.setTrusted(false);
    // Missing trust is reported once the stand-alone application is gone, which the request above
    // brought about.
    EXPECT_EQ(page->handOver(), LentoraSettingsPage::HandOver::allowAccessibility);
    desktop.installApplication("/System/Applications/System Settings.app", "com.apple.systempreferences");
    page->allowAccessibility();
    EXPECT_EQ(desktop.trustPromptCount(), 1);
    auto opened = desktop.effects().of<platform::sim::OpenedURLEffect>();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].url, "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility");
    EXPECT_EQ(page->accessibilityOpenFailure(), std::nullopt);
    // A desktop without those settings: the button says so.
    desktop.workspace().refuseURLScheme("x-apple.systempreferences");
    int changes = 0;
    // Attached only now, so the count covers the failing attempt alone and not the successful one
    // before it.
    auto connection = page->observe([&] { ++changes; });
    page->allowAccessibility();
    EXPECT_EQ(page->accessibilityOpenFailure(), "Couldn\u2019t open the Accessibility settings on this desktop.");
    EXPECT_EQ(changes, 1);
    // Where the trust is a running window manager, there is nothing to allow: a window manager
    // must start.
    desktop.setTrustSource(platform::Accessibility::TrustSource::windowManager);
    EXPECT_EQ(page->handOver(), LentoraSettingsPage::HandOver::startWindowManager);
    // Once one runs, nothing is missing (the stand-alone application quit when asked above).
    desktop.setTrusted(true);
    EXPECT_EQ(page->handOver(), LentoraSettingsPage::HandOver::none);
}

TEST_F(LentoraSettingsPageTest, TilingRowsFollowTheSwitchesTheStyleAndTheManagersStanding) {
    auto page = makePage();
    // The rows for each display depend on that display's own tiling switch, and both are off at
    // first.
    EXPECT_FALSE(page->showsPrimaryOptions());
    EXPECT_FALSE(page->showsMaximumApps());
    // Whether tiling can be changed depends on the window manager, which is not active yet. The
    // option rows below appear all the same, since they follow the store alone.
    EXPECT_FALSE(page->canChangeAutoTiling());
    store->setLentoraAutoTile(true);
    store->setLentoraPrimaryLimit(3);
    EXPECT_TRUE(page->showsPrimaryOptions());
    EXPECT_TRUE(page->showsMaximumApps());
    // Quadrants hides the maximum but must not erase it: back on mainLeft the row returns and the
    // limit is still the 3 set before.
    store->setLentoraPrimaryTilingStyle(PrimaryTilingStyle::quadrants);
    EXPECT_FALSE(page->showsMaximumApps());
    store->setLentoraPrimaryTilingStyle(PrimaryTilingStyle::mainLeft);
    EXPECT_TRUE(page->showsMaximumApps());
    EXPECT_EQ(store->lentoraPrimaryLimit(), 3);
    EXPECT_FALSE(page->showsSecondaryOptions());
    store->setLentoraAutoTileSecondary(true);
    EXPECT_TRUE(page->showsSecondaryOptions());

    // "Repopulate Tiles" needs tiling on and the window manager active.
    EXPECT_FALSE(page->showsRepopulate());
    windowManager.setActive(true);
    EXPECT_TRUE(page->canChangeAutoTiling());
    EXPECT_TRUE(page->showsRepopulate());
    store->setLentoraAutoTile(false);
    store->setLentoraAutoTileSecondary(false);
    EXPECT_FALSE(page->showsRepopulate());
}

TEST_F(LentoraSettingsPageTest, RepopulatingBringsFloatedWindowsBackOnlyWhileTilingIsInForce) {
    auto page = makePage();
    // With tiling not in force the page has to do nothing at all: no repopulation is recorded and
    // windows 7 and 9 stay floating.
    windowManager.floatingWindows() = {7, 9};
    page->repopulateTiles();
    EXPECT_TRUE(windowManager.repopulations.empty());
    EXPECT_EQ(windowManager.floatingWindows().size(), 2u);

    // Only the secondary display is named here, yet the repopulation checked below covers the
    // primary one too.
    windowManager.configureAutoTiling(AutoTilingOptions{.secondary = true});
    // Switching tiling on repopulates once by itself; the page's button does it again.
    windowManager.repopulations.clear();
    page->repopulateTiles();
    EXPECT_TRUE(windowManager.floatingWindows().empty());
    ASSERT_EQ(windowManager.repopulations.size(), 1u);
    EXPECT_TRUE(windowManager.repopulations[0].primary);
    EXPECT_TRUE(windowManager.repopulations[0].secondary);
    EXPECT_FALSE(windowManager.repopulations[0].useQuadrants);
}

// The tile edits' note names the insert key as the desktop does.
TEST_F(LentoraSettingsPageTest, TheTileEditNoteNamesTheInsertKeyInTheDesktopsWords) {
    EXPECT_NE(std::string(LentoraSettingsPage::tileEditCaptionFor(KeyComboStyle::symbols)).find("Option-drag"),
              std::string::npos);
    const std::string words = LentoraSettingsPage::tileEditCaptionFor(KeyComboStyle::words);
    EXPECT_NE(words.find("Alt-drag"), std::string::npos);
    // The whole caption is searched, so a text that mixed the two wordings would fail.
    EXPECT_EQ(words.find("Option"), std::string::npos);
}

TEST_F(LentoraSettingsPageTest, TheShortcutsListEveryWindowActionInOrder) {
    auto rows = LentoraSettingsPage::keyboardShortcuts();
    // An ASSERT, because front() and back() below are undefined on an empty list.
    ASSERT_EQ(rows.size(), 18u);
    EXPECT_EQ(rows.front().action, LentoraAction::split);
    EXPECT_EQ(rows.back().action, LentoraAction::quitAll);
    EXPECT_EQ(rows.back().shortcut, "\u21e7\u2318Q");
    // The same combination in the other style: Shift and Command before Q, written with symbols
    // above, becomes "Shift+Super+Q", so Command is called Super there.
    EXPECT_EQ(LentoraSettingsPage::keyboardShortcuts(KeyComboStyle::words).back().shortcut, "Shift+Super+Q");
    EXPECT_EQ(LentoraSettingsPage::keyboardShortcuts(KeyComboStyle::words).front().shortcut, "Ctrl+Alt+1");
    for (const auto& row : rows) {
        EXPECT_EQ(row.title, row.action.title());
        EXPECT_FALSE(row.shortcut.empty()) << row.title;
    }
}
