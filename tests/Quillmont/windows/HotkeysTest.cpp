/*
 * Drives the global hot keys against a simulated desktop: registration, key presses, refusals,
 * removal and the texts shown for each shortcut. A press goes from the desktop to the installed
 * handler, which queues the action on the scheduler, and runPending then lets the window manager
 * move the frontmost window. The tests read the outcome from the window's frame, the desktop's
 * list of registered keys and the log. The last fixture test goes through the integration switch
 * instead of calling registerAll itself, and the table test at the end needs no desktop.
 */
#include "Quillmont/windows/Hotkeys.h"
#include "Quillmont/windows/LentoraIntegration.h"
#include "Quillmont/windows/WindowManager.h"
#include "platform/sim/SimulatedDesktop.h"
#include "support/WindowManagerLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvane {

using Sim = platform::sim::SimulatedDesktop;

namespace {

// The same two modifiers in two encodings: this one is compared with what was registered, the mask
// flags below go with a simulated key press. They are not interchangeable.
constexpr std::uint32_t controlOption = Hotkeys::controlKey | Hotkeys::optionKey;
constexpr std::uint64_t controlOptionFlags = KeyCombo::maskControl | KeyCombo::maskAlternate;

// One 1440 by 900 screen and one Notes window at (100, 100), frontmost, so an action run by a hot
// key has a known window to move.
class HotkeysTest : public testing::Test {
protected:
    // The members declared below are initialised before this body runs, so the application and its
    // window exist by the time the manager starts.
    HotkeysTest() {
        desktop.addScreen(Rect(0, 0, 1440, 900));
        manager.start();
        desktop.makeFrontmost(notes);
        desktop.scheduler().runPending();
    }

    std::vector<std::string> logLines() { return windowManagerLogLines(desktop); }

    // Declaration order matters: the manager and the hot keys are built from the desktop's
    // services, and the hot keys also take the manager. Destruction runs the other way round, so
    // the desktop goes last.
    Sim desktop;
    WindowManager manager{desktop.services()};
    Hotkeys hotkeys{desktop.services(), manager};
    platform::sim::SimulatedApplication& notes = desktop.addApplication({"com.apple.Notes", "Notes"});
    platform::sim::SimulatedWindow& window = notes.addWindow(Rect(100, 100, 600, 400));
};

} // namespace

TEST_F(HotkeysTest, RegistersEveryActionWithItsIdAndRunsItOnTheMainQueue) {
    hotkeys.registerAll();
    ASSERT_TRUE(hotkeys.isRegistered());
    EXPECT_TRUE(hotkeys.unavailable().empty());
    auto registered = desktop.hotKeys().registered();
    // Asserted, not expected, because the checks below index the list up to entry 17.
    ASSERT_EQ(registered.size(), 18u);
    for (std::size_t i = 0; i < Hotkeys::bindings.size(); ++i) {
        EXPECT_EQ(registered[i].keyCode, Hotkeys::bindings[i].keyCode);
        EXPECT_EQ(registered[i].modifiers, controlOption);
        // Ids count from 1 in table order, so the entry at index 0 has id 1 and the one at index
        // 17 has id 18.
        EXPECT_EQ(registered[i].hotKey, (platform::HotKeyID{Hotkeys::signature, static_cast<std::uint32_t>(i + 1)}));
    }
    // The last entry is the one with other modifiers, command and shift; its id continues the
    // numbering of the main table.
    EXPECT_EQ(registered[17].keyCode, 12);
    EXPECT_EQ(registered[17].modifiers, Hotkeys::cmdKey | Hotkeys::shiftKey);
    EXPECT_EQ(registered[17].hotKey.id, 18u);
    EXPECT_EQ(Hotkeys::signature, 0x4C4E5452u); // "LNTR"

    // Control+option+left arrow in any application: the press is queued, not run in the handler.
    EXPECT_TRUE(desktop.pressKey(123, controlOptionFlags));
    EXPECT_EQ(window.frame(), Rect(100, 100, 600, 400));
    desktop.scheduler().runPending();
    // With gaps of 8, two halves fill the width: 8 + 708 + 8 + 708 + 8 = 1440. Vertically 33 + 859
    // = 892, which leaves 8 above the lower edge at 900.
    EXPECT_EQ(window.frame(), Rect(8, 33, 708, 859));

    // Registering again while registered changes nothing.
    hotkeys.registerAll();
    EXPECT_EQ(desktop.hotKeys().registered().size(), 18u);
    EXPECT_EQ(desktop.hotKeys().handlerCount(), 1u);
}

