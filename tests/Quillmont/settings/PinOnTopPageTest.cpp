/*
 * These tests check the page that lists the windows frozen on top, its switch for the pin button
 * and its buttons for Screen Recording and the front window. The page shows a form, a snapshot
 * that is rebuilt by refresh(), by the page's own actions and, between shown() and hidden(), once
 * a second. Most tests freeze windows through the controller, behind the page's back, and then
 * check when the form catches up.
 */
#include "Quillmont/settings/PinOnTopPage.h"
#include "Quillmont/windows/interaction/PinButton.h"

#include "support/SettingsFixture.h"

#include <gtest/gtest.h>

using namespace corvane;

namespace {

using platform::sim::SimulatedWindow;

// Notes has two windows and TextEdit one; none is frozen at first.
class PinOnTopPageTest : public SettingsFixture {
protected:
    // The members below are initialised before this body runs, so the applications and their
    // windows exist before the screen is added.
    PinOnTopPageTest() { desktop.addScreen(Rect(0, 0, 1440, 900)); }

    // Returned as a temporary, so under C++17 the page is built directly in the caller's variable,
    // neither copied nor moved.
    PinOnTopPage makePage() {
        return PinOnTopPage(pinOnTop, desktop.preferences(), &desktop.screenRecordingAccess(), desktop.scheduler());
    }
    // Goes to the controller and not through the page, so the form does not know of it until the
    // next refresh. It is a toggle: a second call for the same window would unfreeze it.
    void freeze(SimulatedWindow& window) { pinOnTop.toggle(window.elementHandle()); }
    // Empty when the key has never been written, which lets a test tell a default from a stored
    // value.
    std::optional<platform::PreferenceValue> standardValue(std::string_view key) {
        return desktop.preferences().value(platform::Preferences::standardDomain, key);
    }

    // The order of these members matters: each application has to come before the windows added to
    // it, since members are initialised in the order they are declared.
    platform::sim::SimulatedApplication& notes = desktop.addApplication({"com.apple.Notes", "Notes"});
    SimulatedWindow& groceries = notes.addWindow(Rect(100, 100, 600, 400), "Groceries");
    SimulatedWindow& ideas = notes.addWindow(Rect(200, 200, 600, 400), "");
    platform::sim::SimulatedApplication& textEdit = desktop.addApplication({"com.apple.TextEdit", "TextEdit"});
    SimulatedWindow& letter = textEdit.addWindow(Rect(300, 300, 600, 400), "Letter");
};

} // namespace

TEST_F(PinOnTopPageTest, TheListDecidesBetweenNothingFrozenOneRowAndUnfreezeAll) {
    auto page = makePage();
    EXPECT_TRUE(page.form().windows.empty());
    EXPECT_FALSE(page.form().offersUnfreezeAll());

    freeze(letter);
    page.refresh();
    ASSERT_EQ(page.form().windows.size(), 1u);
    EXPECT_EQ(page.form().windows[0].title, "TextEdit \u2014 Letter");
    EXPECT_FALSE(page.form().offersUnfreezeAll());

    // The windows are frozen in the order letter, groceries, ideas but listed as groceries, ideas,
    // letter. The form sorts them and does not keep the order of freezing.
    freeze(groceries);
    freeze(ideas);
    page.refresh();
    ASSERT_EQ(page.form().windows.size(), 3u);
    EXPECT_TRUE(page.form().offersUnfreezeAll());
    // In ascending window number, an untitled window by its application's name alone.
    EXPECT_LT(page.form().windows[0].id, page.form().windows[1].id);
    EXPECT_EQ(page.form().windows[1].title, "Notes");

    // Unfreezing one shows at once; "Unfreeze All" empties the list.
    page.unfreeze(groceries.number());
    EXPECT_EQ(page.form().windows.size(), 2u);
    EXPECT_FALSE(pinOnTop.isPinned(groceries.number()));
    page.unfreezeAll();
    EXPECT_TRUE(page.form().windows.empty());
    EXPECT_TRUE(pinOnTop.pinned().empty());
}

