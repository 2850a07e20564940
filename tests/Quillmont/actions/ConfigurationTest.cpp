/*
 * Drives a Store against a simulated desktop and checks what ends up in memory, on disk and in
 * configError(). Tests put text at configURL() and call reload(), or start with no file so that
 * reload() writes the default one. Edits through set(), pasteGestureOverrides() and
 * importConfiguration() must reach both the actions map and the file, or neither when the file
 * failed to load or a write fails. Failures are injected per file operation, and exports are read
 * back with ConfigurationFile::decode.
 */
#include "Quillmont/model/ConfigurationFile.h"
#include "support/StoreFixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace corvane {

using platform::sim::SimulatedFiles;
using ActionMap = Store::ActionMap;

namespace {

// Spelled out byte by byte because the test compares the written file with it exactly, padding
// included. The extra spaces after the colons line the actions up, so a changed gesture name means
// new padding on its line.
const std::string defaultFile =
    "{\n"
    "  \"3-swipe-left\":  { \"keys\": \"cmd+[\" },\n"
    "  \"3-swipe-right\": { \"keys\": \"cmd+]\" },\n"
    "  \"4-tap\":         { \"shell\": \"open -a 'Mission Control'\" }\n"
    "}\n";

// What defaultFile must decode to. Tests of refused edits and failed loads also use it as the
// state that has to survive, so it has to stay in step with the text above.
const ActionMap defaultActions = {
    {"3-swipe-left", {.keys = "cmd+["}},
    {"3-swipe-right", {.keys = "cmd+]"}},
    {"4-tap", {.shell = "open -a 'Mission Control'"}},
};

// What a first launch writes on a Linux desktop: the same three gestures, doing there what they do
// on a Mac.
const std::string linuxDefaultFile =
    "{\n"
    "  \"3-swipe-left\":  { \"keys\": \"opt+left\", \"preset\": \"globalHotkey\" },\n"
    "  \"3-swipe-right\": { \"keys\": \"opt+right\", \"preset\": \"globalHotkey\" },\n"
    "  \"4-tap\":         { \"preset\": \"showHideDesktop\" }\n"
    "}\n";

// Every action of a default file starts in column 20.
void expectActionsInColumn20(const std::string& file) {
    // Skips the line that holds only the opening brace, so the loop begins at the first of the
    // three entries.
    std::size_t line = file.find('\n') + 1;
    for (int entry = 0; entry < 3; ++entry, line = file.find('\n', line) + 1) {
        // The search finds the space before the brace, and adding 1 gives the brace itself. For
        // the 4-tap line that is 2 spaces of indent, 8 characters of key and colon and 9 of
        // padding, so offset 19, which is column 20 counted from 1.
        EXPECT_EQ(file.find(" {", line) + 1 - line, 19u);
    }
}

// Keeps the order these tests depend on in one place: the store is made first because its
// configURL() says where to write, and the file is read only by the reload() that follows.
class ConfigurationTest : public StoreFixture {
protected:
    // A store that has loaded the given configuration file.
    std::unique_ptr<Store> launchWith(std::string_view file) {
        // launch() alone reads and writes no configuration, so the file can still be put in place
        // before the first reload() would create the default one.
        auto s = launch();
        write(s->configURL(), file);
        s->reload();
        return s;
    }

    // Used both as the destination of exports and as the source of imports. It lies outside the
    // configuration folder, so writing it cannot disturb the store's own file.
    std::filesystem::path exported() { return desktop.home() / "Desktop/Corvane Settings.json"; }
};

} // namespace