TEST_F(HotkeysTest, ARefusedHotKeyIsListedAndLoggedWhileTheOthersWork) {
    // Key code 36 is Return, the key for maximize. The status given here has to turn up unchanged
    // in the log line.
    desktop.hotKeys().refuse(36, controlOption, -9878);
    hotkeys.registerAll();
    EXPECT_EQ(hotkeys.unavailable(), std::vector<LentoraAction>{LentoraAction::maximize});
    EXPECT_EQ(logLines(), std::vector<std::string>{"hotkey for maximize not registered (status -9878)"});
    EXPECT_EQ(desktop.hotKeys().registered().size(), 17u);

    // Return reaches the application; control+option+K still snaps.
    EXPECT_FALSE(desktop.pressKey(36, controlOptionFlags));
    EXPECT_TRUE(desktop.pressKey(40, controlOptionFlags));
    desktop.scheduler().runPending();
    // The right column starts at 8 + 708 + 8 = 724, and 466 + 426 = 892 ends at the same lower gap
    // as a full-height half.
    EXPECT_EQ(window.frame(), Rect(724, 466, 708, 426));
}

TEST_F(HotkeysTest, WithoutAHandlerEveryActionIsUnavailable) {
    // Without a handler no press could be delivered, so no key is registered at all. Every action
    // is then reported as unavailable, without a log line for each.
    desktop.hotKeys().failHandlerInstallation(true);
    hotkeys.registerAll();
    EXPECT_FALSE(hotkeys.isRegistered());
    // Must hold before front and back are read, since both are undefined on an empty vector.
    ASSERT_EQ(hotkeys.unavailable().size(), LentoraAction::count);
    EXPECT_EQ(hotkeys.unavailable().front(), LentoraAction::split);
    EXPECT_EQ(hotkeys.unavailable().back(), LentoraAction::quitAll);
    EXPECT_TRUE(desktop.hotKeys().registered().empty());
    EXPECT_TRUE(logLines().empty());
}

TEST_F(HotkeysTest, UnregisteringDropsQueuedPressesAndEmptiesEveryList) {
    // One refusal gives the unavailable list an entry, so that finding it empty later shows it was
    // cleared.
    desktop.hotKeys().refuse(36, controlOption);
    hotkeys.registerAll();
    // The press is accepted and queued but not yet run. Unregistering comes before runPending, so
    // the queued action must find itself cancelled and leave the window where it was.
    EXPECT_TRUE(desktop.pressKey(123, controlOptionFlags));
    hotkeys.unregisterAll();
    desktop.scheduler().runPending();
    EXPECT_EQ(window.frame(), Rect(100, 100, 600, 400));
    EXPECT_FALSE(hotkeys.isRegistered());
    EXPECT_TRUE(hotkeys.unavailable().empty());
    EXPECT_TRUE(desktop.hotKeys().registered().empty());
    EXPECT_EQ(desktop.hotKeys().handlerCount(), 0u);
    EXPECT_FALSE(desktop.pressKey(123, controlOptionFlags));

    // Another program's hot key is not ours to handle.
    hotkeys.registerAll();
    int theirs = 0;
    (void)desktop.hotKeys().installHandler([&](const platform::HotKeyID& hotKey) {
        // Declining our own signature leaves those presses to the Hotkeys handler, so only foreign
        // ones are counted.
        if (hotKey.signature == Hotkeys::signature) return platform::HotKeyService::eventNotHandledErr;
        ++theirs;
        return platform::HotKeyService::noErr;
    });
    (void)desktop.hotKeys().registerHotKey(0, Hotkeys::cmdKey, {0x41424344, 1});
    // The pressed key carries the other signature, so a count of 1 shows that the press reached
    // the second handler although ours is installed as well.
    EXPECT_TRUE(desktop.pressKey(0, KeyCombo::maskCommand));
    desktop.scheduler().runPending();
    EXPECT_EQ(theirs, 1);
}

