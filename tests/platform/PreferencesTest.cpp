/*
 * Covers stored settings from a single value up to the files that hold them. PreferenceValue is
 * tested for its conversions, its kinds and its JSON form, Defaults for typed reads within one
 * domain, and FilePreferences for loading, caching and saving one JSON file per domain. The file
 * tests share a pattern: write through one instance, then open a second on the same folder, so
 * that the result must come from disk and not from memory. Injected read and write failures and
 * the collected diagnostics show what is kept, what is reported and how often.
 */
#include "platform/Defaults.h"
#include "platform/FilePreferences.h"
#include "platform/PreferenceValue.h"
#include "platform/sim/SimulatedDesktop.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace corvane {

using platform::Defaults;
using platform::PreferenceData;
using platform::PreferenceDictionary;
using platform::PreferenceList;
using platform::PreferenceValue;

namespace {

// One table row: a stored value and what its boolean, integer and real readings must give. The
// readings are independent, so a row may be true as a boolean and 0 as an integer.
struct Reading {
    PreferenceValue stored;
    bool boolean;
    std::int64_t integer;
    double real;
};

} // namespace

TEST(PreferenceValue, TypedReadingsFollowTheUserDefaultsRules) {
    // The rows pin down where the readings differ. Reals are cut toward zero as integers, so -2.7
    // gives -2, while any nonzero real is true, so 0.5 is true yet 0 as an integer. Text is read
    // by its beginning: "12abc" gives 12, and "  T" is true despite the spaces. As a boolean, text
    // does not go through its number: "0.5" reads as 0.5 but is false. Data, lists and
    // dictionaries give false and zeros even when they have content.
    const std::vector<Reading> cases = {
        {true, true, 1, 1},
        {false, false, 0, 0},
        {0, false, 0, 0},
        {2, true, 2, 2},
        {-3, true, -3, -3},
        {0.0, false, 0, 0},
        {0.5, true, 0, 0.5},
        {-2.7, true, -2, -2.7},
        {"YES", true, 0, 0},
        {"yes", true, 0, 0},
        {"true", true, 0, 0},
        {"  T", true, 0, 0},
        {"1", true, 1, 1},
        {"007", true, 7, 7},
        {"-4", true, -4, -4},
        {"12abc", true, 12, 12},
        {"0.5", false, 0, 0.5},
        {"0", false, 0, 0},
        {"NO", false, 0, 0},
        {"false", false, 0, 0},
        {"grid", false, 0, 0},
        {"", false, 0, 0},
        {PreferenceData{1, 2}, false, 0, 0},
        {PreferenceList{true}, false, 0, 0},
        {PreferenceDictionary{{"a", 1}}, false, 0, 0},
    };
    for (const auto& c : cases) {
        // Names the failing row by its JSON form, since the loop would otherwise report the same
        // source line for each of them.
        SCOPED_TRACE(c.stored.toJson().dump());
        EXPECT_EQ(c.stored.boolReading(), c.boolean);
        EXPECT_EQ(c.stored.integerReading(), c.integer);
        EXPECT_DOUBLE_EQ(c.stored.doubleReading(), c.real);
    }
}

TEST(PreferenceValue, KeepsKindsApart) {
    EXPECT_EQ(PreferenceValue(true).kind(), PreferenceValue::Kind::boolean);
    EXPECT_EQ(PreferenceValue(1).kind(), PreferenceValue::Kind::integer);
    EXPECT_EQ(PreferenceValue(1.0).kind(), PreferenceValue::Kind::real);
    EXPECT_EQ(PreferenceValue("1").kind(), PreferenceValue::Kind::text);
    // Equality includes the kind, so an integer 1 and a real 1.0 differ although they are the same
    // number. Code that compares a stored value with a literal must therefore use the literal's
    // right type.
    EXPECT_NE(PreferenceValue(1), PreferenceValue(1.0));
    EXPECT_NE(PreferenceValue(true), PreferenceValue(1));
    EXPECT_EQ(PreferenceValue(12).number(), 12.0);
    // A boolean is not a number here, nor is text with digits; numberIncludingBoolean is the
    // reading that turns true into 1.0.
    EXPECT_EQ(PreferenceValue(true).number(), std::nullopt);
    EXPECT_EQ(PreferenceValue(true).numberIncludingBoolean(), 1.0);
    EXPECT_EQ(PreferenceValue("8").number(), std::nullopt);
}

