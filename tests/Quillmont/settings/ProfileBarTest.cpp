/*
 * These tests check the bar that picks the application whose gestures are being edited, adds
 * profiles, links gestures to the global actions and copies overrides between profiles. The
 * selection, the chosen applications and the message live in the settings window model, the
 * assignments in the store, and the bar works on both. Adding takes two steps: addProfile() opens
 * the chooser, and the chooser's answer then stores and selects the profile. The tests compare the
 * store, and in places the file behind it, with the model, to see that a refused edit leaves no
 * trace.
 */
#include "Quillmont/settings/ProfileBar.h"

#include "Quillmont/settings/SettingsWindowModel.h"
#include "support/SettingsFixture.h"

#include <gtest/gtest.h>

using namespace corvane;

namespace {

class ProfileBarTest : public SettingsFixture {
protected:
    ProfileBarTest() {
        // Installed so that the bar can turn a path into an identifier and an identifier into a
        // name.
        desktop.installApplication("/Applications/Safari.app", "com.apple.Safari");
        desktop.installApplication("/Applications/Google Chrome.app", "com.google.Chrome");
    }

    // The user picks an application in the chooser "Add App…" opened.
    void addApp(std::filesystem::path path, std::optional<std::string> bundleID = std::nullopt) {
        // The chooser has to be open before it can be answered. Without a bundle identifier in the
        // answer, the bar has to find it from the path, which works only for an installed
        // application.
        bar.addProfile();
        chooser.answer(ApplicationChooser::Choice{std::move(path), std::move(bundleID)});
    }

    // The configuration file stops loading, so the store refuses edits.
    void breakConfiguration() {
        write(store->configURL(), "{ not json");
        store->reload();
        // In a helper an ASSERT only leaves the helper. The test that called it goes on, though it
        // is marked as failed.
        ASSERT_TRUE(store->configError());
    }

    // Declared before the bar, which takes it in its constructor, since members are initialised in
    // the order they are declared.
    SettingsWindowModel model{*store};
    ProfileBar bar{model, {*store, desktop.workspace(), chooser}};
};

using ProfileOption = ProfileBar::Option;

} // namespace

TEST_F(ProfileBarTest, ListsProfilesAndAddedAppsByIdentifierWithTheirNames) {
    // An application is listed for either kind of key: an "app-gesture:" key with the identifier
    // and a gesture, or an "app-profile:" key with the identifier alone. Chrome has only the first
    // kind.
    store->set(Action{.keys = "cmd+w"}, "app-gesture:com.google.Chrome:3-tap");
    store->set(Action{}, "app-profile:com.apple.Safari");
    store->set(Action{}, "app-profile:org.example.Unknown");
    store->set(Action{}, "app-profile:Zed.Editor");
    // This one is only in the model and has nothing in the store. It is listed all the same, under
    // the name given here.
    model.setChosenApp("com.example.added", "Added");
    // The default comes first, then the identifiers in byte order and not by name. "Safari" stands
    // before "Google Chrome" because "com.apple" sorts before "com.google". An identifier without
    // a known name stands for itself.
    EXPECT_EQ(bar.options(), (std::vector<ProfileOption>{
                                 {std::nullopt, "Default for All Apps"},
                                 {"Zed.Editor", "Zed.Editor"}, // upper case sorts first
                                 {"com.apple.Safari", "Safari"},
                                 {"com.example.added", "Added"},
                                 {"com.google.Chrome", "Google Chrome"},
                                 {"org.example.Unknown", "org.example.Unknown"},
                             }));
}

TEST_F(ProfileBarTest, AddingAnAppMakesItsProfileAndSelectsIt) {
    bar.addProfile();
    ASSERT_EQ(chooser.requests.size(), 1u);
    EXPECT_EQ(chooser.requests[0].prompt, "Choose");
    EXPECT_EQ(chooser.requests[0].message, "Choose the app these gestures will apply to");
    EXPECT_TRUE(bar.choosingApplication());
    bar.addProfile(); // while the chooser is open
    EXPECT_EQ(chooser.requests.size(), 1u);

    chooser.answer(ApplicationChooser::Choice{"/Applications/Safari.app", std::nullopt});
    EXPECT_FALSE(bar.choosingApplication());
    // The profile is stored as an empty action under its key. That is enough to keep an
    // application in the list before it has any gesture.
    EXPECT_EQ(stored("app-profile:com.apple.Safari"), Action{});
    EXPECT_EQ(model.profile(), "com.apple.Safari");
    EXPECT_EQ(model.chosenApps().at("com.apple.Safari"), "Safari");
    EXPECT_EQ(model.profileMessage(), std::nullopt);
    EXPECT_NE(contents(store->configURL()).find("\"app-profile:com.apple.Safari\": {}"), std::string::npos);

    // A chooser that names the application (a desktop entry) gives that name.
    bar.addProfile();
    // The answer brings its own identifier and name, so this works although no such application
    // was installed on the simulated desktop.
    chooser.answer(ApplicationChooser::Choice{"/usr/share/applications/org.gnome.Nautilus.desktop",
                                              "org.gnome.Nautilus", "Files"});
    EXPECT_EQ(model.profile(), "org.gnome.Nautilus");
    EXPECT_EQ(bar.profileName("org.gnome.Nautilus"), "Files");
}