TEST_F(PinOnTopPageTest, WhileShownTheFormFollowsChangesMadeElsewhereWithinASecond) {
    auto page = makePage();
    int changes = 0;
    auto connection = page.observe([&] { ++changes; });
    page.shown();
    EXPECT_TRUE(page.refreshing());
    // Frozen from the pin button or a hot key: listed at the next second.
    freeze(letter);
    // 0.9 and then 0.1 seconds reach the one-second tick exactly, so the first step must still
    // show the old form.
    desktop.scheduler().advance(0.9);
    EXPECT_TRUE(page.form().windows.empty());
    desktop.scheduler().advance(0.1);
    EXPECT_EQ(page.form().windows.size(), 1u);
    // Granting Screen Recording in the system's settings removes the request button.
    desktop.screenRecordingAccess().setGranted(false);
    desktop.scheduler().advance(1);
    EXPECT_TRUE(page.form().asksForScreenRecording);
    desktop.screenRecordingAccess().setGranted(true);
    desktop.scheduler().advance(1);
    EXPECT_FALSE(page.form().asksForScreenRecording);
    // One change for the frozen window, one when the permission goes and one when it returns.
    // Ticks that find nothing new must not notify.
    EXPECT_EQ(changes, 3);
    // Off screen it stops reading.
    page.hidden();
    EXPECT_FALSE(page.refreshing());
    freeze(groceries);
    desktop.scheduler().advance(5);
    EXPECT_EQ(page.form().windows.size(), 1u);
    EXPECT_EQ(changes, 3);
}

TEST_F(PinOnTopPageTest, TheSwitchStartsOnAndWritesTheButtonsKey) {
    auto page = makePage();
    EXPECT_TRUE(page.form().showButton);
    // The switch reads as on only because the key is missing. Making a page must not write the
    // default.
    EXPECT_FALSE(standardValue("showPinButton").has_value());
    page.setShowButton(false);
    EXPECT_EQ(standardValue("showPinButton"), platform::PreferenceValue(false));
    EXPECT_FALSE(page.form().showButton);
    // A value written elsewhere shows.
    desktop.preferences().setValue(platform::Preferences::standardDomain, "showPinButton", true);
    page.refresh();
    EXPECT_TRUE(page.form().showButton);
}

TEST_F(PinOnTopPageTest, TheSwitchStopsAndStartsThePinButtonAtOnce) {
    desktop.makeFrontmost(notes);
    pinOnTop.startButton();
    // An ASSERT, because if the button were not running, finding it stopped below would prove
    // nothing.
    ASSERT_TRUE(pinOnTop.pinButton().isTicking());
    auto page = makePage();
    page.setShowButton(false);
    // Neither time nor a refresh comes in between: the setter has to reach the running button
    // itself, not just store the key.
    EXPECT_FALSE(pinOnTop.pinButton().isTicking());
    page.setShowButton(true);
    EXPECT_TRUE(pinOnTop.pinButton().isTicking());
}

TEST_F(PinOnTopPageTest, TheButtonsAskTheSystemAndTheController) {
    desktop.screenRecordingAccess().setGranted(false);
    auto page = makePage();
    EXPECT_TRUE(page.form().asksForScreenRecording);
    page.requestScreenRecording();
    EXPECT_EQ(desktop.screenRecordingAccess().requestCount(), 1);
    page.toggleFrontWindow();
    EXPECT_EQ(pinOnTop.toggles, 1);
    // Without a Screen Recording service the permission counts as missing.
    PinOnTopPage bare(pinOnTop, desktop.preferences(), nullptr, desktop.scheduler());
    EXPECT_TRUE(bare.form().asksForScreenRecording);
    // Nothing is left to compare: the call only has to return without using the null pointer.
    bare.requestScreenRecording();
}

TEST(PinOnTopPageText, TheFooterNamesTheFreezeHotKeyAsTheDesktopWritesIt) {
    // The footer is asked for without a page, so this test needs no fixture. The same hot key is
    // written in symbols by default and as "Ctrl+Alt+P" in words.
    EXPECT_NE(PinOnTopPage::footer().find("Shortcut \u2303\u2325P, the Corvane menu"), std::string::npos);
    EXPECT_NE(PinOnTopPage::footer(KeyComboStyle::words).find("Shortcut Ctrl+Alt+P, the Corvane menu"),
              std::string::npos);
}