TEST(PreferenceValue, StorageFormRoundTripsEveryKind) {
    // The entries are picked for what JSON could blur. 12 and 12.0 must return as integer and
    // real, and bytes, which JSON has no type for, must return as data even when empty. A
    // dictionary that happens to use "$data" or "$dictionary" as its own key must come back as
    // that dictionary and not be taken for the storage form of something else.
    PreferenceValue value(PreferenceDictionary{
        {"flag", false},
        {"count", 12},
        {"gap", 12.0},
        {"name", "__unset__"},
        {"bytes", PreferenceData{0, 1, 2, 250, 255}},
        {"empty bytes", PreferenceData{}},
        {"list", PreferenceList{1, "two", 3.5}},
        {"looks like data", PreferenceDictionary{{"$data", "not base64 at all"}}},
        {"looks like a wrapper", PreferenceDictionary{{"$dictionary", PreferenceDictionary{}}}},
    });
    // Goes through text and a fresh parse, not just the JSON object in memory, so that a
    // difference lost in printing, such as 12.0 turning into 12, would show up.
    auto text = value.toJson().dump();
    auto back = PreferenceValue::fromJson(nlohmann::json::parse(text));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, value) << text;
}

TEST(PreferenceValue, ValuesNestedTooDeepGiveNoValueWithoutExhaustingTheStack) {
    // Builds that many empty arrays inside one another: a depth of 2 gives "[[]]".
    auto nested = [](int depth) {
        return nlohmann::json::parse(std::string(static_cast<std::size_t>(depth), '[') +
                                     std::string(static_cast<std::size_t>(depth), ']'));
    };
    // The limit itself is still accepted; one level more is refused.
    EXPECT_TRUE(PreferenceValue::fromJson(nested(PreferenceValue::maximumDepth)));
    EXPECT_FALSE(PreferenceValue::fromJson(nested(PreferenceValue::maximumDepth + 1)));
    EXPECT_FALSE(PreferenceValue::fromJson(nested(20000)));
    // The surrounding object counts as a level: 63 arrays plus the object make 64, which is
    // allowed, and 64 plus the object make 65, which is too deep.
    EXPECT_FALSE(PreferenceValue::nestsTooDeep(nlohmann::json{{"a", nested(63)}}));
    EXPECT_TRUE(PreferenceValue::nestsTooDeep(nlohmann::json{{"a", nested(64)}}));
}

