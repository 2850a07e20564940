/*
 * Drives the store's system actions against a simulated desktop and checks what they leave behind:
 * the sleep status text, the recorded effects and the written lines. A test arranges the desktop
 * first, calls the store, then moves simulated time with advance, where advance(0) runs work that
 * is already due. Reading effects or lines also empties them, so a second read shows just what
 * came after the first. The checks made before an advance matter as much as those after it,
 * because they pin down which results are immediate and which arrive through the queue.
 */
#include "Quillmont/actions/SystemActions.h"
#include "platform/Dock.h"
#include "support/ActionFixture.h"

#include <gtest/gtest.h>

namespace corvane {

using platform::AXError;
using platform::PreferenceDictionary;
using platform::sim::SimulatedApplication;
using platform::sim::SimulatedChildProcesses;
using platform::sim::SimulatedElement;
using platform::sim::SimulatedWindow;

namespace {

// The level is a variant so that tests can pass a whole number, a fraction or text. An absent name
// or process name leaves its key out altogether, which differs from storing an empty string.
PreferenceDictionary assertion(std::string type, platform::PreferenceValue level, std::optional<std::string> name,
                               std::optional<std::string> processName = std::nullopt) {
    PreferenceDictionary dictionary{{"AssertType", std::move(type)}, {"AssertLevel", std::move(level)}};
    if (name) dictionary.emplace("AssertName", *name);
    if (processName) dictionary.emplace("Process Name", *processName);
    return dictionary;
}

class SleepTest : public ActionFixture {};

} // namespace

// Eight assertions yield two names. 300 and 301 share a name and appear once, while 302 has no
// name and falls back to its process name. 303 and 304 have levels below 1, 305 is of another
// type, 306 carries its level as text, and 307 blocks sleep but has nothing to be named by.
TEST_F(SleepTest, NamesTheAssertionsThatPreventSleepOnceEachInOrderAndStillAsksPmset) {
    auto& power = desktop.power();
    power.addAssertion(300, assertion("PreventSystemSleep", 1, "Playing video"));
    power.addAssertion(301, assertion("PreventSystemSleep", 1, "Playing video"));
    power.addAssertion(302, assertion("PreventSystemSleep", 2, std::nullopt, "backupd"));
    power.addAssertion(303, assertion("PreventSystemSleep", 0, "Inactive"));
    power.addAssertion(304, assertion("PreventSystemSleep", 0.5, "Below one"));
    power.addAssertion(305, assertion("PreventUserIdleDisplaySleep", 1, "Display only"));
    power.addAssertion(306, assertion("PreventSystemSleep", "1", "Level as text"));
    power.addAssertion(307, assertion("PreventSystemSleep", 1, std::nullopt));

    // No advance follows, so both the status and the launch must be in place when requestSleep
    // returns. The launch is expected even though blockers were found.
    store->requestSleep();
    EXPECT_EQ(store->sleepStatus(), "System sleep is blocked by Playing video, backupd.");
    EXPECT_EQ(takeEffects(), Lines{"launch /usr/bin/pmset sleepnow"});
}

TEST_F(SleepTest, WithoutBlockersTheStatusIsCleared) {
    store->setSleepStatus("old text");
    store->requestSleep();
    EXPECT_EQ(store->sleepStatus(), std::nullopt);
    // A failed query counts as no blockers: the old text is cleared here too, not kept and not
    // replaced by an error.
    desktop.power().failQuery(true);
    store->setSleepStatus("old text");
    store->requestSleep();
    EXPECT_EQ(store->sleepStatus(), std::nullopt);
}

TEST_F(SleepTest, PmsetFailuresReportedThreaded) {
    // status is the exit code the scripted tool returns; status_ is the text the store should then
    // show, with nullopt for none.
    struct Case {
        int status;
        std::string errorOutput;
        std::optional<std::string> status_;
    };
    // Exit code 0 ignores the error output. Otherwise the trimmed output is quoted, and if
    // trimming leaves nothing, as with " \n\t", the exit code is given instead. The lone byte FF
    // is not valid UTF-8 and comes out as the replacement character, EF BF BD.
    const std::vector<Case> cases = {
        {0, "ignored\n", std::nullopt},
        {1, "", "macOS rejected the sleep request (exit 1)."},
        {3, " \n\t", "macOS rejected the sleep request (exit 3)."},
        {1, "  pmset: not permitted\n", "Sleep request failed: pmset: not permitted"},
        {2, "bad \xFF byte\n", "Sleep request failed: bad \xEF\xBF\xBD byte"},
    };
    for (const auto& c : cases) {
        desktop.processes().script("/usr/bin/pmset", SimulatedChildProcesses::Script().exits(c.status, c.errorOutput));
        store->setSleepStatus(std::nullopt);
        store->requestSleep();
        // The exit is handled on the main queue, so the status is not final until the queue has
        // run.
        advance(0);
        EXPECT_EQ(store->sleepStatus(), c.status_) << c.status << " " << c.errorOutput;
    }
}

// Exit code 1 with "refused" would by itself give "Sleep request failed: refused". A blocker named
// by the same request takes precedence, so the later failure must not overwrite it.
TEST_F(SleepTest, ALaterPmsetFailureKeepsTheNamedBlockerThreaded) {
    desktop.power().addAssertion(300, assertion("PreventSystemSleep", 1, "Music"));
    desktop.processes().script("/usr/bin/pmset", SimulatedChildProcesses::Script().exits(1, "refused"));
    store->requestSleep();
    advance(0);
    EXPECT_EQ(store->sleepStatus(), "System sleep is blocked by Music.");
}

// A failed start is known at once, so neither half needs an advance. The tool stays missing in the
// second half, which shows that the blocker's name also wins over this error.
TEST_F(SleepTest, APmsetThatCannotStartIsReportedUnlessABlockerWasNamed) {
    desktop.processes().removeProgram("/usr/bin/pmset");
    store->requestSleep();
    EXPECT_EQ(store->sleepStatus(),
              "Could not request sleep: " + platform::ChildProcesses::missingProgramDescription("/usr/bin/pmset"));

    desktop.power().addAssertion(300, assertion("PreventSystemSleep", 1, "Music"));
    store->requestSleep();
    EXPECT_EQ(store->sleepStatus(), "System sleep is blocked by Music.");
}

TEST_F(SleepTest, AnEndingAfterTheStoreIsGoneDoesNothingThreaded) {
    // The tool is still running when the store is destroyed and ends one second later, so its exit
    // handler has to cope with a store that no longer exists.
    desktop.processes().script("/usr/bin/pmset", SimulatedChildProcesses::Script().exits(1).runs(1.0));
    store->requestSleep();
    store.reset();
    advance(1.0);
    // The handler ran and its main-queue step found no store (the sanitizers stop any use of it).
    EXPECT_EQ(desktop.processes().runningCount(), 0u);
    // Nothing may stay scheduled either; a leftover step could still run after the store is gone.
    EXPECT_EQ(desktop.scheduler().pendingCount(), 0u);
}

// On Linux the power manager (logind) sleeps itself: no tool is run, its blockers are named the
// same way and its refusal is the failure shown.
TEST_F(SleepTest, APowerManagerThatSleepsItselfIsAskedInsteadOfTheTool) {
    auto& power = desktop.power();
    power.sleepItself(platform::sim::SimulatedPowerManagement::OwnSleep{});
    power.addAssertion(4242, assertion("PreventSystemSleep", 1, "GNOME Shell"));
    store->requestSleep();
    advance(0);
    // The blocker does not stop the request: the power manager is asked once, just as pmset is
    // launched despite blockers.
    EXPECT_EQ(power.sleepRequests(), 1);
    EXPECT_EQ(store->sleepStatus(), "System sleep is blocked by GNOME Shell.");
    EXPECT_EQ(takeEffects(), Lines{});

    // The blocker has to go first, since a named blocker would hide the refusal that the next step
    // expects to see.
    power.removeAssertions(4242);
    // The refusal ends in a newline that the status must not contain, so this text is trimmed like
    // the tool's error output.
    power.sleepItself(platform::sim::SimulatedPowerManagement::OwnSleep{.refusal = "Access denied\n"});
    store->requestSleep();
    advance(0);
    EXPECT_EQ(store->sleepStatus(), "Sleep request failed: Access denied");

    // An unreachable bus is reported without an advance. The attempt is not counted, so three
    // calls to requestSleep leave the count at 2.
    power.sleepItself(platform::sim::SimulatedPowerManagement::OwnSleep{.unreachable = true});
    store->requestSleep();
    EXPECT_EQ(store->sleepStatus(), "Could not request sleep: The system bus cannot be reached.");
    EXPECT_EQ(power.sleepRequests(), 2);
}

// A power manager asked over a bus answers later, from the main queue: nothing is named or asked
// of the system before its answer, and a store gone by then does nothing.
TEST_F(SleepTest, APowerManagerThatAnswersLaterIsWaitedForWithoutHoldingTheQueue) {
    auto& power = desktop.power();
    power.answerAfter(1.0);
    power.addAssertion(300, assertion("PreventSystemSleep", 1, "Music"));
    store->setSleepStatus("old text");
    store->requestSleep();
    // Until the answer arrives the earlier status stays untouched; clearing it at the start of the
    // request would fail here.
    EXPECT_EQ(store->sleepStatus(), "old text");
    EXPECT_EQ(takeEffects(), Lines{});
    advance(1.0);
    EXPECT_EQ(store->sleepStatus(), "System sleep is blocked by Music.");
    EXPECT_EQ(takeEffects(), Lines{"launch /usr/bin/pmset sleepnow"});

    store->requestSleep();
    store.reset();
    advance(1.0);
    EXPECT_EQ(takeEffects(), Lines{});
    // Two queries show that the second request did go out. The empty effects above therefore come
    // from the store being gone when the answer arrived, not from a query that was never made.
    EXPECT_EQ(power.queryCount(), 2);
}

// Valid sequences such as C3 A9 pass unchanged. A sequence cut short gives one replacement for all
// its bytes, so E2 82 before x becomes a single one and x survives. Bytes that cannot begin or
// continue a valid sequence are replaced one by one: two for C0 AF, three for ED A0 80.
TEST(SleepText, TrimsBlanksAndReplacesInvalidBytes) {
    EXPECT_EQ(SystemActions::trimmedText("\n  two words \r\n"), "two words");
    EXPECT_EQ(SystemActions::trimmedText("caf\xC3\xA9"), "caf\xC3\xA9");
    EXPECT_EQ(SystemActions::trimmedText("a\xC3"), "a\xEF\xBF\xBD") << "a cut sequence at the end";
    EXPECT_EQ(SystemActions::trimmedText("\xE2\x82x"), "\xEF\xBF\xBDx") << "one replacement for a cut sequence";
    EXPECT_EQ(SystemActions::trimmedText("\xC0\xAF"), "\xEF\xBF\xBD\xEF\xBF\xBD") << "overlong forms";
    EXPECT_EQ(SystemActions::trimmedText("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD") << "a surrogate";
    EXPECT_EQ(SystemActions::trimmedText(" \t\n"), "");
}

namespace {

// Builds menu bars whose items record their own presses, so a test can tell which item was pressed
// as well as that one was.
class NotificationsTest : public ActionFixture {
protected:
    // An application with an extras menu bar whose items carry these identifiers; returns the
    // items.
    std::vector<SimulatedElement*> menuBar(SimulatedApplication& application,
                                           const std::vector<std::string>& identifiers) {
        auto& bar = application.element().addChild();
        application.element().set("AXExtrasMenuBar", bar.handle());
        std::vector<SimulatedElement*> items;
        for (const auto& identifier : identifiers) {
            auto& item = bar.addChild();
            item.set("AXIdentifier", identifier);
            // The handler keeps a reference to the item and the caller gets its address, so both
            // depend on the element staying where it is in the application's tree.
            item.onAction("AXPress", [this, &item] {
                pressed.push_back(item.handle());
                return AXError::success;
            });
            items.push_back(&item);
        }
        return items;
    }

    // Handles in the order of the presses; a repeated press would add a second entry and fail an
    // exact comparison.
    std::vector<platform::AXElement> pressed;
};

} // namespace

// The first application has a menu bar but no clock in it, so the search must go on to the next
// one. There it must choose by identifier, as the clock is the second item.
TEST_F(NotificationsTest, PressesTheClockOfTheFirstProcessThatShowsIt) {
    auto& agent = app("com.apple.MenuBarAgent");
    menuBar(agent, {"com.apple.menuextra.battery"});
    auto& controlCenter = app("com.apple.controlcenter");
    auto items = menuBar(controlCenter, {"com.apple.menuextra.wifi", "com.apple.menuextra.clock"});

    store->showNotifications();
    EXPECT_EQ(pressed, std::vector<platform::AXElement>{items[1]->handle()});
    EXPECT_EQ(takeLines(), Lines{});
}

TEST_F(NotificationsTest, AClockThatCannotBePressedOrNoneAtAllWritesALine) {
    auto& agent = app("com.apple.MenuBarAgent");
    auto items = menuBar(agent, {"com.apple.menuextra.clock"});
    // The clock is found but its press fails, which must be reported in the same words as having
    // no clock at all.
    items[0]->onAction("AXPress", [] { return AXError::cannotComplete; });
    store->showNotifications();
    EXPECT_EQ(takeLines(), Lines{"Show Notifications: menu bar clock unavailable"});

    agent.terminate();
    store->showNotifications();
    EXPECT_EQ(takeLines(), Lines{"Show Notifications: menu bar clock unavailable"});
}

namespace {

class ChatGPTVoiceTest : public ActionFixture {
protected:
    // The application is installed but not running, so opening it is part of what the store has to
    // do.
    ChatGPTVoiceTest() { desktop.installApplication("/Applications/ChatGPT.app", "com.openai.codex"); }

    // Returns null until the store has opened the application, so tests look it up again after
    // that and do not hold on to an earlier result.
    SimulatedApplication* chatGPT() {
        for (auto* application : desktop.applications()) {
            if (application->bundleIdentifier() == "com.openai.codex") return application;
        }
        return nullptr;
    }
    // The expected key down and key up as one text, to be compared with the joined effects. Both
    // must name the process the keys are sent to.
    std::string voiceKeys(std::int32_t pid) {
        std::string target = " \u2192 pid " + std::to_string(pid) + " (com.openai.codex)";
        return "key down ctrl+shift+v (0x9 flags 0x60000)" + target + "\n" + "key up ctrl+shift+v (0x9 flags 0x60000)" +
               target;
    }
    std::string joined(const Lines& lines) {
        std::string text;
        for (const auto& line : lines) text += (text.empty() ? "" : "\n") + line;
        return text;
    }
};

} // namespace

TEST_F(ChatGPTVoiceTest, SendsTheUntaggedShortcutOnceTheApplicationIsFrontmostThreaded) {
    store->startChatGPTVoice();
    EXPECT_EQ(takeEffects(), Lines{"open application /Applications/ChatGPT.app"});
    advance(0);
    ASSERT_NE(chatGPT(), nullptr);
    EXPECT_EQ(joined(takeEffects()), voiceKeys(chatGPT()->processIdentifier()));
}

TEST_F(ChatGPTVoiceTest, WaitsForTheApplicationToComeToTheFrontThreaded) {
    auto& other = frontApp("com.apple.TextEdit");
    store->startChatGPTVoice();
    desktop.makeFrontmost(other); // something else takes the front before the check
    takeEffects();
    // Several checks fall within this half second, and none may send keys while another
    // application is in front.
    advance(0.5);
    EXPECT_EQ(takeEffects(), Lines{});
    desktop.makeFrontmost(*chatGPT());
    // One interval between checks is enough for the store to notice the change.
    advance(0.125);
    EXPECT_EQ(joined(takeEffects()), voiceKeys(chatGPT()->processIdentifier()));
    // Waits well past the 1.5 second limit to show that checking stopped once the keys were sent;
    // otherwise the line about giving up would appear.
    advance(3);
    EXPECT_EQ(takeLines(), Lines{});
}

// Twelve intervals of 0.125 seconds make 1.5 seconds, so nothing is written at 1.499 and the line
// appears one millisecond later.
TEST_F(ChatGPTVoiceTest, GivesUpAfterTwelveChecksThreaded) {
    auto& other = frontApp("com.apple.TextEdit");
    store->startChatGPTVoice();
    desktop.makeFrontmost(other);
    takeEffects();
    advance(1.499);
    EXPECT_EQ(takeLines(), Lines{});
    advance(0.001);
    EXPECT_EQ(takeLines(), Lines{"ChatGPT Voice: ChatGPT did not become frontmost"});
    desktop.makeFrontmost(*chatGPT());
    advance(1);
    EXPECT_EQ(takeEffects(), Lines{}) << "no shortcut after giving up";
}

TEST_F(ChatGPTVoiceTest, AMissingOrFailingApplicationWritesALineThreaded) {
    desktop.workspace().failOpening("/Applications/ChatGPT.app", "The application is damaged.");
    store->startChatGPTVoice();
    advance(0);
    EXPECT_EQ(takeLines(), Lines{"ChatGPT Voice: The application is damaged."});

    // Installed again without a bundle identifier, the application can no longer be found by it.
    // That is known before anything is opened, so the line needs no advance.
    desktop.installApplication("/Applications/ChatGPT.app", std::nullopt);
    store->startChatGPTVoice();
    EXPECT_EQ(takeLines(), Lines{"ChatGPT Voice: ChatGPT desktop app is unavailable"});
}

namespace {

class DockTest : public ActionFixture {
protected:
    // Call this before the first Dock action: the lookup happens once, so a later removal would go
    // unnoticed.
    void removeDockFunction() {
        desktop.libraries().removeSymbol(platform::Dock::notificationLibraryPath, platform::Dock::notificationSymbol);
    }
};

} // namespace

// While the function exists, the application path and the arguments go unused; just the
// notification name reaches the Dock. Two actions share one lookup.
TEST_F(DockTest, SendsTheNotificationThroughTheFunctionLookedUpOnce) {
    store->toggleDockAction("com.apple.launchpad.toggle", "/System/Applications/Apps.app", {});
    store->toggleDockAction("com.apple.showdesktop.awake", "/System/Applications/Mission Control.app", {"1"});
    EXPECT_EQ(takeEffects(),
              (Lines{"dock notification com.apple.launchpad.toggle", "dock notification com.apple.showdesktop.awake"}));
    EXPECT_EQ(desktop.dock().lookupCount(), 1);
}

TEST_F(DockTest, WithoutTheFunctionOpensANewInstanceOfTheLauncherThreaded) {
    removeDockFunction();
    desktop.installApplication("/System/Applications/Mission Control.app", "com.apple.exposelauncher");
    // The arguments matter only on this path, where they are handed to the new instance.
    store->toggleDockAction("com.apple.showdesktop.awake", "/System/Applications/Mission Control.app", {"1"});
    advance(0);
    EXPECT_EQ(takeEffects(),
              Lines{"open application /System/Applications/Mission Control.app as a new instance with arguments 1"});
    EXPECT_EQ(takeLines(), Lines{});

    // When the fallback fails as well, the line gives both the notification name and the reason
    // the file could not be opened.
    store->toggleDockAction("com.apple.launchpad.toggle", "/System/Applications/Missing.app", {});
    advance(0);
    EXPECT_EQ(takeLines(),
              Lines{"Could not run Dock action com.apple.launchpad.toggle: The file \u201cMissing.app\u201d "
                    "couldn\u2019t be opened because there is no such file."});
    EXPECT_EQ(desktop.dock().lookupCount(), 1) << "a missing function is not looked up again";
}

} // namespace corvane