// The folder is still absent after launch() and the file is there after reload(), which pins the
// writing to reload(). The second half shows that an existing file with no entries is respected:
// "{}" gives an empty map and the defaults do not come back.
TEST_F(ConfigurationTest, FirstLaunchWritesTheDefaultFile) {
    auto s = launch();
    EXPECT_EQ(s->configURL(), desktop.home() / "Library/Application Support/Quillmont/config.json");
    EXPECT_FALSE(desktop.files().exists(s->configURL().parent_path()));
    s->reload();
    // 2 bytes for the opening brace line, 40 for each swipe line, 60 for the tap line and 2 for
    // the closing brace make 144, which catches an accidental edit of the expected text itself.
    ASSERT_EQ(defaultFile.size(), 144u);
    expectActionsInColumn20(defaultFile);
    EXPECT_EQ(contents(s->configURL()), defaultFile);
    EXPECT_EQ(s->actions(), defaultActions);
    EXPECT_EQ(s->configError(), std::nullopt);

    // An existing file is left as it is.
    write(s->configURL(), "{}");
    s->reload();
    EXPECT_TRUE(s->actions().empty());
}

// The desktop family is set before the store is launched, and the same reload() then writes the
// other default file. Checking the text alone would not show that the actions work, so the test
// goes on to perform each one.
TEST_F(ConfigurationTest, FirstLaunchOnALinuxDesktopWritesItsCounterparts) {
    desktop.systemInfo().setDesktopFamily(platform::DesktopFamily::linuxDesktop);
    desktop.addScreen(Rect(0, 0, 1440, 900));
    auto s = launch();
    s->reload();
    expectActionsInColumn20(linuxDefaultFile);
    EXPECT_EQ(contents(s->configURL()), linuxDefaultFile);
    EXPECT_EQ(s->actions(), (ActionMap{{"3-swipe-left", {.keys = "opt+left", .preset = ActionKind::globalHotkey}},
                                       {"3-swipe-right", {.keys = "opt+right", .preset = ActionKind::globalHotkey}},
                                       {"4-tap", {.preset = ActionKind::showHideDesktop}}}));
    EXPECT_EQ(s->configError(), std::nullopt);

    // Back and Forward post Alt with the arrow keys, on the desktop and as well in an application
    // without a profile of its own (a browser in front); the tap shows the desktop.
    const std::vector<std::string> posted = {
        "effect: key down opt key (0x3a flags 0x80000) from hid state tag CRVN \u2192 hid",
        "effect: key down opt+left (0x7b flags 0xa80000) from hid state tag CRVN \u2192 hid",
        "effect: key up opt+left (0x7b flags 0xa80000) from hid state tag CRVN \u2192 hid",
        "effect: key up opt key (0x3a flags 0) from hid state tag CRVN \u2192 hid",
        "effect: key down opt key (0x3a flags 0x80000) from hid state tag CRVN \u2192 hid",
        "effect: key down opt+right (0x7c flags 0xa80000) from hid state tag CRVN \u2192 hid",
        "effect: key up opt+right (0x7c flags 0xa80000) from hid state tag CRVN \u2192 hid",
        "effect: key up opt key (0x3a flags 0) from hid state tag CRVN \u2192 hid",
        "effect: dock notification com.apple.showdesktop.awake",
    };
    // Clears the recorded effects first, so the second run is compared on its own and not appended
    // to the first. The gestures run in the order of the expected lines: four key events for each
    // swipe, with the modifier pressed first and released last, then one notification for the tap,
    // nine lines in all.
    auto performAll = [&] {
        desktop.effects().clear();
        for (const char* gesture : {"3-swipe-left", "3-swipe-right", "4-tap"}) {
            s->perform(gesture, std::nullopt, std::nullopt, false);
        }
        return desktop.effects().lines();
    };
    EXPECT_EQ(performAll(), posted) << "on the desktop";

    // The browser gets an ID from gestureProfileID(), but the default file holds no entry for it.
    // The general assignments therefore have to apply, and the posted keys must be the same as on
    // the desktop.
    auto& browser = desktop.addApplication({"firefox", "Firefox"});
    browser.addWindow(Rect(100, 100, 800, 600));
    desktop.makeFrontmost(browser);
    ASSERT_EQ(s->gestureProfileID(browser.info()), "firefox");
    EXPECT_EQ(performAll(), posted) << "in an application without a profile";
}