TEST(Defaults, ReadsTellAbsenceAndKindApart) {
    platform::sim::SimulatedDesktop desktop;
    Defaults defaults = desktop.preferences().standard();
    // The typed reads answer false or 0 for a missing key, just as they would for a stored false
    // or 0, so object is the way to find out whether a key exists.
    EXPECT_FALSE(defaults.object("missing"));
    EXPECT_FALSE(defaults.boolValue("missing"));
    EXPECT_EQ(defaults.integerValue("missing"), 0);
    EXPECT_EQ(defaults.doubleValue("missing"), 0);

    defaults.set("swipeDistance", 0.2);
    defaults.set("gestureHapticPulses", 2);
    defaults.set("lentoraEnabled", "grid");
    defaults.set("quitAllKeep", PreferenceList{"b", "a"});
    defaults.set("mixed", PreferenceList{"b", 1});
    EXPECT_EQ(defaults.object("swipeDistance"), PreferenceValue(0.2));
    EXPECT_EQ(defaults.integerValue("gestureHapticPulses"), 2);
    EXPECT_EQ(defaults.object("lentoraEnabled")->kind(), PreferenceValue::Kind::text);
    EXPECT_EQ(defaults.stringArray("quitAllKeep"), (std::vector<std::string>{"b", "a"}));
    // One element that is not text makes the whole reading empty; the list is not filtered down to
    // its strings.
    EXPECT_EQ(defaults.stringArray("mixed"), std::nullopt);
    // A number is converted when read as a string, whereas a list read as a dictionary on the next
    // line gives nothing.
    EXPECT_EQ(defaults.stringValue("gestureHapticPulses"), "2");
    EXPECT_EQ(defaults.dictionary("quitAllKeep"), std::nullopt);

    defaults.remove("swipeDistance");
    EXPECT_FALSE(defaults.object("swipeDistance"));
    // The standard defaults and a suite are separate domains of the same mechanism.
    auto suite = desktop.preferences().suite("app.lentora.Lentora");
    ASSERT_TRUE(suite);
    // The key was set in the standard domain above, so finding it here would mean that the two
    // domains share storage or that a suite falls back to the standard one.
    EXPECT_FALSE(suite->object("gestureHapticPulses"));
    suite->set("gap", 12);
    // A write through the suite handle is visible to a direct read of the domain with the same
    // name, because both go to one store.
    EXPECT_EQ(desktop.preferences().value("app.lentora.Lentora", "gap"), PreferenceValue(12));
}

TEST(Defaults, SuitesThatCannotBeOpened) {
    platform::sim::SimulatedDesktop desktop;
    auto& preferences = desktop.preferences();
    // An empty name and the two reserved domains are refused without any setup. Callers have to
    // test the result before using it, as suite returns an optional handle.
    EXPECT_FALSE(preferences.suite(""));
    EXPECT_FALSE(preferences.suite(platform::Preferences::standardDomain));
    EXPECT_FALSE(preferences.suite(platform::Preferences::anyApplication));
    preferences.refuseSuite("com.apple.driver.AppleBluetoothMultitouch.trackpad");
    EXPECT_FALSE(preferences.suite("com.apple.driver.AppleBluetoothMultitouch.trackpad"));
    // Refusing one name leaves others open, even a closely related one.
    EXPECT_TRUE(preferences.suite("com.apple.AppleMultitouchTrackpad"));
}

class FilePreferencesTest : public testing::Test {
protected:
    platform::sim::SimulatedDesktop desktop;
    // Derived from the desktop's home, so it must stay declared after the desktop: members are
    // initialised in declaration order.
    std::filesystem::path folder = desktop.home() / ".config" / "Corvane";
};

TEST_F(FilePreferencesTest, ValuesPersistAcrossInstances) {
    {
        // The inner scope destroys the first instance before the second opens, leaving the files
        // as the only way for values to travel between them.
        platform::FilePreferences preferences(desktop.files(), folder, desktop.diagnostics());
        auto defaults = preferences.standard();
        defaults.set("showGestureFeedback", true);
        defaults.set("savedWindowLayouts", PreferenceData{'[', ']'});
        defaults.set("macGesturesBackup",
                     PreferenceDictionary{{"com.apple.dock|showLaunchpadGestureEnabled", "__unset__"}});
        preferences.setValue("com.apple.dock", "showDesktopGestureEnabled", false);
    }
    platform::FilePreferences reopened(desktop.files(), folder, desktop.diagnostics());
    auto defaults = reopened.standard();
    EXPECT_EQ(defaults.object("showGestureFeedback"), PreferenceValue(true));
    EXPECT_EQ(defaults.dataValue("savedWindowLayouts"), (PreferenceData{'[', ']'}));
    EXPECT_EQ(defaults.dictionary("macGesturesBackup")->at("com.apple.dock|showLaunchpadGestureEnabled"),
              PreferenceValue("__unset__"));
    EXPECT_EQ(reopened.value("com.apple.dock", "showDesktopGestureEnabled"), PreferenceValue(false));
    // Each domain has its own file named after it, so writing to one does not rewrite the settings
    // of another.
    EXPECT_TRUE(desktop.files().exists(folder / "com.apple.dock.json"));
}

