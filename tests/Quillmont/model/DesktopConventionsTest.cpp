/*
 * Checks how DesktopConventions adapts action kinds, key names and wording to the desktop the
 * program runs on. Two shared constants, one built without arguments and one for Linux with no
 * shell named, serve the first tests, while the shell cases build objects of their own. The Linux
 * expectations sort the kinds into three groups by reach, and the acts and counterpart answers
 * must agree with that sorting. Further steps obtain the conventions from a simulated desktop's
 * services, which must pass on both family and shell.
 */
#include "Quillmont/model/DesktopConventions.h"

#include "platform/sim/SimulatedDesktop.h"

#include <gtest/gtest.h>

#include <set>

using namespace corvane;

namespace {

// Built without arguments, which has to mean the Mac; the first test rests on that default.
const DesktopConventions macConventions;
// No shell is given, so missionControl and showApps count as doing nothing here, although a GNOME
// desktop gives both a counterpart.
const DesktopConventions linuxConventions(platform::DesktopFamily::linuxDesktop);

} // namespace

TEST(DesktopConventions, TheMacKeepsEveryKindItsLabelAndItsShortcut) {
    // Walking allCases brings a newly added kind into this check without a change to the test.
    for (ActionKind kind : ActionKind::allCases()) {
        EXPECT_EQ(macConventions.reach(kind), DesktopConventions::Reach::same) << kind.rawValue();
        EXPECT_EQ(macConventions.label(kind), kind.label()) << kind.rawValue();
        EXPECT_EQ(macConventions.presetShortcut(kind), kind.presetShortcut()) << kind.rawValue();
        EXPECT_EQ(macConventions.counterpart(kind), std::nullopt) << kind.rawValue();
    }
    EXPECT_EQ(macConventions.keys("ctrl+opt+left"), "\u2303\u2325\u2190");
    EXPECT_EQ(macConventions.revealInFileManager(), "Reveal in Finder");
    EXPECT_EQ(macConventions.commandPlaceholder(), "open -a Safari");
    EXPECT_TRUE(macConventions.forceClick());
    EXPECT_TRUE(macConventions.macSystemSettings());
}