TEST_F(ProfileBarTest, AnAppThatHasAProfileIsSelectedWithoutWriting) {
    store->set(Action{.keys = "cmd+w"}, "app-gesture:com.apple.Safari:3-tap");
    // Both the assignments and the file's text are kept for comparison. Safari already counts as
    // having a profile through its gesture, so an added "app-profile:" key would show up as a
    // difference.
    const auto before = store->actions();
    const auto file = contents(store->configURL());
    addApp("/Applications/Safari.app");
    EXPECT_EQ(store->actions(), before);
    EXPECT_EQ(contents(store->configURL()), file);
    EXPECT_EQ(model.profile(), "com.apple.Safari");
    EXPECT_EQ(model.chosenApps().count("com.apple.Safari"), 1u);
}

TEST_F(ProfileBarTest, NothingHappensWithoutAnIdentifierACancelOrARefusingStore) {
    bar.addProfile();
    chooser.answer(std::nullopt);
    addApp("/Applications/NoBundle.app"); // not installed: no identifier
    EXPECT_EQ(model.profile(), std::nullopt);
    EXPECT_TRUE(model.chosenApps().empty());

    breakConfiguration();
    // The identifier is found this time and the store refuses the write. The model must stay as it
    // was, or the bar would select a profile that was never stored.
    addApp("/Applications/Safari.app");
    EXPECT_EQ(model.profile(), std::nullopt);
    EXPECT_TRUE(model.chosenApps().empty());
    EXPECT_EQ(model.profileMessage(), std::nullopt);
}

TEST_F(ProfileBarTest, RefusesIdentifiersThatWouldBreakTheAssignmentKeys) {
    // A colon separates the parts of an assignment key, so "com.example:3-tap" could be taken for
    // an identifier followed by a gesture. White space is refused beyond ASCII: the last case
    // holds a no-break space.
    for (const char* id : {"com.example:3-tap", "com.example app", "tab\there", "line\nbreak", "nb\u00A0sp"}) {
        addApp("/Applications/Odd.app", id);
        EXPECT_EQ(model.profile(), std::nullopt) << id;
        // The message calls the application "Odd", the file name without its extension, since the
        // application is not installed.
        EXPECT_EQ(model.profileMessage(), std::string("Couldn't add Odd: its identifier \u201C") + id +
                                              "\u201D contains a colon or white space.");
    }
    EXPECT_TRUE(store->actions().empty());
    EXPECT_TRUE(ProfileBar::acceptsIdentifier("com.apple.Safari"));
    EXPECT_TRUE(ProfileBar::acceptsIdentifier("org.gnome.Nautilus"));
}

TEST_F(ProfileBarTest, UseGlobalActionsLinksOnlyUnassignedGesturesWithNonSystemGlobalActions) {
    model.setProfile("com.apple.Safari");
    EXPECT_TRUE(bar.showsUseGlobalActions());
    // The built-in pinch-in opens the app launcher, a system action: nothing to link yet.
    EXPECT_FALSE(bar.canUseGlobalActions());
    EXPECT_FALSE(bar.canCopy());

    // Of the global actions set here, only "3-swipe-left" and "4-edge-swipe-up" are to be linked.
    // "2-tap" has its own override in Safari, "3-swipe-right" is set to none, and the two presets
    // and the "3-tap" shortcut are left out as system actions.
    store->set(Action{.keys = "cmd+["}, "3-swipe-left");
    store->set(Action{.shell = "say hi"}, "2-tap");
    store->set(Action{.keys = "cmd+t"}, "4-edge-swipe-up"); // edge detection is off
    store->set(Action{.preset = ActionKind::missionControl}, "3-swipe-up");
    store->set(Action{.preset = ActionKind::closeWindow}, "3-swipe-down");
    store->set(Action{.keys = "cmd+space"}, "3-tap"); // runs as Search or Ask
    store->set(Action{.preset = ActionKind::none}, "3-swipe-right");
    store->set(Action{.keys = "cmd+w"}, "app-gesture:com.apple.Safari:2-tap");
    ASSERT_FALSE(store->edgeDetection());

    // A link holds only this flag and none of the global action's keys, so "cmd+[" is not copied
    // into the profile.
    Action link{.inheritDefault = true};
    EXPECT_EQ(bar.globalLinks("com.apple.Safari"),
              (Store::ActionMap{{"3-swipe-left", link}, {"4-edge-swipe-up", link}}));
    bar.useGlobalActions("com.apple.Safari");
    EXPECT_EQ(stored("app-gesture:com.apple.Safari:3-swipe-left"), link);
    EXPECT_EQ(stored("app-gesture:com.apple.Safari:4-edge-swipe-up"), link);
    // The override Safari had before must come through unchanged.
    EXPECT_EQ(stored("app-gesture:com.apple.Safari:2-tap"), Action{.keys = "cmd+w"});
    EXPECT_EQ(model.profileMessage(), "Linked 2 gestures to global actions.");
    // Both candidates now have an override, the link itself, so a second run would find nothing
    // more to do.
    EXPECT_FALSE(bar.canUseGlobalActions());

    // With nothing to link, no message replaces the last one.
    model.setProfileMessage(std::nullopt);
    bar.useGlobalActions("com.apple.Safari");
    EXPECT_EQ(model.profileMessage(), std::nullopt);

    model.setProfile(std::nullopt);
    EXPECT_FALSE(bar.showsUseGlobalActions());
}