// Application IDs come from other programs' window classes and may be any bytes. Saving one (a
// Quit All choice) must not abort the program: the file holds U+FFFD where the bytes were not UTF-8.
TEST_F(FilePreferencesTest, TextThatIsNotUtf8IsSavedWithReplacementCharacters) {
    // The bytes 0xFF and 0xFE cannot occur in UTF-8, so each is replaced separately and the two
    // become two U+FFFD characters.
    const std::string invalid = "\xff\xfe";
    {
        platform::FilePreferences preferences(desktop.files(), folder, desktop.diagnostics());
        auto defaults = preferences.standard();
        defaults.set("quitAllKeeps", PreferenceList{invalid, "app" + invalid});
        // Uses the bytes as key and as value, and the next line as a top-level key, because keys
        // need the same replacement as values for the file to be valid JSON.
        defaults.set("byApplication", PreferenceDictionary{{invalid, invalid}});
        defaults.set(invalid, "plain");
    }
    const std::string replaced = "\ufffd\ufffd";
    auto text = desktop.files().read(folder / (std::string(platform::Preferences::standardDomain) + ".json"));
    ASSERT_TRUE(text.ok());
    // The parser rejects strings that are not UTF-8, so acceptance shows that no raw byte reached
    // the file.
    EXPECT_TRUE(nlohmann::json::accept(*text));
    platform::FilePreferences reopened(desktop.files(), folder, desktop.diagnostics());
    auto defaults = reopened.standard();
    EXPECT_EQ(defaults.object("quitAllKeeps"), PreferenceValue(PreferenceList{replaced, "app" + replaced}));
    EXPECT_EQ(defaults.object("byApplication"), PreferenceValue(PreferenceDictionary{{replaced, replaced}}));
    EXPECT_EQ(defaults.object(replaced), PreferenceValue("plain"));
    EXPECT_TRUE(desktop.diagnostics().lines().empty());
}

// Settings name applications and windows: a settings file, and the folders made for it, only the
// user may read, whatever the umask.
TEST_F(FilePreferencesTest, SettingsFilesAndTheirFoldersAreTheUsersOwn) {
    platform::FilePreferences preferences(desktop.files(), folder, desktop.diagnostics());
    // With a umask of 022, files and folders made with default permissions would end up as 0644
    // and 0755. Expecting 0600 and 0700 thus shows that the modes are asked for explicitly. The
    // umask belongs to the whole process, so it is put back right after the write.
    const mode_t previous = ::umask(022);
    preferences.setValue("com.apple.dock", "autohide", true);
    ::umask(previous);
    // The parent folder is in the list because neither it nor the settings folder is created by
    // the test; the first save has to make both.
    for (const auto& [path, mode] : {std::pair{preferences.fileFor("com.apple.dock"), 0600u}, std::pair{folder, 0700u},
                                     std::pair{folder.parent_path(), 0700u}}) {
        struct stat info {};
        ASSERT_EQ(::stat(path.c_str(), &info), 0) << path;
        // The mask drops the file type bits that st_mode also carries and leaves the permissions.
        EXPECT_EQ(info.st_mode & 0777, mode) << path;
    }
}

TEST_F(FilePreferencesTest, SynchronizeReadsChangesMadeElsewhere) {
    platform::FilePreferences ours(desktop.files(), folder, desktop.diagnostics());
    platform::FilePreferences theirs(desktop.files(), folder, desktop.diagnostics());
    const std::string domain = "com.apple.AppleMultitouchTrackpad";
    // Besides checking for absence, this read makes the first instance load the domain before the
    // other one writes. Without it the next read could be the first load and find the new value.
    EXPECT_FALSE(ours.value(domain, "USBMouseStopsTrackpad"));
    theirs.setValue(domain, "USBMouseStopsTrackpad", 1);
    EXPECT_FALSE(ours.value(domain, "USBMouseStopsTrackpad")); // cached until synchronised
    EXPECT_TRUE(ours.synchronize(domain));
    EXPECT_EQ(ours.value(domain, "USBMouseStopsTrackpad"), PreferenceValue(1));
}