// Loading is all or nothing. The third text holds a valid 3-swipe-left next to one bad record, and
// even so the three defaults stay in force instead of the map shrinking to the one good entry.
TEST_F(ConfigurationTest, AFileThatDoesNotLoadKeepsThePreviousAssignmentsAndRefusesEdits) {
    auto s = launchWith(defaultFile);
    const std::vector<std::string> broken = {
        R"({"3-swipe-left": {"keys": "cmd+["})",                                   // no closing brace
        R"([])",                                                                   // not an object
        R"({"3-swipe-left": {"keys": "cmd+["}, "4-tap": {"preset": "teleport"}})", // one bad record
        R"({"4-tap": {"desktop": "sideways"}})",
        R"({"4-tap": "lockScreen"})",
    };
    for (const auto& text : broken) {
        SCOPED_TRACE(text);
        // With earlier messages gone, the comparison below proves that a failed reload reports
        // exactly one line and that it is the same text as configError().
        desktop.diagnostics().clear();
        write(s->configURL(), text);
        s->reload();
        EXPECT_EQ(s->actions(), defaultActions);
        ASSERT_TRUE(s->configError());
        EXPECT_TRUE(s->configError()->starts_with("Config file has an error, keeping previous settings: "));
        EXPECT_EQ(desktop.diagnostics().lines(), std::vector<std::string>{*s->configError()});

        // While the file on disk is unreadable, saving would replace the user's half-finished edit
        // with the old assignments. set() therefore changes neither the file nor the map, so the
        // two cannot drift apart.
        s->set(Action{.keys = "cmd+w"}, "3-tap");
        EXPECT_EQ(contents(s->configURL()), text);
        EXPECT_FALSE(s->actions().contains("3-tap"));
    }
    write(s->configURL(), "{");
    s->reload();
    EXPECT_EQ(*s->configError(),
              "Config file has an error, keeping previous settings: The data couldn\u2019t be read because it "
              "isn\u2019t in the correct format.");

    // A repaired file loads again and edits are saved again.
    write(s->configURL(), R"({"3-tap": {"keys": "cmd+w"}})");
    // A successful load replaces the map instead of adding to it: 3-tap from the file plus the
    // 4-tap set next makes 2. Had the old defaults been merged in, there would be 4.
    s->reload();
    EXPECT_EQ(s->configError(), std::nullopt);
    s->set(Action{.keys = "cmd+t"}, "4-tap");
    EXPECT_EQ(s->actions().size(), 2u);
}

// The message gives both the gesture and the value that was not understood, so the user can find
// the record. No earlier load succeeded here, so the previous settings that are kept are an empty
// map.
TEST_F(ConfigurationTest, ABadRecordIsNamedInTheError) {
    auto s = launchWith(R"({"4-tap": {"preset": "teleport"}})");
    EXPECT_EQ(*s->configError(),
              "Config file has an error, keeping previous settings: The action of \u201c4-tap\u201d couldn\u2019t be "
              "read. \u201cteleport\u201d is not a known kind of action.");
    EXPECT_TRUE(s->actions().empty());
}

// Of seven entries three remain. The app-launch key goes, and so do the triangle gestures, whether
// they stand alone or inside an app-gesture key. The Mail entry shows that doubled and trailing
// colons do not hide a retired gesture. An ordinary override and an empty profile marker are kept.
TEST_F(ConfigurationTest, LoadingDropsRetiredGestures) {
    auto s = launchWith(R"({
        "app-launch:com.apple.Safari": {"app": "/Applications/Safari.app"},
        "3-swipe-left": {"keys": "cmd+["},
        "1-triangle-up": {"keys": "cmd+t"},
        "app-gesture:com.apple.Safari:1-triangle-down": {"keys": "cmd+t"},
        "app-gesture:com.apple.Safari:3-swipe-left": {"keys": "cmd+["},
        "app-gesture::com.apple.Mail::1-triangle-left:": {"keys": "cmd+t"},
        "app-profile:com.apple.Notes": {}
    })");
    EXPECT_EQ(s->actions(), (ActionMap{
                                {"3-swipe-left", {.keys = "cmd+["}},
                                {"app-gesture:com.apple.Safari:3-swipe-left", {.keys = "cmd+["}},
                                {"app-profile:com.apple.Notes", {}},
                            }));
}

// The entries are set out of order, 4-tap before 3-swipe-left, and the file still comes out
// sorted, as do the fields within an action. Fields that are not set are left out, so an empty
// action is written as {} on the same line.
TEST_F(ConfigurationTest, SavedFilesArePrettyPrintedWithSortedKeys) {
    auto s = launchWith("{}");
    s->set(Action{.shell = "say hi", .preset = ActionKind::shell, .appBundleID = "x"}, "4-tap");
    s->set(Action{.keys = "cmd+["}, "3-swipe-left");
    s->set(Action{}, "app-profile:com.apple.Notes");
    EXPECT_EQ(contents(s->configURL()),
              "{\n"
              "  \"3-swipe-left\": {\n"
              "    \"keys\": \"cmd+[\"\n"
              "  },\n"
              "  \"4-tap\": {\n"
              "    \"appBundleID\": \"x\",\n"
              "    \"preset\": \"shell\",\n"
              "    \"shell\": \"say hi\"\n"
              "  },\n"
              "  \"app-profile:com.apple.Notes\": {}\n"
              "}\n");
    // What is saved loads back the same.
    auto next = launch();
    // A second store on the same desktop reads the file afresh, so equality here tests the saved
    // text and not the first store's memory.
    next->reload();
    EXPECT_EQ(next->actions(), s->actions());

    // Invalid UTF-8 in a text cannot stop a save.
    s->set(Action{.shell = "echo \xC3"}, "4-tap");
    // The byte C3 opens a two-byte UTF-8 sequence that never gets its second byte. The save
    // replaces it with U+FFFD, bytes EF BF BD, instead of failing and losing the whole edit.
    EXPECT_EQ(s->configError(), std::nullopt);
    EXPECT_NE(contents(s->configURL()).find("echo \xEF\xBF\xBD"), std::string::npos);
}

// Clearing has two results. 3-swipe-left is simply removed, but 4-pinch-in does something by
// default when an apps launcher is installed, so removing its entry would bring that default back.
// An empty action is stored in its place to record that the user cleared it.
TEST_F(ConfigurationTest, ClearingKeepsAClearedBuiltInDefault) {
    desktop.installApplication("/System/Applications/Apps.app", "com.apple.apps.launcher");
    auto s = launchWith(defaultFile);
    s->set(std::nullopt, "4-pinch-in");
    s->set(std::nullopt, "3-swipe-left");
    EXPECT_EQ(s->actions().at("4-pinch-in"), Action{});
    EXPECT_FALSE(s->actions().contains("3-swipe-left"));
    EXPECT_NE(contents(s->configURL()).find("\"4-pinch-in\": {}"), std::string::npos);

    // Without a launcher there is no default to keep cleared.
    platform::sim::SimulatedDesktop bare;
    // A separate desktop is needed because the launcher is already installed on the fixture's one.
    // Here set() followed by clearing leaves no entry at all.
    Store plain(bare.services(), pipeline);
    plain.reload();
    plain.set(Action{.keys = "cmd+w"}, "4-pinch-in");
    plain.set(std::nullopt, "4-pinch-in");
    EXPECT_FALSE(plain.actions().contains("4-pinch-in"));
}

// A first launch can fail at making the folder or at writing the file. Both have to end the same
// way: no file, the error shown and no default actions in memory, since showing assignments that
// were never saved would mislead.
TEST_F(ConfigurationTest, AFirstLaunchThatCannotWriteTheDefaultFileShowsTheWritesError) {
    using Operation = SimulatedFiles::Operation;
    for (auto operation : {Operation::write, Operation::createDirectories}) {
        auto s = launch();
        // The path is nullopt, so the failure is not tied to one file or folder. It is lifted
        // right after the reload so that the later checks and the retry use working file
        // operations.
        desktop.files().injectFailure(operation, std::nullopt, "The disk is full.");
        s->reload();
        desktop.files().clearFailures();
        EXPECT_FALSE(desktop.files().exists(s->configURL()));
        EXPECT_EQ(s->configError(), "Config file has an error, keeping previous settings: The disk is full.");
        EXPECT_TRUE(s->actions().empty());
        // Fixed, the next reload writes it.
        s->reload();
        EXPECT_EQ(s->configError(), std::nullopt);
        EXPECT_EQ(s->actions(), defaultActions);
        // Takes away the folder that the successful retry made, so the next pass is a first launch
        // again and has a folder to create.
        std::filesystem::remove_all(s->configURL().parent_path());
    }
}

// Memory must not run ahead of the disk: when the write fails, the new 3-tap is absent from the
// map as well as from the file. The message has its own prefix, distinct from that of a file that
// fails to load.
TEST_F(ConfigurationTest, AFailedSaveLeavesTheAssignments) {
    auto s = launchWith(defaultFile);
    desktop.files().injectFailure(SimulatedFiles::Operation::write, s->configURL(), "The disk is full.");
    s->set(Action{.keys = "cmd+w"}, "3-tap");
    EXPECT_EQ(s->actions(), defaultActions);
    EXPECT_EQ(s->configError(), "Couldn't save settings: The disk is full.");
    EXPECT_EQ(contents(s->configURL()), defaultFile);
}

// An application has a profile if it has an app-profile entry or at least one app-gesture entry.
// IDs are matched whole, so the overrides of com.apple.Safari do not pick up those of
// com.apple.SafariTechnologyPreview. The returned overrides are keyed by the bare gesture name.
TEST_F(ConfigurationTest, ProfilesTheirOverridesAndPasting) {
    auto s = launchWith(R"({
        "3-swipe-left": {"keys": "cmd+["},
        "app-profile:com.apple.Notes": {},
        "app-gesture:com.apple.Safari:3-swipe-left": {"keys": "cmd+["},
        "app-gesture:com.apple.Safari:4-tap": {"inheritDefault": true},
        "app-gesture:com.apple.SafariTechnologyPreview:4-tap": {}
    })");
    EXPECT_EQ(s->gestureProfileIDs(),
              (std::set<std::string>{"com.apple.Notes", "com.apple.Safari", "com.apple.SafariTechnologyPreview"}));
    EXPECT_EQ(s->gestureOverrides("com.apple.Safari"),
              (ActionMap{{"3-swipe-left", {.keys = "cmd+["}}, {"4-tap", {.inheritDefault = true}}}));
    EXPECT_TRUE(s->gestureOverrides("com.apple.Notes").empty());

    // Held by value, so it still describes Safari's overrides as they were after the second paste
    // changes them.
    const ActionMap safari = s->gestureOverrides("com.apple.Safari");
    ASSERT_TRUE(s->pasteGestureOverrides(safari, "com.apple.Notes"));
    // Pasting merges by gesture: 4-tap is replaced, while 3-swipe-left, which the pasted map does
    // not mention, stays.
    ASSERT_TRUE(s->pasteGestureOverrides({{"4-tap", {.keys = "cmd+r"}}}, "com.apple.Safari"));
    // The pasted copy keeps what Safari had; Safari's later change stays its own.
    EXPECT_EQ(s->gestureOverrides("com.apple.Notes"), safari);
    EXPECT_EQ(s->gestureOverrides("com.apple.Safari"),
              (ActionMap{{"3-swipe-left", {.keys = "cmd+["}}, {"4-tap", {.keys = "cmd+r"}}}));
    // The overrides alone already make Safari a profile, so pasting into it adds no separate
    // app-profile entry.
    EXPECT_FALSE(s->actions().contains("app-profile:com.apple.Safari"));
    EXPECT_NE(contents(s->configURL()).find("app-gesture:com.apple.Notes:4-tap"), std::string::npos);
}