TEST(DesktopConventions, ALinuxHostOffersOnlyKindsThatActThereAndSaysWhatDoesTheirWork) {
    // Kinds that must do nothing on a Linux host whose shell is not named. A kind in neither this
    // set nor the next is expected to act as on the Mac, so a new kind without a Linux action has
    // to be listed here.
    const std::set<ActionKind> macOnly = {
        ActionKind::showApps,        ActionKind::searchOrAsk,        ActionKind::showNotifications,
        ActionKind::previousDesktop, ActionKind::nextDesktop,        ActionKind::siriVoice,
        ActionKind::claudeMic,       ActionKind::chatGPTVoice,       ActionKind::previousFullScreen,
        ActionKind::nextFullScreen,  ActionKind::notificationCenter, ActionKind::missionControl,
        ActionKind::appExpose,       ActionKind::minimizeWindow,     ActionKind::hideApp,
    };
    // Kinds whose work something else does on Linux. The two sets must not overlap: macOnly is
    // looked up first, so a kind in both would be expected to have reach none and a counterpart at
    // once.
    const std::set<ActionKind> counterparts = {ActionKind::openFinder, ActionKind::lockScreen, ActionKind::previousPage,
                                               ActionKind::nextPage, ActionKind::closeWindow};
    for (ActionKind kind : ActionKind::allCases()) {
        auto expected = macOnly.count(kind)        ? DesktopConventions::Reach::none
                        : counterparts.count(kind) ? DesktopConventions::Reach::counterpart
                                                   : DesktopConventions::Reach::same;
        EXPECT_EQ(linuxConventions.reach(kind), expected) << kind.rawValue();
        // Both same and counterpart count as acting; none alone does not.
        EXPECT_EQ(linuxConventions.acts(kind), expected != DesktopConventions::Reach::none) << kind.rawValue();
        // Every counterpart says what does the work, and only they do.
        EXPECT_EQ(linuxConventions.counterpart(kind).has_value(), counterparts.count(kind) == 1) << kind.rawValue();
    }

    struct Case {
        ActionKind kind;
        // Empty where the work is done without a key press, as when lockScreen goes through
        // logind.
        std::optional<std::string_view> posted;
        std::string counterpart;
    };
    // Shortcuts keep the Mac's modifier names even on Linux, and just the text for people is
    // translated: opt+left is described as Alt+Left.
    const std::vector<Case> cases = {
        {ActionKind::previousPage, "opt+left", "Presses Alt+Left: Back in Linux browsers and file managers"},
        {ActionKind::nextPage, "opt+right", "Presses Alt+Right: Forward in Linux browsers and file managers"},
        {ActionKind::closeWindow, "ctrl+w", "Presses Ctrl+W: Close in Linux applications"},
        {ActionKind::lockScreen, std::nullopt, "Locks the screen through logind"},
        {ActionKind::openFinder, std::nullopt, "Opens your home folder in the file manager"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(linuxConventions.presetShortcut(c.kind), c.posted) << c.kind.rawValue();
        EXPECT_EQ(linuxConventions.counterpart(c.kind), c.counterpart) << c.kind.rawValue();
    }
    // Kinds that act alike keep their shortcut.
    EXPECT_EQ(linuxConventions.presetShortcut(ActionKind::missionControl), "ctrl+up");
    // The label changes here because Finder is a Mac application; sleep means the same on both and
    // keeps its label.
    EXPECT_EQ(linuxConventions.label(ActionKind::openFinder), "Open Home Folder");
    EXPECT_EQ(linuxConventions.label(ActionKind::sleep), "Sleep");
}

TEST(DesktopConventions, ALinuxHostWritesKeysInWordsAndNamesItsOwnPlaces) {
    EXPECT_EQ(linuxConventions.keys("ctrl+opt+left"), "Ctrl+Alt+Left");
    // The order of the modifiers as written is not kept: cmd comes first in the input, yet Super
    // follows Shift in the result.
    EXPECT_EQ(linuxConventions.keys("cmd+shift+q"), "Shift+Super+Q");
    // Text that is no key combination comes back unchanged rather than empty.
    EXPECT_EQ(linuxConventions.keys("not a combo"), "not a combo");
    EXPECT_EQ(linuxConventions.revealInFileManager(), "Show in Folder");
    EXPECT_EQ(linuxConventions.fileManager(), "the file manager");
    EXPECT_EQ(linuxConventions.commandPlaceholder(), "xdg-open https://example.org");
    EXPECT_EQ(linuxConventions.statusItem(), "status icon");
    EXPECT_FALSE(linuxConventions.forceClick());
    EXPECT_FALSE(linuxConventions.macSystemSettings());
}

TEST(DesktopConventions, TheServicesSayWhichDesktopRuns) {
    platform::sim::SimulatedDesktop desktop;
    EXPECT_FALSE(DesktopConventions::of(desktop.services()).isLinux()) << "the simulated desktop is a Mac";
    // The family changes after the first query, so the second has to read it afresh instead of
    // keeping the earlier answer.
    desktop.systemInfo().setDesktopFamily(platform::DesktopFamily::linuxDesktop);
    EXPECT_TRUE(DesktopConventions::of(desktop.services()).isLinux());
    EXPECT_FALSE(DesktopConventions::of(platform::Services{}).isLinux()) << "no system information: the Mac";
}

TEST(DesktopConventions, GnomeAndPlasmaOverviewsStandInForMissionControlAndTheAppLauncher) {
    struct Case {
        platform::DesktopShell shell;
        ActionKind kind;
        std::optional<std::string_view> posted;
        std::optional<std::string> counterpart;
    };
    using Shell = platform::DesktopShell;
    // The same kind can differ by shell: missionControl posts cmd+s on GNOME and cmd+w on KDE, and
    // does nothing where the shell is other.
    const std::vector<Case> cases = {
        {Shell::gnome, ActionKind::missionControl, "cmd+s", "Presses Super+S: the GNOME overview"},
        {Shell::gnome, ActionKind::showApps, "cmd+a", "Presses Super+A: GNOME\u2019s app grid"},
        {Shell::kde, ActionKind::missionControl, "cmd+w", "Presses Super+W: the KDE Plasma overview"},
        {Shell::kde, ActionKind::showApps, std::nullopt, std::nullopt},
        {Shell::gnome, ActionKind::appExpose, "ctrl+down", std::nullopt},
        {Shell::other, ActionKind::missionControl, "ctrl+up", std::nullopt},
    };
    for (const auto& c : cases) {
        const DesktopConventions desktop(platform::DesktopFamily::linuxDesktop, c.shell);
        // No row holds a kind that acts the same on Linux, so here acting and having a counterpart
        // coincide. In general they do not: sleep acts without one.
        EXPECT_EQ(desktop.acts(c.kind), c.counterpart.has_value()) << c.kind.rawValue();
        EXPECT_EQ(desktop.counterpart(c.kind), c.counterpart) << c.kind.rawValue();
        // The shortcut matters where the kind acts, so it is compared for those rows alone.
        if (c.counterpart) {
            EXPECT_EQ(desktop.presetShortcut(c.kind), c.posted) << c.kind.rawValue();
        }
    }
    // A Mac keeps its own, whatever shell is named.
    const DesktopConventions mac(platform::DesktopFamily::macOS, Shell::gnome);
    EXPECT_EQ(mac.presetShortcut(ActionKind::missionControl), "ctrl+up");
    EXPECT_EQ(mac.reach(ActionKind::missionControl), DesktopConventions::Reach::same);

    platform::sim::SimulatedDesktop simulated;
    simulated.systemInfo().setDesktopFamily(platform::DesktopFamily::linuxDesktop);
    simulated.systemInfo().setDesktopShell(Shell::kde);
    // Shows that the shell arrives along with the family: on Linux with no known shell
    // missionControl would not act.
    EXPECT_TRUE(DesktopConventions::of(simulated.services()).acts(ActionKind::missionControl));
}