TEST_F(FilePreferencesTest, DomainNamesCannotLeaveTheFolder) {
    platform::FilePreferences preferences(desktop.files(), folder, desktop.diagnostics());
    // The slashes in a domain name must not act as path separators, so the file stays directly in
    // the settings folder.
    EXPECT_EQ(preferences.fileFor("../../etc/passwd").parent_path(), folder);
    // A leading dot is written as %2E, its percent-encoded form, which keeps the file from being
    // hidden.
    EXPECT_EQ(preferences.fileFor(".hidden").filename(), "%2Ehidden.json");
    preferences.setValue("../escape", "key", 1);
    // Joined unchanged, the name would climb one level and land here. The next line shows that
    // such a domain still works under its encoded file name.
    EXPECT_FALSE(desktop.files().exists(desktop.home() / ".config" / "escape.json"));
    EXPECT_EQ(preferences.value("../escape", "key"), PreferenceValue(1));
}

TEST(FilePreferences, DamagedFilesAreKeptBesideBeforeTheFirstWrite) {
    struct Case {
        const char* name;
        std::string content;
        const char* reason;
    };
    std::string deep = std::string(20000, '[') + std::string(20000, ']');
    // The object adds one level to the 64 arrays, making 65, the smallest depth that is refused.
    // It also shows that depth is checked inside a member and not just at the top.
    std::string deepInObject = "{\"layouts\": " + std::string(64, '[') + std::string(64, ']') + "}";
    const Case cases[] = {
        {"stray comma", "{\"palmDetection\": false,}", "not valid JSON"},
        {"list", "[1, 2]", "not a JSON object of settings"},
        {"deep list", deep, "nested deeper than 64 levels"},
        {"deep member", deepInObject, "nested deeper than 64 levels"},
    };
    const std::string domain(platform::Preferences::standardDomain);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new desktop for each case keeps files and diagnostics of one kind of damage from
        // counting in the next.
        platform::sim::SimulatedDesktop desktop;
        std::filesystem::path folder = desktop.home() / ".config" / "Corvane";
        ASSERT_TRUE(desktop.files().createDirectories(folder).ok());
        ASSERT_TRUE(desktop.files().writeAtomically(folder / (domain + ".json"), "older damage").ok());
        // Puts an earlier backup in the way, so the check further down can show that newer damage
        // replaces it.
        ASSERT_TRUE(desktop.files().writeAtomically(folder / (domain + ".json.bak"), "older damage").ok());
        ASSERT_TRUE(desktop.files().writeAtomically(folder / (domain + ".json"), c.content).ok());

        platform::FilePreferences preferences(desktop.files(), folder, desktop.diagnostics());
        // This first read loads the file, and by the time it returns the backup exists and the
        // diagnostic is written. The copy must be made before any save, because the save
        // overwrites the damaged file.
        EXPECT_FALSE(preferences.value(domain, "palmDetection")); // an empty domain
        auto file = preferences.fileFor(domain);
        auto backup = preferences.backupFor(domain);
        EXPECT_EQ(backup, folder / (domain + ".json.bak"));
        EXPECT_EQ(*desktop.files().read(backup), c.content); // replaces the older one
        EXPECT_EQ(desktop.diagnostics().lines(),
                  std::vector<std::string>{"Settings file \u201c" + file.string() + "\u201d is damaged (" + c.reason +
                                           "); kept it as \u201c" + backup.string() + "\u201d before saving over it"});

        // Replaces the damaged file with valid settings. The reopened instance reports to the same
        // diagnostics, so a count that stays at 1 means it loaded without complaint and left the
        // backup alone.
        preferences.setValue(domain, "palmDetection", false);
        platform::FilePreferences reopened(desktop.files(), folder, desktop.diagnostics());
        EXPECT_EQ(reopened.value(domain, "palmDetection"), PreferenceValue(false));
        EXPECT_EQ(*desktop.files().read(backup), c.content);
        EXPECT_EQ(desktop.diagnostics().lines().size(), 1u);
    }
}