// hasGestureProfile() and gestureProfileIDs() answer the same question in two ways, and this holds
// them to the same reading of awkward keys. After app-profile: the whole rest is the ID, so odd:id
// counts. After app-gesture: the ID ends at the next colon, so a:b:4-tap belongs to a.
TEST_F(ConfigurationTest, ProfileLookupAgreesWithTheListOfProfiles) {
    auto s = launchWith(R"({
        "app-profile:com.apple.Notes": {},
        "app-profile:odd:id": {},
        "app-gesture:com.apple.Safari:3-tap": {},
        "app-gesture:a:b:4-tap": {},
        "app-gesture::5-tap": {}
    })");
    const auto ids = s->gestureProfileIDs();
    // Besides real IDs the list has near misses: com.apple.Saf and com.apple are mere beginnings
    // of stored IDs, and the Technology Preview ID is longer than a stored one. A lookup that
    // compared only prefixes would disagree with the set.
    for (const std::string id : {"com.apple.Notes", "odd:id", "odd", "com.apple.Safari", "com.apple.Saf",
                                 "com.apple.SafariTechnologyPreview", "a", "a:b", "", "com.apple"}) {
        EXPECT_EQ(s->hasGestureProfile(id), ids.contains(id)) << id;
    }
    EXPECT_TRUE(s->hasGestureProfile("a"));
    EXPECT_FALSE(s->hasGestureProfile("a:b"));
}