TEST_F(HotkeysTest, TheIntegrationSwitchRegistersOnSwitchingOnAndRemovesOnSwitchingOff) {
    // Passes default tiling options, as only the hot keys are looked at here.
    auto refresh = [&](bool enabled) {
        LentoraIntegration::refresh(enabled, {}, desktop.accessibility(), desktop.workspace(), manager, hotkeys);
    };
    refresh(true);
    EXPECT_TRUE(hotkeys.isRegistered());
    // A copy of the list, kept to compare with the registration made after the stand-alone
    // application has come and gone.
    auto first = desktop.hotKeys().registered();
    refresh(true);
    EXPECT_EQ(desktop.hotKeys().handlerCount(), 1u);

    auto& standalone = desktop.addApplication({LentoraIntegration::bundleIdentifier, "Lentora"});
    // A running stand-alone application takes precedence: the switch is still on, yet the keys are
    // given up so that the two programs don't compete for them.
    refresh(true);
    EXPECT_FALSE(hotkeys.isRegistered());
    EXPECT_TRUE(desktop.hotKeys().registered().empty());
    standalone.terminate();
    refresh(true);
    // The same ids again.
    EXPECT_EQ(desktop.hotKeys().registered(), first);
    refresh(false);
    EXPECT_FALSE(hotkeys.isRegistered());
}

TEST(HotkeysShown, EachHotKeyReadsInTheMacsSymbolsOrInTheLinuxDesktopsWords) {
    struct Case {
        LentoraAction action;
        std::string symbols;
        std::string words;
    };
    const std::vector<Case> cases = {
        {LentoraAction::left, "\u2303\u2325\u2190", "Ctrl+Alt+Left"},
        {LentoraAction::right, "\u2303\u2325\u2192", "Ctrl+Alt+Right"},
        {LentoraAction::top, "\u2303\u2325\u2191", "Ctrl+Alt+Up"},
        {LentoraAction::bottom, "\u2303\u2325\u2193", "Ctrl+Alt+Down"},
        {LentoraAction::topLeft, "\u2303\u2325U", "Ctrl+Alt+U"},
        {LentoraAction::topRight, "\u2303\u2325I", "Ctrl+Alt+I"},
        {LentoraAction::bottomLeft, "\u2303\u2325J", "Ctrl+Alt+J"},
        {LentoraAction::bottomRight, "\u2303\u2325K", "Ctrl+Alt+K"},
        {LentoraAction::split, "\u2303\u23251", "Ctrl+Alt+1"},
        {LentoraAction::stacked, "\u2303\u23252", "Ctrl+Alt+2"},
        {LentoraAction::grid2, "\u2303\u23253", "Ctrl+Alt+3"},
        {LentoraAction::grid2x3, "\u2303\u23254", "Ctrl+Alt+4"},
        {LentoraAction::maximize, "\u2303\u2325\u21a9", "Ctrl+Alt+Return"},
        {LentoraAction::fullscreen, "\u2303\u2325F", "Ctrl+Alt+F"},
        {LentoraAction::center, "\u2303\u2325C", "Ctrl+Alt+C"},
        {LentoraAction::pinOnTop, "\u2303\u2325P", "Ctrl+Alt+P"},
        {LentoraAction::restore, "\u2303\u2325\u232b", "Ctrl+Alt+Backspace"},
        {LentoraAction::quitAll, "\u21e7\u2318Q", "Shift+Super+Q"},
    };
    // Makes a binding added to either table without a row here fail the test.
    ASSERT_EQ(cases.size(), Hotkeys::bindings.size() + Hotkeys::otherBindings.size());
    for (const auto& c : cases) {
        EXPECT_EQ(Hotkeys::shortcut(c.action), c.symbols) << c.action.rawValue();
        EXPECT_EQ(Hotkeys::shortcut(c.action, KeyComboStyle::words), c.words) << c.action.rawValue();
        // What is shown is what the hot key matches.
        EXPECT_EQ(Hotkeys::action(*Hotkeys::combo(c.action)), c.action) << c.action.rawValue();
    }
    EXPECT_EQ(Hotkeys::describe({LentoraAction::left, LentoraAction::quitAll}, KeyComboStyle::words),
              "Left (Ctrl+Alt+Left), Quit All Apps (Shift+Super+Q)");
}

} // namespace corvane