TEST_F(FilePreferencesTest, DamageFoundBySynchronizeKeepsTheSettingsInMemory) {
    platform::FilePreferences preferences(desktop.files(), folder, desktop.diagnostics());
    preferences.setValue("com.apple.dock", "autohide", true);
    // Damages the file after the domain has been loaded, unlike the test above, where the damage
    // is met on the first load and the domain starts out empty.
    ASSERT_TRUE(desktop.files().writeAtomically(preferences.fileFor("com.apple.dock"), "{ not json").ok());
    EXPECT_FALSE(preferences.synchronize("com.apple.dock"));
    // The second call fails as well but must not add another diagnostic, which the count at the
    // end checks.
    EXPECT_FALSE(preferences.synchronize("com.apple.dock"));
    EXPECT_EQ(preferences.value("com.apple.dock", "autohide"), PreferenceValue(true));
    EXPECT_EQ(*desktop.files().read(preferences.backupFor("com.apple.dock")), "{ not json");
    EXPECT_EQ(desktop.diagnostics().lines().size(), 1u); // once per damage
}

TEST_F(FilePreferencesTest, AFileThatCannotBeReadIsNeverWritten) {
    using Operation = platform::sim::SimulatedFiles::Operation;
    const std::string domain(platform::Preferences::standardDomain);
    ASSERT_TRUE(desktop.files().createDirectories(folder).ok());
    auto file = folder / (domain + ".json");
    ASSERT_TRUE(desktop.files().writeAtomically(file, "{\"palmDetection\": false}").ok());
    // Fails reads of this one file; the given text reappears in the diagnostic as the reason.
    desktop.files().injectFailure(Operation::read, file, "You don\u2019t have permission.");

    platform::FilePreferences preferences(desktop.files(), folder, desktop.diagnostics());
    // Saving now would replace settings that were never seen, here palmDetection, with a file
    // holding just edgeDetection. The change therefore stays in memory and the file is left as it
    // was.
    preferences.setValue(domain, "edgeDetection", true);
    EXPECT_EQ(preferences.value(domain, "edgeDetection"), PreferenceValue(true)); // in memory only
    EXPECT_FALSE(preferences.synchronize(domain));
    // Must come before the next line, whose own read of the file would otherwise hit the injected
    // failure.
    desktop.files().clearFailures();
    EXPECT_EQ(*desktop.files().read(file), "{\"palmDetection\": false}");
    // An unreadable file is not treated as a damaged one, so no backup is made.
    EXPECT_FALSE(desktop.files().exists(preferences.backupFor(domain)));
    EXPECT_EQ(desktop.diagnostics().lines(),
              std::vector<std::string>{"Settings file \u201c" + file.string() +
                                       "\u201d cannot be read (You don\u2019t have permission.); changes to these "
                                       "settings will not be saved"});
}