// Unlike set(), these calls return a status, so the refusal reaches the caller directly. Its text
// lacks the prefix used in configError(). Neither the broken file nor the export destination is
// touched.
TEST_F(ConfigurationTest, PasteAndExportAreRefusedWhileTheFileFailedToLoad) {
    auto s = launchWith("{");
    auto paste = s->pasteGestureOverrides({{"4-tap", {.keys = "cmd+r"}}}, "com.apple.Safari");
    auto exportResult = s->exportConfiguration(exported());
    for (const Status* status : {&paste, &exportResult}) {
        ASSERT_FALSE(*status);
        EXPECT_EQ(status->error().description,
                  "The file couldn\u2019t be opened because it isn\u2019t in the correct format.");
    }
    EXPECT_EQ(contents(s->configURL()), "{");
    EXPECT_FALSE(desktop.files().exists(exported()));
}

// A path may not hold on another machine, so an export adds the bundle ID where one can be found.
// An ID already given is kept even if it differs, as in 5-tap, and an application without one is
// exported with its path alone.
TEST_F(ConfigurationTest, ExportNamesTheBundlesOfApplicationsGivenByPath) {
    desktop.installApplication("/Applications/Notes.app", "com.apple.Notes");
    desktop.installApplication("/Applications/Unsigned.app", std::nullopt);
    auto s = launchWith(R"({
        "3-tap": {"app": "/Applications/Notes.app"},
        "4-tap": {"app": "/Applications/Unsigned.app"},
        "5-tap": {"app": "/Applications/Notes.app", "appBundleID": "com.example.kept"},
        "app-gesture:com.apple.Safari:3-tap": {"app": "/Applications/Notes.app"}
    })");
    auto before = contents(s->configURL());
    // Something is already at the destination, so the export also has to replace an existing file.
    write(exported(), "old");
    ASSERT_TRUE(s->exportConfiguration(exported()));

    auto written = ConfigurationFile::decode(contents(exported()));
    ASSERT_TRUE(written);
    EXPECT_EQ(*written, (ActionMap{
                            {"3-tap", {.app = "/Applications/Notes.app", .appBundleID = "com.apple.Notes"}},
                            {"4-tap", {.app = "/Applications/Unsigned.app"}},
                            {"5-tap", {.app = "/Applications/Notes.app", .appBundleID = "com.example.kept"}},
                            {"app-gesture:com.apple.Safari:3-tap",
                             {.app = "/Applications/Notes.app", .appBundleID = "com.apple.Notes"}},
                        }));
    // The bundle IDs belong to the exported copy only: neither the store's own file nor its map
    // gains them.
    EXPECT_EQ(contents(s->configURL()), before);
    EXPECT_FALSE(s->actions().at("3-tap").appBundleID);

    desktop.files().injectFailure(SimulatedFiles::Operation::write, exported(), "No room.");
    auto failed = s->exportConfiguration(exported());
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().description, "No room.");
}