TEST_F(ProfileBarTest, CopyThenPasteReplacesTheSameGesturesAndKeepsTheOthers) {
    store->set(Action{.keys = "cmd+w"}, "app-gesture:com.apple.Safari:3-tap");
    store->set(Action{}, "app-gesture:com.apple.Safari:3-swipe-up"); // "No Action" is an override too
    store->set(Action{.keys = "cmd+t"}, "app-gesture:com.google.Chrome:3-tap");
    store->set(Action{.keys = "cmd+n"}, "app-gesture:com.google.Chrome:2-tap");

    EXPECT_FALSE(bar.canCopy()); // no profile selected
    // Without a selected profile the call does nothing, not even leave a message, so a caller need
    // not ask canCopy first.
    bar.copyProfile();
    EXPECT_EQ(model.profileMessage(), std::nullopt);

    model.setProfile("com.apple.Safari");
    ASSERT_TRUE(bar.canCopy());
    EXPECT_FALSE(bar.canPaste());
    bar.copyProfile();
    // The count is 2 because the empty action is copied along with "cmd+w".
    EXPECT_EQ(model.profileMessage(), "Copied 2 gesture overrides from Safari.");
    EXPECT_FALSE(bar.canPaste()); // not into the profile copied from

    // Later edits of the source do not change the copy.
    store->set(Action{.keys = "cmd+q"}, "app-gesture:com.apple.Safari:3-tap");
    model.setProfile("com.google.Chrome");
    ASSERT_TRUE(bar.canPaste());
    bar.pasteProfile();
    EXPECT_EQ(model.profileMessage(), "Pasted 2 gesture overrides into Google Chrome.");
    // Chrome had "3-tap" as "cmd+t" and "2-tap" as "cmd+n". The paste replaces "3-tap", adds
    // "3-swipe-up" and leaves "2-tap" alone. "3-tap" is "cmd+w", as it was when copied, not the
    // later "cmd+q".
    EXPECT_EQ(store->gestureOverrides("com.google.Chrome"), (Store::ActionMap{
                                                                {"2-tap", Action{.keys = "cmd+n"}},
                                                                {"3-swipe-up", Action{}},
                                                                {"3-tap", Action{.keys = "cmd+w"}},
                                                            }));
    // The copy stays for pasting into another profile.
    model.setProfile("org.example.Third");
    EXPECT_TRUE(bar.canPaste());
    bar.pasteProfile();
    // The target had no overrides and no profile of its own, so it ends up with just the two
    // copied ones.
    EXPECT_EQ(store->gestureOverrides("org.example.Third").size(), 2u);
    EXPECT_EQ(model.profileMessage(), "Pasted 2 gesture overrides into org.example.Third.");
}

TEST_F(ProfileBarTest, FailuresOfTheStoreShowInTheMessageAndChangeNothing) {
    store->set(Action{.keys = "cmd+["}, "3-swipe-left");
    store->set(Action{.keys = "cmd+w"}, "app-gesture:com.apple.Safari:3-tap");
    model.setProfile("com.apple.Safari");
    // Copied while the store still works, so that the paste below has something to write and
    // reaches the store's refusal.
    bar.copyProfile();
    breakConfiguration();
    const auto before = store->actions();
    // Taken from the store rather than written out, so the test checks that the reason is passed
    // on and does not depend on its wording.
    const std::string reason = Store::corruptFileError().description;

    bar.useGlobalActions("com.apple.Safari");
    EXPECT_EQ(model.profileMessage(), "Couldn't link global actions: " + reason);
    // A different profile from the one copied, because pasting into the source is not offered.
    model.setProfile("com.google.Chrome");
    bar.pasteProfile();
    EXPECT_EQ(model.profileMessage(), "Paste failed: " + reason);
    // Neither failed edit may leave a part of itself behind in the assignments.
    EXPECT_EQ(store->actions(), before);
}