TEST_F(FilePreferencesTest, ASettingsFileThatIsNotARegularFileIsRefusedWithoutWaiting) {
    // The program's own domain, which holds the saved window layouts among others.
    const std::string domain(platform::Preferences::standardDomain);
    ASSERT_TRUE(desktop.files().createDirectories(folder).ok());
    const auto file = folder / (domain + ".json");
    // Both kinds would hang a plain read: opening a pipe that has no writer blocks, and /dev/zero
    // never reaches an end.
    for (bool pipe : {true, false}) {
        SCOPED_TRACE(pipe ? "a pipe" : "a link to /dev/zero");
        // The desktop is shared by both passes, so the count of one line below is right only if
        // the list starts empty.
        desktop.diagnostics().clear();
        if (pipe) {
            ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
        } else {
            std::filesystem::create_symlink("/dev/zero", file);
        }
        platform::FilePreferences preferences(desktop.files(), folder, desktop.diagnostics());
        EXPECT_EQ(preferences.value(domain, "savedWindowLayouts"), std::nullopt);
        preferences.setValue(domain, "savedWindowLayouts", std::string("[]"));
        EXPECT_FALSE(preferences.synchronize(domain));
        // The pipe or link is still there after setValue, so the save did not replace it. The
        // is_symlink call looks at the link itself and not at its target.
        EXPECT_TRUE(pipe ? std::filesystem::is_fifo(file) : std::filesystem::is_symlink(file));
        ASSERT_EQ(desktop.diagnostics().lines().size(), 1u);
        EXPECT_NE(desktop.diagnostics().lines()[0].find("isn\u2019t a regular file"), std::string::npos);
        // Removes the link and not what it points to, and frees the path, since creating the link
        // in the second pass would fail if the pipe were still there.
        std::filesystem::remove(file);
    }
}

TEST_F(FilePreferencesTest, AFailedWriteIsReportedOnceAndRetriedByTheNextWrite) {
    using Operation = platform::sim::SimulatedFiles::Operation;
    const std::string domain(platform::Preferences::standardDomain);
    platform::FilePreferences preferences(desktop.files(), folder, desktop.diagnostics());
    // No path is given, so the failure is not tied to a particular file.
    desktop.files().injectFailure(Operation::write, std::nullopt, "The disk is full.");
    preferences.setValue(domain, "palmDetection", false);
    preferences.setValue(domain, "edgeDetection", true);
    // Two writes failed, yet one line is expected: repeated failures of the same kind do not fill
    // the diagnostics.
    EXPECT_EQ(desktop.diagnostics().lines(),
              std::vector<std::string>{"Settings file \u201c" + preferences.fileFor(domain).string() +
                                       "\u201d could not be saved (The disk is full.); the next change tries again"});

    desktop.files().clearFailures();
    // A save writes the whole domain, so this third change also brings the two unsaved ones to
    // disk.
    preferences.setValue(domain, "swipeDistance", 0.2);
    platform::FilePreferences reopened(desktop.files(), folder, desktop.diagnostics());
    EXPECT_EQ(reopened.value(domain, "palmDetection"), PreferenceValue(false));
    EXPECT_EQ(reopened.value(domain, "edgeDetection"), PreferenceValue(true));
    EXPECT_EQ(desktop.diagnostics().lines().size(), 1u);
}

TEST_F(FilePreferencesTest, FailedWriteIsRetriedBySynchronize) {
    using Operation = platform::sim::SimulatedFiles::Operation;
    platform::FilePreferences preferences(desktop.files(), folder, desktop.diagnostics());
    desktop.files().injectFailure(Operation::write, std::nullopt, "The disk is full.");
    preferences.standard().set("palmDetection", false);
    // Calls standard again instead of keeping the first handle, which shows that the value lives
    // in the preferences object and not in the handle.
    EXPECT_EQ(preferences.standard().object("palmDetection"), PreferenceValue(false)); // kept in memory
    // While the save still fails, synchronize returns false, and it must not drop the unsaved
    // value by loading the file over it.
    EXPECT_FALSE(preferences.synchronize(platform::Preferences::standardDomain));

    desktop.files().clearFailures();
    // Saves the pending value although no setting has changed since the failure, so a caller can
    // retry without making a new change.
    EXPECT_TRUE(preferences.synchronize(platform::Preferences::standardDomain));
    platform::FilePreferences reopened(desktop.files(), folder, desktop.diagnostics());
    EXPECT_EQ(reopened.standard().object("palmDetection"), PreferenceValue(false));
}

} // namespace corvane