// On a clash the imported action wins, so 3-swipe-left becomes cmd+w. 3-swipe-right is kept
// because the source does not mention it, 4-tap is added, and the retired app-launch entry is
// dropped as it is on loading. The result goes to the file as well as to memory.
TEST_F(ConfigurationTest, ImportMergesAndRewritesTheFile) {
    auto s = launchWith(R"({"3-swipe-left": {"keys": "cmd+["}, "3-swipe-right": {"keys": "cmd+]"}})");
    write(exported(), R"({"3-swipe-left": {"keys": "cmd+w"}, "4-tap": {"preset": "lockScreen"},
                          "app-launch:com.apple.Safari": {}})");
    ASSERT_TRUE(s->importConfiguration(exported()));
    const ActionMap merged = {
        {"3-swipe-left", {.keys = "cmd+w"}},
        {"3-swipe-right", {.keys = "cmd+]"}},
        {"4-tap", {.preset = ActionKind::lockScreen}},
    };
    EXPECT_EQ(s->actions(), merged);
    EXPECT_EQ(*ConfigurationFile::decode(contents(s->configURL())), merged);

    // A source that does not load changes nothing.
    write(exported(), R"({"4-tap": {"preset": "teleport"}})");
    EXPECT_FALSE(s->importConfiguration(exported()));
    auto missing = s->importConfiguration(desktop.home() / "nothing.json");
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().description.find("nothing.json"), std::string::npos);
    EXPECT_EQ(s->actions(), merged);
}

// An import may proceed although the current file is broken, because that file is first copied
// beside itself with .bak added. An older backup is overwritten. The merge starts from the
// assignments still in memory, here the defaults, and afterwards the error is gone.
TEST_F(ConfigurationTest, ImportKeepsAFileThatFailedToLoadBesideIt) {
    auto s = launchWith(defaultFile);
    auto backup = s->configURL();
    backup += ".bak";
    write(backup, "an older backup");
    write(s->configURL(), R"({"3-tap": {"keys": "cmd+w"},)");
    s->reload();
    write(exported(), R"({"4-tap": {"keys": "cmd+r"}})");

    ASSERT_TRUE(s->importConfiguration(exported()));
    EXPECT_EQ(contents(backup), R"({"3-tap": {"keys": "cmd+w"},)");
    auto expected = defaultActions;
    expected["4-tap"] = Action{.keys = "cmd+r"};
    EXPECT_EQ(s->actions(), expected);
    EXPECT_EQ(*ConfigurationFile::decode(contents(s->configURL())), expected);
    EXPECT_EQ(s->configError(), std::nullopt);

    // A loaded file needs no backup: an import leaves the backup alone.
    write(backup, "kept");
    ASSERT_TRUE(s->importConfiguration(exported()));
    EXPECT_EQ(contents(backup), "kept");

    // When the broken file cannot be kept, the import writes nothing.
    write(s->configURL(), "{");
    s->reload();
    // Only the copy is made to fail. The import must stop there, since writing on would destroy
    // the one copy of the text the user was editing.
    desktop.files().injectFailure(SimulatedFiles::Operation::copy, s->configURL(), "Can\u2019t copy.");
    auto refused = s->importConfiguration(exported());
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().description, "Can\u2019t copy.");
    EXPECT_EQ(contents(s->configURL()), "{");
}

// The configuration can hold shell commands: the file a first launch writes, and the folders
// made for it, only the user may read, whatever the umask.
TEST_F(ConfigurationTest, TheConfigurationAndItsFoldersAreTheUsersOwn) {
    auto s = launch();
    // With this umask, files and folders asked for with open permissions would end up as 0644 and
    // 0755, readable by others. Finding 0600 and 0700 shows that the store asks for the narrow
    // modes itself. The umask belongs to the whole process, so it is put back straight after the
    // reload.
    const mode_t previous = ::umask(022);
    s->reload();
    ::umask(previous);
    auto modeOf = [](const std::filesystem::path& path) {
        struct stat info {};
        EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
        // st_mode also holds the file type, so only the permission bits are kept for the
        // comparison.
        return info.st_mode & 0777;
    };
    ASSERT_TRUE(desktop.files().exists(s->configURL()));
    EXPECT_EQ(modeOf(s->configURL()), 0600u);
    EXPECT_EQ(modeOf(s->configURL().parent_path()), 0700u);
    EXPECT_EQ(modeOf(desktop.home() / "Library"), 0700u);
}

} // namespace corvane
